/*
 * Holds attributes in a vector and their names in a map from name to position, and keeps the two
 * in step: between calls each stored index points at an attribute the set owns. Merging with a
 * profile, matching against a pattern and copying from another set all build on that pairing.
 * assignFrom and setProf prepare the new vector and map aside and then swap them in, so a throw on
 * the way leaves the set as it was. Defaults come either from the profile's parsed set or from
 * reading each descriptor's text here.
 */
#include "userobjects/attribute_set.h"

#include <utility>

#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "userobjects/attribute.h"
#include "userobjects/profile.h"

namespace kanagom {

namespace {

// The case-folded form of a wide text that the prefix and containment
// matches compare: through the 8-bit code page, where only a-z fold.
std::u16string folded(const attribute& text) {
  return nolt::toWide(nolt::upperCopy(nolt::toNarrow(text.valueWstring(std::u16string()))));
}

// Only adds matches: a false answer sends the caller on to plain equality. With the value "Main
// Street", the pattern "main" matches in modes 1 and 2, "street" only in mode 2.
bool textMatches(const attribute& value, const attribute& pattern, std::uint32_t mode) {
  if ((mode != 1 && mode != 2) || value.type() != 9 || pattern.type() != 9) return false;
  std::u16string v = folded(value);
  std::u16string w = folded(pattern);
  return mode == 1 ? v.starts_with(w) : v.find(w) != std::u16string::npos;
}

// The value an attribute of descriptor `index` starts with: its default
// text read by the descriptor's code.
attribute defaultOf(const profile& schema, std::uint32_t index) {
  const std::u16string& text = schema.attrDefaultValue(index);
  int code = schema.attrType(index);
  attribute a;
  switch (code) {
    case 1:
      a.setUint(nolt::parseWideUIntScanf(text));
      break;
    case 2:
      a.setInt(nolt::parseWideInt(text));
      break;
    // The 16-bit kinds are kept as code 2.
    case 3:
      a.setInt(static_cast<std::uint16_t>(nolt::parseWideUInt(text)));
      break;
    case 4:
      a.setInt(static_cast<std::int16_t>(nolt::parseWideInt(text)));
      break;
    case 5:
      // Only the first character counts: "1", "true" and "T" give true, while "yes" and an empty
      // text give false.
      a.setBool(!text.empty() && (text[0] == u'1' || text[0] == u't' || text[0] == u'T'));
      break;
    case 6:
      a.setDouble(nolt::parseWideDouble(text));
      break;
    case 7:
      a = attribute(7, nolt::toNarrow(text));
      // The selected text must already be in place here, because setting the valid values checks
      // it and throws when it is not among them.
      a.setAllowedValues(schema.attrValidValues(index));
      break;
    case 8:
      a.assignString(nolt::toNarrow(text));
      break;
    case 9:
    case 12:
      a.setWstringAsType(text, code);
      break;
    default:
      // Other codes get their type but no value; the default text is not read.
      a.setType(code);
      break;
  }
  return a;
}

}  // namespace

usrObjectLoose::usrObjectLoose() = default;

usrObjectLoose::~usrObjectLoose() = default;

usrObjectLoose::usrObjectLoose(usrObjectLoose&&) noexcept = default;

usrObjectLoose& usrObjectLoose::operator=(usrObjectLoose&&) noexcept = default;

// Both the attributes and the names are copied before the first swap, so a failing copy leaves
// this set unchanged.
void usrObjectLoose::assignFrom(const attrSet& other) {
  if (&other == this) return;
  std::vector<std::unique_ptr<attribute>> copies;
  for (const attribute* a : other.attributeList()) copies.push_back(std::make_unique<attribute>(*a));
  attrNameMap names = other.attributeMap();
  // The old attributes go after the new ones are in place: releasing them
  // may run a profile's hooks.
  std::swap(attributes_, copies);
  std::swap(names_, names);
}

usrObjectLoose usrObjectLoose::mergedWith(const profile& schema) const {
  // The profile's parsed defaults, names included, are copied rather than
  // each default text parsed and each name placed for every object.
  const usrObjectLoose* defaults = schema.parsedDefaults();
  usrObjectLoose merged;
  if (defaults != nullptr) merged.names_ = defaults->names_;
  merged.attributes_.reserve(schema.attrCount());
  // Marks which of this set's attributes the schema loop has placed; the rest are appended
  // afterwards. A schema with a, b and a set with z, b, c give a (default), b (this set's value),
  // c, z at indexes 0 to 3.
  std::vector<bool> taken(attributes_.size(), false);
  for (std::uint32_t i = 0; i < schema.attrCount(); ++i) {
    const std::string& name = schema.attrName(i);
    // The parsed defaults are read by descriptor number, so they must hold one attribute per
    // descriptor in the schema's order, as defaultsOf builds them.
    auto a = defaults != nullptr ? std::make_unique<attribute>(*defaults->attributes_[i])
                                 : std::make_unique<attribute>(defaultOf(schema, i));
    auto old = names_.find(name);
    if (old != names_.end()) {
      const attribute& was = *attributes_[old->second];
      int code = schema.attrType(i);
      if (was.type() != code) {
        NOLT_THROW(nolt::exception,
                   "usrObjectLoose::setProf attribute '%s' of the profile '%s' has different type (%d) than an "
                   "original type (%d)",
                   name.c_str(), schema.profileName().c_str(), code, was.type());
      }
      a->assign(was);
      taken[old->second] = true;
    }
    if (defaults == nullptr) merged.names_.emplace(name, static_cast<std::int32_t>(i));
    merged.attributes_.push_back(std::move(a));
  }
  for (const auto& [name, index] : names_) {
    // The map is walked by name, which gives the leftovers their name order; attrOrCreate numbers
    // them on from the schema's last attribute.
    if (!taken[index]) merged.attrOrCreate(name).assign(*attributes_[index]);
  }
  return merged;
}

std::unique_ptr<usrObjectLoose> usrObjectLoose::defaultsOf(const profile& schema) {
  auto defaults = std::make_unique<usrObjectLoose>();
  defaults->attributes_.reserve(schema.attrCount());
  for (std::uint32_t i = 0; i < schema.attrCount(); ++i) {
    // defaultOf's check, made without throwing: an enumeration default's
    // selected text must be one of the valid values.
    if (schema.attrType(i) == 7 &&
        !attribute(7, nolt::toNarrow(schema.attrDefaultValue(i))).keepsSelectionAmong(schema.attrValidValues(i))) {
      return nullptr;
    }
    defaults->names_.emplace(schema.attrName(i), static_cast<std::int32_t>(i));
    defaults->attributes_.push_back(std::make_unique<attribute>(defaultOf(schema, i)));
  }
  return defaults;
}

bool usrObjectLoose::sameAs(const usrObjectLoose& other) const {
  if (names_ != other.names_ || attributes_.size() != other.attributes_.size()) return false;
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (*attributes_[i] != *other.attributes_[i]) return false;
  }
  return true;
}

