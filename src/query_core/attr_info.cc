/*
 * Keeps an attribute's type in its value atom, so a type change goes through atom::setNull and the
 * length accessors test the code held there. The list comparison builds on the comparison of
 * single descriptions.
 */
#include "query_core/attr_info.h"

#include <utility>

#include "foundation/site_log.h"
#include "query_core/tie_error.h"

namespace tie {
namespace {

bool isStringType(int32_t type) { return type == _string || type == _wstring; }

}  // namespace

attrInfo::attrInfo(std::string name, int32_t typeCode) : name(std::move(name)) {
  value.setNull(typeCode);
}

void attrInfo::setType(int32_t typeCode) {
  // Without the test, setting the same code again would turn a value already held into null.
  if (typeCode != value.type) value.setNull(typeCode);
}

int32_t attrInfo::length() const {
  if (!isStringType(value.type)) {
    NOLT_THROW(tieError, "attrInfo::length can be called only for _string or _wstring types");
  }
  return length_;
}

void attrInfo::setLength(int32_t length) {
  if (!isStringType(value.type)) {
    NOLT_THROW(tieError, "attrInfo::length can be called only for _string or _wstring types");
  }
  length_ = length;
}

// Reads length_ directly because length() throws for other types, where the answer here is false.
bool attrInfo::isUnboundedString() const { return isStringType(value.type) && length_ == 0; }

bool attrInfo::equals(const attrInfo& other) const {
  return name == other.name && value.equals(other.value) && notNull == other.notNull &&
         implicit == other.implicit && length_ == other.length_ && codec == other.codec &&
         declared == other.declared && userName == other.userName;
}

bool equals(const std::vector<attrInfo>& a, const std::vector<attrInfo>& b) {
  // Must come first: the loop uses a's positions to index b.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].equals(b[i])) return false;
  }
  return true;
}

}  // namespace tie
