// kanagom::attribute: the one value type of the user-object model. Every
// attribute of a user object, and every argument and result of an effector
// operation, is one. It carries a type code and a value of that code:
//
//   0 empty            8 8-bit text           16 list of int16      24 short id
//   1 uint32           9 wide text            17 uint32 and list    25 DbsIds
//   2 int32           10 point                18 list of double     26 MpvIdsEx
//   3 uint16          11 user object (shared) 19 list of 8-bit text 27 list of MpvIds
//   4 int16           12 wide text (2nd kind) 20 list of wide text  28 list of short ids
//   5 bool            13 list of uint32       21 list of points     29 list of DbsIds
//   6 double          14 list of int32        22 list of objects    30 list of MpvIdsEx
//   7 enumeration     15 list of uint16       23 MpvIds
//
// A code outside 0-30 is kept but holds no value. Every setter turns the
// attribute into its own code first; typed reads answer a default when the
// attribute is empty and throw when it holds another code. Copies are deep,
// except that user objects (11, and each element of 22) are shared handles.
#ifndef AMBREL_USEROBJECTS_ATTRIBUTE_H_
#define AMBREL_USEROBJECTS_ATTRIBUTE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"
#include "userobjects/object.h"

namespace kanagom {

// Code 24: three unsigned 16-bit fields.
struct shortIds {
  std::uint16_t first = 0xFFFF;
  std::uint16_t second = 0;
  std::uint16_t third = 0;
  friend bool operator==(const shortIds&, const shortIds&) = default;
};

// Code 17: a number with a list.
struct numberedList {
  std::uint32_t number = 0;
  std::vector<std::uint32_t> list;
  friend bool operator==(const numberedList&, const numberedList&) = default;
};

// Code 7: the allowed texts and the index of the selected one (-1: none).
struct enumeration {
  std::vector<std::string> allowed;
  std::int32_t selected = -1;
  friend bool operator==(const enumeration&, const enumeration&) = default;
};

class attribute {
 public:
  enum : int { kMaxType = 30 };

  // Empty (code 0).
  attribute() noexcept;
  // An enumeration (code 7) of the texts of `allowedText` cut at ",", the
  // first selected (none when there is no text). Any other code throws.
  attribute(int code, std::string_view allowedText);
  attribute(const attribute& other);
  attribute& operator=(const attribute& other) {
    assign(other);
    return *this;
  }
  ~attribute();

  static attribute fromUint(std::uint32_t value);
  static attribute fromBool(bool value);
  static attribute fromString(std::string_view value);
  // Code 12 for 12, code 9 for any other code.
  static attribute fromWstringTyped(std::u16string_view value, int code);
  static attribute fromCoord(TmPoint<int> value);
  static attribute fromObject(const usrObject& value);
  static attribute fromMpvId(const magma::MpvIds& value);
  static attribute fromUintArray(const std::vector<std::uint32_t>& value);
  static attribute fromUshortArray(const std::vector<std::uint16_t>& value);
  static attribute fromShortArray(const std::vector<std::int16_t>& value);
  static attribute fromWstringArray(const std::vector<std::u16string>& value);
  static attribute fromCoordArray(const std::vector<TmPoint<int>>& value);
  static attribute fromDbsArray(const std::vector<magma::DbsIds>& value);
  static attribute fromMpvexArray(const std::vector<magma::MpvIdsEx>& value);

  // Releases the value and holds `code`'s initial value: numbers 0 and
  // false, empty texts and lists, the missing point, a new user object
  // (11), ids with sheet 0xFFFF (23, 25, 26), {0xFFFF, 0, 0} (24), an
  // enumeration without texts and selection (7). A code outside 0-30 holds
  // no value.
  void setType(int code);
  int type() const { return type_; }
  bool isEmpty() const { return type_ == 0; }
  // The selected index of an enumeration; -1 for every other code.
  std::int32_t selected() const;

  // Reads with a default, answered when the attribute is empty. valueString
  // answers an enumeration's selected text, or the default when nothing
  // valid is selected.
  std::uint32_t valueUint(std::uint32_t fallback) const;
  std::int32_t valueInt(std::int32_t fallback) const;
  bool valueBool(bool fallback) const;
  double valueDouble(double fallback) const;
  std::string valueString(const std::string& fallback) const;
  std::u16string valueWstring(const std::u16string& fallback) const;
  TmPoint<int> valueCoord(TmPoint<int> fallback) const;
  const usrObject& valueObject(const usrObject& fallback) const;

  // Reads without a default (an empty attribute is of the wrong code too).
  usrObject& valueObjectRef();
  const usrObject& valueObjectRef() const;
  const TmPoint<int>& pointRef() const;
  const magma::DbsIds& valueDbsId() const;
  const magma::MpvIds& valueMpvIds() const;
  const magma::MpvIdsEx& valueMpvIdsEx() const;
  const std::vector<std::uint32_t>& uintArray() const;
  const std::vector<std::uint16_t>& ushortArray() const;
  const std::vector<std::u16string>& wstringArray() const;
  const std::vector<TmPoint<int>>& coordArray() const;
  const std::vector<magma::MpvIds>& mpvArray() const;
  const std::vector<magma::DbsIds>& dbsArray() const;
  const std::vector<magma::MpvIdsEx>& mpvexArray() const;
  const std::vector<usrObject>& objectArray() const;
  std::vector<std::string> allowedValues() const;

