// tie::attrInfo, the description of one attribute (column) of a relation.
#ifndef AMBREL_QUERY_CORE_ATTR_INFO_H_
#define AMBREL_QUERY_CORE_ATTR_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "query_core/atom.h"

namespace tie {

class attrInfo {
 public:
  // Empty name, null _notype value, flags false, length 0, empty codec and
  // user name.
  attrInfo() = default;
  // The name and a null value of `typeCode`; everything else as above.
  attrInfo(std::string name, int32_t typeCode);
  attrInfo(const attrInfo&) = default;
  attrInfo& operator=(const attrInfo&) = default;
  virtual ~attrInfo() = default;

  int32_t type() const { return value.type; }
  // A different code makes the value null with that type (code 0 keeps the
  // old type, as atom::setNull does); the same code changes nothing.
  void setType(int32_t typeCode);

  // The maximum length in characters of a _string or _wstring attribute
  // (0: unbounded). Both throw tieError for any other type.
  int32_t length() const;
  void setLength(int32_t length);

  // A _string or _wstring attribute of length 0 (variable length).
  bool isUnboundedString() const;

  // Every field: name, value (atom equality), notNull, implicit, length,
  // codec, declared, userName.
  bool equals(const attrInfo& other) const;

  std::string name;
  atom value;  // null; its type is the attribute's type
  bool notNull = false;
  bool implicit = false;
  std::string codec;
  bool declared = false;  // kept for the stored column flags, never read here
  std::u16string userName;

 private:
  int32_t length_ = 0;
};

// Same size and equal descriptions in order.
bool equals(const std::vector<attrInfo>& a, const std::vector<attrInfo>& b);

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_ATTR_INFO_H_
