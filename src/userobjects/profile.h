// kanagom::profile: the kind of a user object. It holds the schema of the
// object's attributes (merged into every object that takes the profile),
// the list of its actions, and the code that runs them, usually through
// operations of effectors found in its engine, the tube.
#ifndef AMBREL_USEROBJECTS_PROFILE_H_
#define AMBREL_USEROBJECTS_PROFILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unordered_set>

#include "userobjects/effector.h"
#include "userobjects/object.h"

namespace kanagom {

class attrSet;
class attribute;
class tube;
class usrObject;
class usrObjectLoose;

class profile {
 public:
  struct attrDescriptor {
    std::string name;
    std::int32_t type = 0;
    std::u16string caption;
    std::u16string description;
    // Length hint of texts; -1 where none applies.
    std::int32_t lengthLimit = -1;
    // Comma-separated allowed texts of an enumeration.
    std::string validValues;
    std::int32_t userEditable = 0;
    // Parsed by type when an object takes the profile.
    std::u16string defaultValue;
    std::int32_t serialisable = 0;
  };
  struct actDescriptor {
    std::string name;
    // The effector whose operations the action uses; empty for none.
    std::string effectorName;
    std::u16string caption;
    std::u16string description;
  };
  // Rows of the static definition tables, in descriptor field order; a null
  // text stands for an empty one and a null name ends the table.
  struct attrTableEntry {
    const char* name;
    std::int32_t type;
    const char16_t* caption;
    const char16_t* description;
    std::int32_t lengthLimit;
    const char* validValues;
    std::int32_t userEditable;
    const char16_t* defaultValue;
    std::int32_t serialisable;
  };
  struct actTableEntry {
    const char* name;
    const char* effectorName;
    const char16_t* caption;
    const char16_t* description;
  };
  // An operation of an effector, resolved.
  struct operationRef {
    kanagom::effector* effector;
    std::int32_t code;
  };

  profile();
  explicit profile(tube* engine);
  // Objects that still hold the profile let go of it, without its detach:
  // releasing one later runs nothing of the profile.
  virtual ~profile();
  profile(const profile&) = delete;
  profile& operator=(const profile&) = delete;

  // The profile's fixed name, held by "_profile" of its objects.
  virtual std::string profileName() const = 0;
  // Reserved; the profiles answer false.
  virtual bool reservedQuery(const attribute& question, attribute& answer) = 0;
  // Runs action `action` (-1 for a name the profile lacks) on `object`.
  virtual bool applyAction(usrObject& object, std::int32_t action, usrObject* other) = 0;
  // Runs after `object` has taken this profile (its schema merged in).
  virtual bool attach(usrObject& object);
  // Copies the attribute `name` from `source` into `target` when both have
  // it; false, changing nothing, otherwise.
  virtual bool copyAttribute(attrSet& target, const attrSet& source, const std::string& name);
  // Runs before `object` leaves this profile, with the object as it was.
  virtual bool detach(usrObject& object);
  virtual bool isActionAvailable(usrObject& object, std::int32_t action) = 0;

  tube* engine() const { return engine_; }

  std::uint32_t attrCount() const { return static_cast<std::uint32_t>(attrDescriptors_.size()); }
  std::uint32_t actCount() const { return static_cast<std::uint32_t>(actDescriptors_.size()); }
  // Index of the first descriptor called `name`, -1 when none is.
  std::int32_t attrIndex(std::string_view name) const;
  std::int32_t actIndex(std::string_view name) const;
  // Index lookups; each throws its "overflow" text when the index is not
  // below the count.
  const std::string& attrName(std::uint32_t index) const;
  std::int32_t attrType(std::uint32_t index) const;
  const std::u16string& attrDefaultValue(std::uint32_t index) const;
  std::vector<std::string> attrValidValues(std::uint32_t index) const;
  const std::string& actName(std::uint32_t index) const;
  void attrSetUserEditable(std::uint32_t index, bool flag);
  void attrSetSerialisable(std::uint32_t index, bool flag);
  // Every descriptor's default parsed, by index (the set an object of this
  // profile starts from); null when a default does not parse without a
  // throw. Kept in step with the descriptors.
  const usrObjectLoose* parsedDefaults() const { return defaults_.get(); }

  // The effector `name` of the engine, null without engine or effector.
  kanagom::effector* effector(std::string_view name) const;
  // The code of `e`'s operation `operationName`; throws when `e` is null or
  // lacks the operation.
  static operationRef operCode(kanagom::effector* e, std::string_view operationName);
  // The operation run with `args`, no cursor and no results.
  static bool runOperation(const operationRef& op, const argList& args);
  // The operation `operationName` of the engine's effector `effectorName`
  // run with `args`; false without that effector (throws when it lacks the
  // operation).
  bool runByName(std::string_view effectorName, std::string_view operationName, const argList& args) const;
  // The operation run with `args` and the one result `result`.
  static bool callOperation(const operationRef& op, const argList& args, attribute& result);

 protected:
  // Fills the descriptors: replacing (append false) empties both lists
  // first; an empty attribute list starts with "_profile" (8) and "_id" (1);
  // an entry whose name is present already is skipped, so the first
  // definition of a name keeps its index.
  void defineFromTable(const attrTableEntry* attributes, const actTableEntry* actions, bool append);
  // Binds a profile built without engine.
  void setEngine(tube* engine) { engine_ = engine; }

 private:
  friend class usrObject;

  tube* engine_;
  std::vector<attrDescriptor> attrDescriptors_;
  std::vector<actDescriptor> actDescriptors_;
  // Rebuilt whenever the descriptors change.
  std::unique_ptr<usrObjectLoose> defaults_;
  // The shared sets of the objects that hold this profile.
  std::unordered_set<usrObject::sharedSet*> members_;
};

// The operation run with the one argument `argument` and the one result
// `result`.
bool callEffectorWithObject(const profile::operationRef& op, const attribute& argument, attribute& result);

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_PROFILE_H_