  void setUint(std::uint32_t value);
  void setInt(std::int32_t value);
  bool setBool(bool value);
  void setDouble(double value);
  const TmPoint<int>& setCoord(TmPoint<int> value);
  // The attribute then shares `value`.
  void setObject(const usrObject& value);
  void setWstringChars(const char16_t* value);
  void setWstring(std::u16string_view value);
  // Code 12 for 12, code 9 for any other code.
  void setWstringAsType(std::u16string_view value, int code);
  // An enumeration selects the first allowed text equal to `value` (throws
  // when there is none, unchanged); any other attribute becomes code 8.
  attribute& operator=(const char* value);
  void assignString(std::string_view value);
  const magma::MpvIds& setMpvIds(const magma::MpvIds& value);
  const magma::DbsIds& setDbsId(const magma::DbsIds& value);
  const magma::MpvIdsEx& setMpvIdsEx(const magma::MpvIdsEx& value);
  void setUintArray(const std::vector<std::uint32_t>& value);
  void setIntArray(const std::vector<std::int32_t>& value);
  void setUshortArray(const std::vector<std::uint16_t>& value);
  // As above, taking the values over.
  void setUshortArray(std::vector<std::uint16_t>&& value);
  void setShortArray(const std::vector<std::int16_t>& value);
  void setNumberedList(const numberedList& value);
  void setDoubleArray(const std::vector<double>& value);
  void setStringArray(const std::vector<std::string>& value);
  void setWstringArray(const std::vector<std::u16string>& value);
  void setCoordArray(const std::vector<TmPoint<int>>& value);
  void setMpvArray(const std::vector<magma::MpvIds>& value);
  void setDbsArray(const std::vector<magma::DbsIds>& value);
  void setMpvexArray(const std::vector<magma::MpvIdsEx>& value);
  // Code 22: the attribute then shares each object.
  void setObjectArray(const std::vector<usrObject>& value);
  const std::vector<std::uint32_t>& setUintArrayRef(const std::vector<std::uint32_t>& value);
  const std::vector<std::u16string>& setWstringArrayRef(const std::vector<std::u16string>& value);
  const std::vector<TmPoint<int>>& setCoordArrayRef(const std::vector<TmPoint<int>>& value);
  const std::vector<magma::MpvIds>& setMpvArrayRef(const std::vector<magma::MpvIds>& value);

  // Replaces the allowed texts of an enumeration (an empty attribute becomes
  // one). Without a selection the first new text is selected; otherwise the
  // selected text must be among the new ones (else throws, unchanged).
  // Other codes throw.
  void setAllowedValues(const std::vector<std::string>& allowed);
  // Whether setAllowedValues(allowed) keeps the selection: true but for an
  // enumeration whose selected text is not among `allowed`.
  bool keepsSelectionAmong(const std::vector<std::string>& allowed) const;
  // The same with the texts of `allowedText` cut at ",".
  void setAllowedValuesText(std::string_view allowedText);

  // Copies code and value.
  void assign(const attribute& other);
  // Same codes compare their values (MpvIdsEx without model class and
  // flags; codes outside 0-30 are never equal). An enumeration against an
  // 8-bit text is equal when the text is the selected allowed text (a text
  // that is not allowed throws). Any other pair of codes throws.
  bool operator==(const attribute& other) const;
  bool operator!=(const attribute& other) const { return !(*this == other); }

  // Releases the value; code 0.
  void clear();

 private:
  using storage = std::variant<std::monostate, std::uint32_t, std::int32_t, std::uint16_t, std::int16_t, bool, double,
                               enumeration, std::string, std::u16string, TmPoint<int>, usrObject,
                               std::vector<std::uint32_t>, std::vector<std::int32_t>, std::vector<std::uint16_t>,
                               std::vector<std::int16_t>, numberedList, std::vector<double>, std::vector<std::string>,
                               std::vector<std::u16string>, std::vector<TmPoint<int>>, std::vector<usrObject>,
                               magma::MpvIds, shortIds, magma::DbsIds, magma::MpvIdsEx, std::vector<magma::MpvIds>,
                               std::vector<shortIds>, std::vector<magma::DbsIds>, std::vector<magma::MpvIdsEx>>;

  // An enumeration's selected text; null for none or another code.
  const std::string* selectedText() const;
  // Turns the attribute into `code` (keeping the value when it has it) and
  // answers the value of type T.
  template <typename T>
  T& become(int code);
  // The value of type T when the code is `code`; else throws `text`.
  template <typename T>
  const T& valueOf(int code, const char* text) const;
  template <typename T>
  const T& valueOf(int code1, int code2, const char* text) const;
  [[noreturn]] void wrongType(const char* text) const;

  int type_;
  storage value_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_ATTRIBUTE_H_
