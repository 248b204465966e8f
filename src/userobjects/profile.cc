/*
 * Keeps a profile's schema and action list as two vectors whose positions are the attribute and
 * action indices, and runs effector operations for the actions. defineFromTable fills both lists
 * and then rebuilds the parsed defaults from them. To run an operation, effector looks up the
 * effector by name in the engine, operCode turns the operation's name into a code, and
 * runOperation or callOperation executes the pair; runByName chains these steps. attach and detach
 * are default hooks that usrObject calls when an object changes its profile.
 */
#include "userobjects/profile.h"

#include <algorithm>

#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/tube.h"

namespace kanagom {

namespace {

// Constructing a std::string from a null pointer is undefined, and table rows may hold null texts.
std::string narrowOrEmpty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::u16string wideOrEmpty(const char16_t* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

template <typename Descriptor>
std::int32_t indexOf(const std::vector<Descriptor>& list, std::string_view name) {
  auto found = std::find_if(list.begin(), list.end(), [name](const Descriptor& d) { return d.name == name; });
  return found == list.end() ? -1 : static_cast<std::int32_t>(found - list.begin());
}

}  // namespace

profile::profile() : engine_(nullptr) {}

profile::profile(tube* engine) : engine_(engine) {}

// The derived part is already destroyed here, so a derived detach could no longer be reached; the
// objects are let go without hooks. The body runs while members_ still exists.
profile::~profile() { usrObject::leaveGoneProfile(*this); }

bool profile::attach(usrObject&) { return true; }

bool profile::detach(usrObject&) { return true; }

bool profile::copyAttribute(attrSet& target, const attrSet& source, const std::string& name) {
  // Both are checked first because attrOrCreate would add a missing attribute to the target.
  if (!target.hasAttribute(name) || !source.hasAttribute(name)) return false;
  target.attrOrCreate(name).assign(source.attpByName(name));
  return true;
}

std::int32_t profile::attrIndex(std::string_view name) const { return indexOf(attrDescriptors_, name); }

std::int32_t profile::actIndex(std::string_view name) const { return indexOf(actDescriptors_, name); }

const std::string& profile::attrName(std::uint32_t index) const {
  // The unsigned comparison also catches the -1 of a failed attrIndex, which arrives as
  // 4294967295.
  if (index >= attrCount()) NOLT_THROW(nolt::exception, "profile::attrName overflow name=%s", profileName().c_str());
  return attrDescriptors_[index].name;
}

std::int32_t profile::attrType(std::uint32_t index) const {
  if (index >= attrCount()) NOLT_THROW(nolt::exception, "profile::attrType overflow name=%s", profileName().c_str());
  return attrDescriptors_[index].type;
}

const std::u16string& profile::attrDefaultValue(std::uint32_t index) const {
  if (index >= attrCount()) {
    NOLT_THROW(nolt::exception, "profile::attrDefaultValue overflow name=%s", profileName().c_str());
  }
  return attrDescriptors_[index].defaultValue;
}

std::vector<std::string> profile::attrValidValues(std::uint32_t index) const {
  if (index >= attrCount()) {
    NOLT_THROW(nolt::exception, "profile::attrValidValues overflow name=%s", profileName().c_str());
  }
  return nolt::splitNarrow(attrDescriptors_[index].validValues, ",", false);
}

const std::string& profile::actName(std::uint32_t index) const {
  if (index >= actCount()) NOLT_THROW(nolt::exception, "profile::actName overflow name=%s", profileName().c_str());
  return actDescriptors_[index].name;
}

void profile::attrSetUserEditable(std::uint32_t index, bool flag) {
  if (index >= attrCount()) {
    NOLT_THROW(nolt::exception, "profile::attrSetUserEditable overflow name=%s", profileName().c_str());
  }
  attrDescriptors_[index].userEditable = flag ? 1 : 0;
}

void profile::attrSetSerialisable(std::uint32_t index, bool flag) {
  if (index >= attrCount()) {
    NOLT_THROW(nolt::exception, "profile::attrSetSerialisable overflow name=%s", profileName().c_str());
  }
  attrDescriptors_[index].serialisable = flag ? 1 : 0;
}

void profile::defineFromTable(const attrTableEntry* attributes, const actTableEntry* actions, bool append) {
  if (!append) {
    attrDescriptors_.clear();
    actDescriptors_.clear();
  }
  // On a fresh profile "_profile" gets index 0 and "_id" 1, so the first new table row gets 2.
  // Appending to a filled list skips this and counts on from its end.
  if (attrDescriptors_.empty()) {
    attrDescriptors_.push_back({"_profile", 8, {}, {}, -1, {}, 0, {}, 0});
    attrDescriptors_.push_back({"_id", 1, {}, {}, -1, {}, 0, {}, 0});
  }
  for (const attrTableEntry* e = attributes; e != nullptr && e->name != nullptr; ++e) {
    // Checked against the growing list, so a name repeated within one table is skipped as well as
    // one from an earlier call.
    if (attrIndex(e->name) >= 0) continue;
    attrDescriptors_.push_back({e->name, e->type, wideOrEmpty(e->caption), wideOrEmpty(e->description), e->lengthLimit,
                                narrowOrEmpty(e->validValues), e->userEditable, wideOrEmpty(e->defaultValue),
                                e->serialisable});
  }
  for (const actTableEntry* e = actions; e != nullptr && e->name != nullptr; ++e) {
    if (actIndex(e->name) >= 0) continue;
    actDescriptors_.push_back(
        {e->name, narrowOrEmpty(e->effectorName), wideOrEmpty(e->caption), wideOrEmpty(e->description)});
  }
  // Comes last, because the defaults are held by descriptor index and must cover the rows just
  // added.
  defaults_ = usrObjectLoose::defaultsOf(*this);
}

kanagom::effector* profile::effector(std::string_view name) const {
  return engine_ == nullptr ? nullptr : engine_->effector(name);
}

profile::operationRef profile::operCode(kanagom::effector* e, std::string_view operationName) {
  if (e == nullptr) NOLT_THROW(nolt::exception, "profile::operCode no engine to ask to.");
  std::int32_t code = e->opIndex(operationName);
  if (code < 0) {
    // A string_view need not end in a null character, which %s requires, hence the copy.
    NOLT_THROW(nolt::exception, "profile::operCode no operationName='%s'", std::string(operationName).c_str());
  }
  return {e, code};
}

// op.effector is used unchecked, so it must not be null; operCode refuses null before it makes a
// pair. The cursor slot lives only for this call.
bool profile::runOperation(const operationRef& op, const argList& args) {
  cursorSlot noCursor;
  return op.effector->run(op.code, noCursor, args, resultList());
}

bool profile::runByName(std::string_view effectorName, std::string_view operationName, const argList& args) const {
  kanagom::effector* e = effector(effectorName);
  // The null test must come first, since operCode would throw on null instead of giving false.
  return e != nullptr && runOperation(operCode(e, operationName), args);
}

bool profile::callOperation(const operationRef& op, const argList& args, attribute& result) {
  cursorSlot noCursor;
  // The result list holds a pointer to the caller's attribute, so that attribute must outlive the
  // run.
  return op.effector->run(op.code, noCursor, args, resultList{&result});
}

bool callEffectorWithObject(const profile::operationRef& op, const attribute& argument, attribute& result) {
  return profile::callOperation(op, argList{&argument}, result);
}

}  // namespace kanagom
