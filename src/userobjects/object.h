// kanagom::usrObject: a reference-counted handle on one shared attribute set
// and its profile. Copies of a handle are the same object; the last handle
// to go takes the object out of its profile (the profile's detach runs) and
// frees the set.
//
// Every object gets "_profile" (its profile's name, empty without one) and
// "_id", a number drawn from a process-wide counter whenever a shared set is
// made, so every construction but the copy draws a new number.
#ifndef AMBREL_USEROBJECTS_OBJECT_H_
#define AMBREL_USEROBJECTS_OBJECT_H_

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "userobjects/attribute_set.h"

namespace kanagom {

class attribute;
class profile;

class usrObject : public attrSet {
 public:
  // One word of a builder group: a number, a double, an 8-bit or wide text,
  // or, for the list codes and code 25, an attribute holding the value.
  using buildWord = std::variant<std::int64_t, double, std::string, std::u16string, const attribute*>;
  // One (name, code, value words) group of the builder.
  struct buildField {
    std::string name;
    int code;
    std::vector<buildWord> words;
  };

  // A new set holding "_profile" (empty) and a new "_id"; no profile.
  usrObject();
  // Shares `other`'s set.
  usrObject(const usrObject& other);
  usrObject& operator=(const usrObject& other) {
    assignShared(other);
    return *this;
  }
  // Releases the handle; an exception of the profile's detach is logged at
  // the catch site and the set is freed all the same.
  ~usrObject() override;

  // A new object holding copies of `set`'s attributes and its own new
  // "_id", then given `schema` (null: none).
  static usrObject withProfile(const usrObjectLoose& set, profile* schema);
  // A new object holding copies of exactly `set`'s attributes ("_id" and
  // "_profile" only when `set` has them); no profile, no hooks.
  static usrObject copyFromSet(const attrSet& set);
  // A new object filled from `fields`, then given `schema`:
  //   codes 1, 3: one number (stored as code 1); 2, 4: one number (code 2);
  //   5: one number, true when not 0; 6: one double; 7: the allowed texts
  //   as one comma-separated text and the selected text; 8: a text; 9, 12:
  //   a wide text; 10: two numbers, latitude (y) first; 13-21, 25, 27: an
  //   attribute of that code, copied.
  // Other codes, or words of the wrong number or kind, throw.
  // The schema's attributes come first, then the other given ones in name
  // order; without a schema the given order, then "_id" and "_profile".
  static usrObject build(profile* schema, std::initializer_list<buildField> fields);

  // Releases this handle's set (the last handle takes it out of its
  // profile and frees it), then shares `other`'s. Assigning a handle on the
  // same set changes nothing. An exception of the old profile's detach
  // passes on, after the handle has taken `other`'s set.
  void assignShared(const usrObject& other);

  // Runs the profile's action `action` on this object: the profile's
  // applyAction with the action's index (-1 for a name it lacks). Throws
  // when the object has no profile or the profile no engine.
  bool apply(const std::string& action, usrObject* other);
  // As apply, but false without profile or engine.
  bool tryApply(const std::string& action, usrObject* other);

  profile* profileOf() const;

  // Same profile and equal attribute sets.
  bool sameValueAs(const usrObject& other) const;
  // Both handles refer to one set.
  bool isSameObject(const usrObject& other) const { return set_ == other.set_; }

  bool matches(const attrSet& pattern, std::uint32_t mode) const override;
  // Changes the profile: checks that the set merges with `schema` (a clash
  // throws with nothing changed and no hook run), runs the old profile's
  // detach, merges, sets "_profile" and runs the new profile's attach.
  void setProf(profile* schema) override;
  // Leaves the profile (its detach runs), then removes every attribute,
  // "_profile" and "_id" included.
  void clear() override;
  attribute& attrByIndex(std::uint32_t index) override;
  attribute& attrOrCreate(const std::string& name) override;
  const attribute& attrByIndexConst(std::uint32_t index) const override;
  const attribute& attpByName(const std::string& name) const override;
  void attrList(std::vector<attribute*>& out) override;
  std::uint32_t attrCount() const override;
  void attrName(std::string& out, std::int32_t index) const override;
  const attrNameMap& attributeMap() const override;
  std::vector<const attribute*> attributeList() const override;
  bool hasAttribute(const std::string& name) const override;
  const attribute* findAttribute(const std::string& name) const override;

 private:
  friend class profile;
  struct sharedSet;

  // Lets every object of a profile that goes let go of it.
  static void leaveGoneProfile(profile& schema);
  // Sets the set's owner, keeping the profiles' member lists.
  static void setOwner(sharedSet& set, profile* schema);

  // A new object holding copies of `set`'s attributes with its own "_id"
  // (replacing or following the set's), then given `schema`.
  static usrObject withValuesOf(const attrSet& set, profile* schema);

  // Runs the profile change of setProf without the trial merge; a set
  // `merged` (the set merged with `schema` already) is installed instead
  // of merging again.
  void changeProfile(profile* schema, usrObjectLoose* merged = nullptr);
  // A new shared set, which takes itself off its profile's member list when
  // its last handle goes.
  static std::shared_ptr<sharedSet> newSet();
  // The last handle's step before the set goes: leaves the profile. May
  // throw (the profile's detach).
  void leaveProfileIfLast();

  // Shared by every copy of the handle. A handle made during the profile's
  // detach keeps the set alive.
  std::shared_ptr<sharedSet> set_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_OBJECT_H_
