// tie::atom, the one value type of the database engine: a column value, a
// query parameter, a constant of a predicate and a cell of a result row.
//
// An atom is not a variant: every field always exists, and setting a value of
// one type leaves the fields of the other types as they were. The accessors
// read the fields as they are, whatever the type code says; nothing converts.
#ifndef AMBREL_QUERY_CORE_ATOM_H_
#define AMBREL_QUERY_CORE_ATOM_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tie {

// Type codes of atoms and attributes. The relation files store _wstring as 14
// and the 3-byte codes as 15 and 16; the storage engine maps them.
enum : int32_t {
  _notype = 0,
  _int = 1,       // lo, 32-bit signed
  _longlong = 2,  // lo (low word) and hi
  _double = 3,    // lo and hi as one IEEE double
  _string = 4,    // str
  _wstring = 5,   // wstr
  _int32 = 6,     // lo
  _short = 7,     // lo
  _ushort = 8,    // lo
  _char = 9,      // lo
  _uchar = 10,    // lo
  _int24 = 11,    // lo, sign-extended from 24 bits
  _uint24 = 12,   // lo
  _int64 = 13,    // lo and hi
};

class atom {
 public:
  // Null, _notype, both words 0, empty strings.
  atom() = default;
  // Not null, `typeCode`, lo = value; hi is not part of such a value.
  atom(int32_t value, int32_t typeCode);
  // Not null, _wstring.
  explicit atom(std::u16string text);
  // A null _notype atom, then assignment: a copied null atom does not carry
  // the source's stale value fields.
  atom(const atom& other);
  // Copies type and null flag; when the source is not null also the value
  // field(s) of the source's type. Fields not named stay as they were.
  // Inline for nulls and one-word values, which queries assign on every
  // look-up (parameters, constants, column values); the rest out of line.
  atom& operator=(const atom& other) {
    if (other.isNull || holdsOneWord(other.type)) {
      type = other.type;
      isNull = other.isNull;
      if (!isNull) lo = other.lo;
      return *this;
    }
    return assignValue(other);
  }

  // Sets the null flag; a code other than 0 also becomes the type.
  void setNull(int32_t typeCode);
  // type, lo = value, not null; hi untouched.
  void setTyped(int32_t value, int32_t typeCode);
  void setPair(int32_t low, int32_t high, int32_t typeCode);
  void setDouble(double value);
  const std::string& setString(std::string text);
  const std::u16string& setWstring(std::u16string text);
  // As setWstring, copying into the string this atom holds: its storage is
  // reused, so a row buffer read row after row allocates only to grow.
  const std::u16string& assignWstring(std::u16string_view text);

  // lo and hi as one 64-bit value / one double, whatever the type.
  int64_t asLongLong() const;
  double asDouble() const;
  std::string asString() const { return str; }
  std::u16string asWstring() const { return wstr; }

  // Decided by this atom's type only: two nulls are equal, a null never equals
  // a value, a NaN equals nothing, two non-null _notype atoms are unequal.
  bool equals(const atom& other) const;

  // "null", "notype", the number, or the quoted string.
  std::u16string text() const;

  int32_t type = _notype;
  bool isNull = true;
  int32_t lo = 0;
  int32_t hi = 0;
  std::string str;
  std::u16string wstr;

 private:
  // Whether a value of `typeCode` lives in lo alone.
  static bool holdsOneWord(int32_t typeCode) {
    return typeCode == _int || (typeCode >= _int32 && typeCode <= _uint24);
  }
  // operator= for a non-null source of a type other than the one-word ones.
  atom& assignValue(const atom& other);
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_ATOM_H_
