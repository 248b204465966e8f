// kanagom::effector: a named table of operations that profiles and screens
// call by operation code with attributes as arguments and results, and
// kanagom::_posCursor, the cursor that iterating operations keep in the
// caller's slot.
#ifndef AMBREL_USEROBJECTS_EFFECTOR_H_
#define AMBREL_USEROBJECTS_EFFECTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kanagom {

class attribute;
class effector;

// Arguments are read, results written, in the order of the operation's
// signature.
using argList = std::vector<const attribute*>;
using resultList = std::vector<attribute*>;

// A position of an iterating operation; each effector makes its own kind.
class _posCursor {
 public:
  virtual ~_posCursor() = default;
  // The cursor is at an object of `owner`.
  virtual bool isValid(const effector& owner) const = 0;
  // A constant telling the kinds of cursors apart.
  virtual std::int32_t kindTag() const = 0;
};

// Where an iterating operation keeps its cursor; callers that do not
// iterate pass an empty one.
using cursorSlot = std::unique_ptr<_posCursor>;

class effector {
 public:
  // One operation: its name and its argument and result types as
  // comma-separated type words ("uint,uint,coord"), empty for none. The
  // texts are static; entries do not copy them.
  struct operation {
    const char* name;
    const char* argSignature;
    const char* resultSignature;
  };

  effector();
  virtual ~effector();
  effector(const effector&) = delete;
  effector& operator=(const effector&) = delete;

  // The name the effector is registered under ("whole", "EffectorMeat").
  virtual std::string name() const = 0;
  // Runs operation `code`; the answer is the operation's own flag (for an
  // iterating operation, false: the cursor has no current object).
  virtual bool run(std::int32_t code, cursorSlot& cursor, const argList& args, const resultList& results) = 0;
  // Whether the effector accepts the code with this cursor.
  virtual bool isValidOp(std::int32_t code, const cursorSlot& cursor) const = 0;

  // Takes the operations of `table`, ended by an entry with a null name.
  // Replacing, the table becomes exactly these entries; appending, they
  // follow the current ones.
  void registerOperations(const operation* table, bool append);
  // The code of the first operation called `name`, -1 when none is.
  std::int32_t opIndex(std::string_view name) const;
  const std::vector<operation>& operations() const { return operations_; }

 private:
  std::vector<operation> operations_;
  // The code of the first operation of each name: operations are run by
  // name many times for each object a profile makes or changes.
  std::unordered_map<std::string_view, std::int32_t> codes_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_EFFECTOR_H_