// Walks the pattern's names only, so attributes that just this set has do not matter and a pattern
// without attributes matches any set.
bool usrObjectLoose::matches(const attrSet& pattern, std::uint32_t mode) const {
  // The pattern's values are read by index, not listed: a store matches
  // one pattern against each of its objects.
  for (const auto& [name, index] : pattern.attributeMap()) {
    if (name == "_match") continue;
    auto mine = names_.find(name);
    if (mine == names_.end()) return false;
    const attribute& value = *attributes_[mine->second];
    const attribute& wanted = pattern.attrByIndexConst(static_cast<std::uint32_t>(index));
    if (value.isEmpty() || wanted.isEmpty()) continue;
    // The looser text match is tried first; only values it does not accept reach the equality
    // test, which throws on different codes.
    if (textMatches(value, wanted, mode)) continue;
    if (value != wanted) return false;
  }
  return true;
}

void usrObjectLoose::setProf(profile* schema) {
  if (schema == nullptr) return;
  usrObjectLoose merged = mergedWith(*schema);
  std::swap(names_, merged.names_);
  // The old attributes now belong to the local set and are released at return, when both members
  // already hold the new state.
  std::swap(attributes_, merged.attributes_);
}

void usrObjectLoose::clear() {
  // The attributes move to a local that is destroyed at return, after the names are gone, so a
  // hook run by their release finds the set empty and consistent.
  std::vector<std::unique_ptr<attribute>> old;
  std::swap(old, attributes_);
  names_.clear();
}

attribute& usrObjectLoose::attrByIndex(std::uint32_t index) { return *attributes_.at(index); }

// A new attribute takes the current size as its index. Attributes are allocated one by one, so
// references handed out earlier stay valid when the vector grows.
attribute& usrObjectLoose::attrOrCreate(const std::string& name) {
  auto [entry, added] = names_.try_emplace(name, static_cast<std::int32_t>(attributes_.size()));
  if (added) {
    try {
      attributes_.push_back(std::make_unique<attribute>());
    } catch (...) {
      // Without this a failed allocation would leave a name whose index lies past the end of the
      // vector.
      names_.erase(entry);
      throw;
    }
  }
  return *attributes_[entry->second];
}

const attribute& usrObjectLoose::attrByIndexConst(std::uint32_t index) const { return *attributes_.at(index); }

const attribute& usrObjectLoose::attpByName(const std::string& name) const {
  auto found = names_.find(name);
  if (found == names_.end()) {
    NOLT_THROW(nolt::exception, "usrObject::attpByName cannot find attribute by name (%s)", name.c_str());
  }
  return *attributes_[found->second];
}

void usrObjectLoose::attrList(std::vector<attribute*>& out) {
  out.clear();
  for (const auto& a : attributes_) out.push_back(a.get());
}

std::uint32_t usrObjectLoose::attrCount() const { return static_cast<std::uint32_t>(attributes_.size()); }

// The map is keyed by name, so finding a name by index scans it from the start; avoid calling this
// for each index of a large set.
void usrObjectLoose::attrName(std::string& out, std::int32_t index) const {
  for (const auto& [name, at] : names_) {
    if (at == index) {
      out = name;
      return;
    }
  }
  NOLT_THROW(nolt::exception, "usrObjectLoose::attrName cannot find attribute by index (%d)", index);
}

const attrNameMap& usrObjectLoose::attributeMap() const { return names_; }

std::vector<const attribute*> usrObjectLoose::attributeList() const {
  std::vector<const attribute*> list;
  list.reserve(attributes_.size());
  for (const auto& a : attributes_) list.push_back(a.get());
  return list;
}

bool usrObjectLoose::hasAttribute(const std::string& name) const { return names_.count(name) != 0; }

const attribute* usrObjectLoose::findAttribute(const std::string& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : attributes_[found->second].get();
}

}  // namespace kanagom
