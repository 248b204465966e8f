/*
 * Runs the life of a user object: handles share one reference-counted set and forward their
 * attribute calls to it. A set points to its profile and the profile lists the set in members_;
 * setOwner changes both sides together. Changes by setProf and clear and the last handle's release
 * all go through changeProfile, which calls the old profile's detach before it touches the
 * attributes and the new one's attach once the set is complete. The builder fills a loose set
 * first, then makes the object and hands it to setProf.
 */
#include "userobjects/object.h"

#include <exception>
#include <memory>
#include <utility>

#include "foundation/site_log.h"
#include "userobjects/attribute.h"
#include "userobjects/profile.h"

namespace kanagom {

// The set that every handle of one object shares.
struct usrObject::sharedSet : usrObjectLoose {
  // Not owning. Null without a profile; otherwise this set is in owner->members_, so whichever of
  // the two goes first can cut the link.
  profile* owner = nullptr;
};

namespace {

// The last "_id" given; the first object is 1.
std::uint32_t lastObjectId = 0;

// Throws the builder's refusal of `field`.
[[noreturn]] void refuseField(const usrObject::buildField& field) {
  NOLT_THROW(nolt::exception, "usrObject::build cannot store attribute '%s' of type=%d", field.name.c_str(),
             field.code);
}

// The index must be below the word count, which fill checks first. A word of another kind is
// refused, not converted: a double given for code 1 throws.
template <typename T>
const T& wordOf(const usrObject::buildField& field, size_t index) {
  const T* word = std::get_if<T>(&field.words[index]);
  if (word == nullptr) refuseField(field);
  return *word;
}

// Stores one builder group into `a`.
void fill(attribute& a, const usrObject::buildField& field) {
  // Checking the count before the switch keeps the wordOf indices in range: code 10 with one
  // number is refused before word 1 is read.
  size_t expected = field.code == 7 || field.code == 10 ? 2 : 1;
  if (field.words.size() != expected) refuseField(field);
  switch (field.code) {
    case 1:
    case 3:
      a.setUint(static_cast<std::uint32_t>(wordOf<std::int64_t>(field, 0)));
      break;
    case 2:
    case 4:
      a.setInt(static_cast<std::int32_t>(wordOf<std::int64_t>(field, 0)));
      break;
    case 5:
      a.setBool(wordOf<std::int64_t>(field, 0) != 0);
      break;
    case 6:
      a.setDouble(wordOf<double>(field, 0));
      break;
    case 7:
      a.setAllowedValuesText(wordOf<std::string>(field, 0));
      a.assignString(wordOf<std::string>(field, 1));
      break;
    case 8:
      a.assignString(wordOf<std::string>(field, 0));
      break;
    case 9:
    case 12:
      a.setWstringAsType(wordOf<std::u16string>(field, 0), field.code);
      break;
    case 10: {
      // Latitude first.
      auto y = static_cast<int>(wordOf<std::int64_t>(field, 0));
      auto x = static_cast<int>(wordOf<std::int64_t>(field, 1));
      a.setCoord({x, y});
      break;
    }
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 25:
    case 27: {
      const attribute* value = wordOf<const attribute*>(field, 0);
      // These codes share one pointer kind, so the variant cannot tell them apart: an attribute of
      // code 14 given for code 13 is caught only here. Null passes wordOf and must be stopped
      // before type() is called.
      if (value == nullptr || value->type() != field.code) refuseField(field);
      a.assign(*value);
      break;
    }
    default:
      refuseField(field);
  }
}

}  // namespace

std::shared_ptr<usrObject::sharedSet> usrObject::newSet() {
  return std::shared_ptr<sharedSet>(new sharedSet, [](sharedSet* set) {
    // A detach that threw left the owner set.
    if (set->owner != nullptr) set->owner->members_.erase(set);
    delete set;
  });
}

usrObject::usrObject() : set_(newSet()) {
  set_->attrOrCreate("_profile").assignString("");
  set_->attrOrCreate("_id").setUint(++lastObjectId);
}

usrObject::usrObject(const usrObject& other) : attrSet(), set_(other.set_) {}

usrObject::~usrObject() {
  // The last release may run a profile's detach; what it throws must not
  // leave a destructor.
  try {
    leaveProfileIfLast();
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
  }
}

usrObject usrObject::withProfile(const usrObjectLoose& set, profile* schema) { return withValuesOf(set, schema); }

usrObject usrObject::withValuesOf(const attrSet& set, profile* schema) {
  usrObject made;
  // The new object's number is saved because assignFrom may overwrite it: an object made with 9
  // from a set holding 5 ends with 9 again. The profile comes last, so that attach sees the copied
  // values and the final number.
  std::uint32_t id = made.set_->attpByName("_id").valueUint(0);
  made.set_->assignFrom(set);
  made.set_->attrOrCreate("_id").setUint(id);
  made.setProf(schema);
  return made;
}

usrObject usrObject::copyFromSet(const attrSet& set) {
  usrObject made;
  made.set_->assignFrom(set);
  return made;
}

usrObject usrObject::build(profile* schema, std::initializer_list<buildField> fields) {
  usrObjectLoose given;
  // A refused field throws while only the loose set exists, so no object is made and no number is
  // drawn.
  for (const buildField& field : fields) fill(given.attrOrCreate(field.name), field);
  return withValuesOf(given, schema);
}

void usrObject::assignShared(const usrObject& other) {
  // Needed beyond saving work: a sole handle assigned to itself would count as the last one below
  // and leave its profile.
  if (other.set_ == set_) return;
  std::exception_ptr failure;
  try {
    leaveProfileIfLast();
  } catch (...) {
    failure = std::current_exception();
  }
  set_ = other.set_;
  if (failure) std::rethrow_exception(failure);
}

void usrObject::leaveProfileIfLast() {
  // Other handles keep the object in its profile. At count 1 the detach runs while this handle
  // still holds the set, so the hook gets the object whole.
  if (set_.use_count() == 1 && set_->owner != nullptr) changeProfile(nullptr);
}

void usrObject::setOwner(sharedSet& set, profile* schema) {
  if (set.owner != nullptr) set.owner->members_.erase(&set);
  set.owner = schema;
  if (schema != nullptr) schema->members_.insert(&set);
}

void usrObject::leaveGoneProfile(profile& schema) {
  // The owner is cleared directly, since setOwner would erase from members_ during this loop over
  // it.
  for (sharedSet* set : schema.members_) {
    set->owner = nullptr;
    set->attrOrCreate("_profile").assignString("");
  }
  schema.members_.clear();
}

void usrObject::changeProfile(profile* schema, usrObjectLoose* merged) {
  sharedSet& set = *set_;
  // The hook's bool result is ignored: only a throw stops the change, and then the old owner is
  // still in place.
  if (set.owner != nullptr) set.owner->detach(*this);
  try {
    if (merged != nullptr) {
      // The cast moves only the attribute part; owner belongs to sharedSet and stays for setOwner
      // to change.
      static_cast<usrObjectLoose&>(set) = std::move(*merged);
    } else {
      set.usrObjectLoose::setProf(schema);
    }
  } catch (...) {
    // The old profile has let the object go.
    setOwner(set, nullptr);
    throw;
  }
  // Ownership and "_profile" are settled before attach, so the hook finds the new profile through
  // profileOf, and an attach that throws leaves the object in the new profile.
  setOwner(set, schema);
  if (schema == nullptr) {
    set.attrOrCreate("_profile").assignString("");
  } else {
    set.attrOrCreate("_profile").assignString(schema->profileName());
    schema->attach(*this);
  }
}

void usrObject::setProf(profile* schema) {
  if (schema == nullptr) {
    changeProfile(nullptr);
    return;
  }
  // A merge that would fail must fail before the old profile lets go.
  usrObjectLoose merged = set_->mergedWith(*schema);
  // Without an old profile no detach runs that could change the set before
  // the merge: the trial merge is the one to install, not made twice.
  changeProfile(schema, set_->owner == nullptr ? &merged : nullptr);
}

void usrObject::clear() {
  // Leaving first lets detach see the attributes; it also writes an empty "_profile", which the
  // next step removes.
  changeProfile(nullptr);
  set_->clear();
}

bool usrObject::apply(const std::string& action, usrObject* other) {
  profile* p = set_->owner;
  if (p == nullptr || p->engine() == nullptr) {
    NOLT_THROW(nolt::exception, "usrObject::apply  cannot use null profile .. loose object");
  }
  return p->applyAction(*this, p->actIndex(action), other);
}

bool usrObject::tryApply(const std::string& action, usrObject* other) {
  profile* p = set_->owner;
  if (p == nullptr || p->engine() == nullptr) return false;
  return p->applyAction(*this, p->actIndex(action), other);
}

profile* usrObject::profileOf() const { return set_->owner; }

bool usrObject::sameValueAs(const usrObject& other) const {
  // Owners are compared by address, so two profiles of the same name differ.
  return set_->owner == other.set_->owner && set_->sameAs(*other.set_);
}

bool usrObject::matches(const attrSet& pattern, std::uint32_t mode) const { return set_->matches(pattern, mode); }

attribute& usrObject::attrByIndex(std::uint32_t index) { return set_->attrByIndex(index); }

attribute& usrObject::attrOrCreate(const std::string& name) { return set_->attrOrCreate(name); }

const attribute& usrObject::attrByIndexConst(std::uint32_t index) const { return set_->attrByIndexConst(index); }

const attribute& usrObject::attpByName(const std::string& name) const { return set_->attpByName(name); }

void usrObject::attrList(std::vector<attribute*>& out) { set_->attrList(out); }

std::uint32_t usrObject::attrCount() const { return set_->attrCount(); }

void usrObject::attrName(std::string& out, std::int32_t index) const { set_->attrName(out, index); }

const attrNameMap& usrObject::attributeMap() const { return set_->attributeMap(); }

std::vector<const attribute*> usrObject::attributeList() const { return set_->attributeList(); }

bool usrObject::hasAttribute(const std::string& name) const { return set_->hasAttribute(name); }

const attribute* usrObject::findAttribute(const std::string& name) const { return set_->findAttribute(name); }

}  // namespace kanagom
