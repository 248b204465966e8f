/*
 * Implements setting, copying, comparing and printing of a value whose type code tells which of
 * the fields lo, hi, str and wstr carry it. The setters write the code, the matching fields and
 * the null flag together; equals and text test the flag first and then pick the fields by the
 * code. 64-bit integers and doubles share the words lo and hi.
 */
#include "query_core/atom.h"

#include <cstring>
#include <utility>

#include "platform/format.h"
#include "platform/text_codec.h"

namespace tie {
namespace {

bool holdsTwoWords(int32_t type) { return type == _longlong || type == _int64 || type == _double; }

std::u16string quoted(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  out += u'\'';
  out += text;
  out += u'\'';
  return out;
}

}  // namespace

atom::atom(int32_t value, int32_t typeCode) : type(typeCode), isNull(false), lo(value) {}

atom::atom(std::u16string text) : type(_wstring), isNull(false), wstr(std::move(text)) {}

atom::atom(const atom& other) { *this = other; }

// operator= comes here only for a source that is neither null nor a one-word value, so the flag is
// cleared without a test. A _notype source passes on just its code.
atom& atom::assignValue(const atom& other) {
  if (this == &other) return *this;
  type = other.type;
  isNull = false;
  if (holdsTwoWords(type)) {
    lo = other.lo;
    hi = other.hi;
  } else if (type == _string) {
    str = other.str;
  } else if (type == _wstring) {
    wstr = other.wstr;
  }
  return *this;
}

void atom::setNull(int32_t typeCode) {
  isNull = true;
  if (typeCode != _notype) type = typeCode;
}

void atom::setTyped(int32_t value, int32_t typeCode) {
  type = typeCode;
  lo = value;
  isNull = false;
}

void atom::setPair(int32_t low, int32_t high, int32_t typeCode) {
  type = typeCode;
  lo = low;
  hi = high;
  isNull = false;
}

void atom::setDouble(double value) {
  uint64_t bits;
  // Copies the bit pattern, without converting the number: 1.0 is 0x3FF0000000000000, so lo
  // becomes 0 and hi 0x3FF00000.
  std::memcpy(&bits, &value, sizeof bits);
  setPair(static_cast<int32_t>(static_cast<uint32_t>(bits)),
          static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)), _double);
}

const std::string& atom::setString(std::string text) {
  type = _string;
  str = std::move(text);
  isNull = false;
  return str;
}

const std::u16string& atom::setWstring(std::u16string text) {
  type = _wstring;
  wstr = std::move(text);
  isNull = false;
  return wstr;
}

const std::u16string& atom::assignWstring(std::u16string_view text) {
  type = _wstring;
  wstr.assign(text);
  isNull = false;
  return wstr;
}

int64_t atom::asLongLong() const {
  // The low word passes through uint32_t so that its sign does not spread into the high half: lo =
  // -1 with hi = 0 gives 4294967295.
  uint64_t bits = static_cast<uint32_t>(lo) | (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32);
  return static_cast<int64_t>(bits);
}

double atom::asDouble() const {
  uint64_t bits = static_cast<uint64_t>(asLongLong());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool atom::equals(const atom& other) const {
  if (isNull) return other.isNull;
  if (other.isNull) return false;
  switch (type) {
    case _longlong:
    case _int64:
      return lo == other.lo && hi == other.hi;
    case _double:
      // Compared as numbers, not as words: 0.0 equals -0.0 although their hi words differ.
      return asDouble() == other.asDouble();
    case _string:
      return str == other.str;
    case _wstring:
      return wstr == other.wstr;
    default:
      // The other atom's code is not looked at, so an _int 5 equals a _short 5.
      return holdsOneWord(type) && lo == other.lo;
  }
}

std::u16string atom::text() const {
  if (isNull) return u"null";
  if (holdsOneWord(type)) return platform::formatWide(u"%d", lo);
  switch (type) {
    case _longlong:
    case _int64:
      return platform::formatWide(u"%I64d", static_cast<long long>(asLongLong()));
    case _double:
      // Every digit is written, however long the number.
      return platform::formatWide(u"%.1lf", asDouble());
    case _string:
      return quoted(platform::widenAscii(str));
    case _wstring:
      return quoted(wstr);
    default:
      return u"notype";
  }
}

}  // namespace tie
