// The building write cursor: before writing, the elements that a path names
// are created where missing, appended after their parent's content. It can
// also remove elements and create children. Elements built before a failure
// stay; nothing is rolled back.
#ifndef AMBREL_FOUNDATION_SETTINGS_RWB_OPERATOR_H_
#define AMBREL_FOUNDATION_SETTINGS_RWB_OPERATOR_H_

#include <string>
#include <string_view>

#include "foundation/settings/rw_operator.h"

namespace beacon {

class RWBOperator : public RWOperator {
 public:
  RWBOperator(Doc& doc, std::u16string_view path, std::u16string_view matchPath = {},
              std::u16string_view matchValue = {});

  // Removes every element `path` selects. A path of exactly "." first moves
  // the cursor to its element's parent. An element that another cursor
  // stands on stays in the tree until that cursor lets go of it.
  void remove(std::u16string_view path);
  // Moves to `path` (setPathOrThrow: "Can't set path." when missing) and
  // appends a child element `name` there; the cursor moves to the new child.
  // "Can't create node." when no child can be made (an empty name).
  void createChild(std::u16string_view path, std::u16string_view name);
  // Creates the missing elements of `path`, step by step from the cursor's
  // element (from the top node for an absolute path); ".", ".." and "*" act
  // as in selection, and a "*" that selects nothing creates an element named
  // "*". A name that selects two or more elements (a key a hand edit put
  // twice in the file) goes on in the first of them, as every read does,
  // with a warning naming the document's file and the key; a "*" that
  // selects two or more throws "Too many candidates on the way.". The
  // cursor does not move. Does nothing on a cursor without node.
  void buildPath(std::u16string_view path);

 protected:
  // buildPath, then the plain cursor's write; exceptions pass to the caller.
  bool writeRequired(std::u16string_view path, std::u16string_view text) override;
  // buildPath, then the plain cursor's update; a nolt::exception on the way
  // is logged at the catch site and answered with false.
  bool setExisting(std::u16string_view path, std::u16string_view text,
                   const std::nothrow_t&) override;

 private:
  // The document's file, for the warning of a key held twice.
  std::u16string fileName_;
};

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_RWB_OPERATOR_H_
