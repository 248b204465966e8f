/*
 * Keeps one typed value as a code number beside a variant, and reads, writes and compares it by
 * that code. The two must agree: setType picks the stored type that belongs to a code, and become,
 * valueOf and operator== depend on that when they fetch the value by type. Setters switch the code
 * before they store, while typed reads check it and throw on a mismatch. Enumerations follow a
 * further rule: a selection has to come from the allowed texts, so assignString and
 * setAllowedValues search the list before they change anything.
 */
#include "userobjects/attribute.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "foundation/site_log.h"
#include "foundation/text_conversion.h"

namespace kanagom {

namespace {

// wrongType passes this text on as a format string with the held code as its one argument, so a
// replacement needs exactly one %d.
constexpr const char* kWrongValue = "attribute::value asking for wrong value type type=%d";

// The enumeration constructor and setAllowedValuesText both cut through here, so one text gives
// the same list either way.
std::vector<std::string> splitAllowed(std::string_view text) { return nolt::splitNarrow(text, ",", false); }

// Position of the first text equal to `text`, -1 when none is.
std::int32_t findText(const std::vector<std::string>& texts, std::string_view text) {
  // The comparison is exact, including case, and a text listed twice is found at its first
  // position: "b" in {"a","b","b"} gives 1.
  auto found = std::find(texts.begin(), texts.end(), text);
  return found == texts.end() ? -1 : static_cast<std::int32_t>(found - texts.begin());
}

// The four-iterator form of std::equal answers false for lists of different length instead of
// reading past the shorter one. Order counts: the same ids in another order are not equal.
template <typename Ids>
bool sameIdLists(const std::vector<Ids>& a, const std::vector<Ids>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Ids& x, const Ids& y) { return magma::sameIds(x, y); });
}

// Elements are paired by position and compared with sameValueAs, so two lists of distinct objects
// can still be equal.
bool sameObjectLists(const std::vector<usrObject>& a, const std::vector<usrObject>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const usrObject& x, const usrObject& y) { return x.sameValueAs(y); });
}

// Value types whose operator== is the equality of their codes; the id and
// object kinds are compared by the rules above.
template <typename T>
constexpr bool comparedByType =
    !std::is_same_v<T, usrObject> && !std::is_same_v<T, std::vector<usrObject>> && !std::is_same_v<T, magma::MpvIds> &&
    !std::is_same_v<T, magma::MpvIdsEx> && !std::is_same_v<T, std::vector<magma::MpvIds>> &&
    !std::is_same_v<T, std::vector<magma::MpvIdsEx>>;

// A new attribute given its value by `setter`.
template <typename Setter, typename Value>
attribute madeBy(Setter setter, const Value& value) {
  // The setter runs on an empty attribute, so assignString takes its code 8 path here and never
  // the enumeration one. What a setter returns is dropped.
  attribute a;
  (a.*setter)(value);
  return a;
}

}  // namespace

// The variant starts in its first alternative, std::monostate, which is the value that belongs to
// code 0.
attribute::attribute() noexcept : type_(0) {}

// For code 7, "low,high" gives the allowed texts {"low","high"} with index 0 selected. The index
// stays -1 when the cut yields no text, so that it never points into an empty list.
attribute::attribute(int code, std::string_view allowedText) : type_(0) {
  if (code != 7) NOLT_THROW(nolt::exception, "attribute::attribute ctor not yet implemented type=%d", code);
  enumeration value{splitAllowed(allowedText), -1};
  if (!value.allowed.empty()) value.selected = 0;
  value_ = std::move(value);
  type_ = 7;
}

// Declaring the copy operations and the destructor leaves the class without implicit moves, so
// std::move on an attribute still copies its value.
attribute::attribute(const attribute& other) : type_(other.type_), value_(other.value_) {}

attribute::~attribute() = default;

attribute attribute::fromUint(std::uint32_t value) { return madeBy(&attribute::setUint, value); }

attribute attribute::fromBool(bool value) { return madeBy(&attribute::setBool, value); }

attribute attribute::fromString(std::string_view value) { return madeBy(&attribute::assignString, value); }

attribute attribute::fromWstringTyped(std::u16string_view value, int code) {
  attribute a;
  a.setWstringAsType(value, code);
  return a;
}

attribute attribute::fromCoord(TmPoint<int> value) { return madeBy(&attribute::setCoord, value); }

attribute attribute::fromObject(const usrObject& value) { return madeBy(&attribute::setObject, value); }

attribute attribute::fromMpvId(const magma::MpvIds& value) { return madeBy(&attribute::setMpvIds, value); }

attribute attribute::fromUintArray(const std::vector<std::uint32_t>& value) {
  return madeBy(&attribute::setUintArray, value);
}

attribute attribute::fromUshortArray(const std::vector<std::uint16_t>& value) {
  // setUshortArray has two overloads, so its address alone would not tell madeBy which one is
  // meant; a direct call settles it.
  attribute a;
  a.setUshortArray(value);
  return a;
}

attribute attribute::fromShortArray(const std::vector<std::int16_t>& value) {
  return madeBy(&attribute::setShortArray, value);
}

attribute attribute::fromWstringArray(const std::vector<std::u16string>& value) {
  return madeBy(&attribute::setWstringArray, value);
}

attribute attribute::fromCoordArray(const std::vector<TmPoint<int>>& value) {
  return madeBy(&attribute::setCoordArray, value);
}

attribute attribute::fromDbsArray(const std::vector<magma::DbsIds>& value) {
  return madeBy(&attribute::setDbsArray, value);
}

attribute attribute::fromMpvexArray(const std::vector<magma::MpvIdsEx>& value) {
  return madeBy(&attribute::setMpvexArray, value);
}

// Resets the value even when the attribute already has this code: setType(1) on a uint32 of 5
// leaves 0. Use become to keep a value of the same code. A new code needs its case here, its type
// in the variant and a matching kMaxType, or operator== will answer false for it.
void attribute::setType(int code) {
  switch (code) {
    case 1:
      value_.emplace<std::uint32_t>(0u);
      break;
    case 2:
      value_.emplace<std::int32_t>(0);
      break;
    case 3:
      value_.emplace<std::uint16_t>(std::uint16_t{0});
      break;
    case 4:
      value_.emplace<std::int16_t>(std::int16_t{0});
      break;
    case 5:
      value_.emplace<bool>(false);
      break;
    case 6:
      value_.emplace<double>(0.0);
      break;
    case 7:
      value_.emplace<enumeration>();
      break;
    case 8:
      value_.emplace<std::string>();
      break;
    case 9:
    // Both wide text codes share one stored type. That is what lets setWstringAsType change the
    // code alone and valueWstring read either.
    case 12:
      value_.emplace<std::u16string>();
      break;
    case 10:
      value_.emplace<TmPoint<int>>(kMissingPoint);
      break;
    case 11:
      value_.emplace<usrObject>();
      break;
    case 13:
      value_.emplace<std::vector<std::uint32_t>>();
      break;
    case 14:
      value_.emplace<std::vector<std::int32_t>>();
      break;
    case 15:
      value_.emplace<std::vector<std::uint16_t>>();
      break;
    case 16:
      value_.emplace<std::vector<std::int16_t>>();
      break;
    case 17:
      value_.emplace<numberedList>();
      break;
    case 18:
      value_.emplace<std::vector<double>>();
      break;
    case 19:
      value_.emplace<std::vector<std::string>>();
      break;
    case 20:
      value_.emplace<std::vector<std::u16string>>();
      break;
    case 21:
      value_.emplace<std::vector<TmPoint<int>>>();
      break;
    case 22:
      value_.emplace<std::vector<usrObject>>();
      break;
    case 23:
      value_.emplace<magma::MpvIds>();
      break;
    case 24:
      value_.emplace<shortIds>();
      break;
    case 25:
      value_.emplace<magma::DbsIds>();
      break;
    case 26:
      value_.emplace<magma::MpvIdsEx>();
      break;
    case 27:
      value_.emplace<std::vector<magma::MpvIds>>();
      break;
    case 28:
      value_.emplace<std::vector<shortIds>>();
      break;
    case 29:
      value_.emplace<std::vector<magma::DbsIds>>();
      break;
    case 30:
      value_.emplace<std::vector<magma::MpvIdsEx>>();
      break;
    // Code 0 comes here as well as codes outside 0-30. An outside code such as 99 is still
    // recorded below, so isEmpty is false for it and the reads with a fallback throw instead of
    // answering the fallback.
    default:
      value_.emplace<std::monostate>();
      break;
  }
  type_ = code;
}

std::int32_t attribute::selected() const { return type_ == 7 ? std::get<enumeration>(value_).selected : -1; }

// T has to be the type setType stores for this code, otherwise std::get throws. With an unchanged
// code the value stays in place and references to it remain valid. With a changed code the old
// value is destroyed before the caller assigns, so a setter's argument must not refer into it.
template <typename T>
T& attribute::become(int code) {
  if (type_ != code) setType(code);
  return std::get<T>(value_);
}

// The message reports the code the attribute holds, not the one asked for: valueUint on an int32
// reports type=2.
void attribute::wrongType(const char* text) const { NOLT_THROW(nolt::exception, text, type_); }

// Checking the code first turns a mismatch into a nolt::exception that names the held code, where
// std::get alone would throw std::bad_variant_access.
template <typename T>
const T& attribute::valueOf(int code, const char* text) const {
  if (type_ != code) wrongType(text);
  return std::get<T>(value_);
}

// Both codes must store the same T, since a single std::get serves them; 9 and 12 are such a pair.
template <typename T>
const T& attribute::valueOf(int code1, int code2, const char* text) const {
  if (type_ != code1 && type_ != code2) wrongType(text);
  return std::get<T>(value_);
}

// Only an empty attribute answers the fallback. There is no conversion between number codes, so an
// int32 or uint16 value throws here.
std::uint32_t attribute::valueUint(std::uint32_t fallback) const {
  return type_ == 0 ? fallback : valueOf<std::uint32_t>(1, kWrongValue);
}

std::int32_t attribute::valueInt(std::int32_t fallback) const {
  return type_ == 0 ? fallback : valueOf<std::int32_t>(2, kWrongValue);
}

bool attribute::valueBool(bool fallback) const { return type_ == 0 ? fallback : valueOf<bool>(5, kWrongValue); }

double attribute::valueDouble(double fallback) const { return type_ == 0 ? fallback : valueOf<double>(6, kWrongValue); }

std::string attribute::valueString(const std::string& fallback) const {
  if (type_ == 0) return fallback;
  if (type_ == 7) {
    const enumeration& e = std::get<enumeration>(value_);
    // The sign is tested before the cast, because -1 as size_t would be a huge index. An
    // enumeration with no usable selection answers the fallback, just as an empty attribute does.
    if (e.selected < 0 || static_cast<size_t>(e.selected) >= e.allowed.size()) return fallback;
    return e.allowed[e.selected];
  }
  return valueOf<std::string>(8, kWrongValue);
}

std::u16string attribute::valueWstring(const std::u16string& fallback) const {
  return type_ == 0 ? fallback : valueOf<std::u16string>(9, 12, kWrongValue);
}

TmPoint<int> attribute::valueCoord(TmPoint<int> fallback) const {
  return type_ == 0 ? fallback : valueOf<TmPoint<int>>(10, kWrongValue);
}

// Answers a reference, which for an empty attribute is `fallback` itself, so the fallback must
// outlive the use of the result.
const usrObject& attribute::valueObject(const usrObject& fallback) const {
  return type_ == 0 ? fallback : valueOf<usrObject>(11, kWrongValue);
}

// std::as_const selects the const overload; without it this method would call itself. Casting
// const away is sound because this overload runs only on a non-const attribute.
usrObject& attribute::valueObjectRef() { return const_cast<usrObject&>(std::as_const(*this).valueObjectRef()); }

const usrObject& attribute::valueObjectRef() const { return valueOf<usrObject>(11, kWrongValue); }

const TmPoint<int>& attribute::pointRef() const { return valueOf<TmPoint<int>>(10, kWrongValue); }

const magma::DbsIds& attribute::valueDbsId() const { return valueOf<magma::DbsIds>(25, kWrongValue); }

const magma::MpvIds& attribute::valueMpvIds() const { return valueOf<magma::MpvIds>(23, kWrongValue); }

const magma::MpvIdsEx& attribute::valueMpvIdsEx() const { return valueOf<magma::MpvIdsEx>(26, kWrongValue); }

// The list readers have no fallback, so an empty attribute throws. The reference lasts until the
// attribute is destroyed or its code is changed or reset; a setter of the same code changes the
// list behind it.
const std::vector<std::uint32_t>& attribute::uintArray() const {
  return valueOf<std::vector<std::uint32_t>>(13, "attribute::uintArray wrong value type type=%d");
}

const std::vector<std::uint16_t>& attribute::ushortArray() const {
  return valueOf<std::vector<std::uint16_t>>(15, "attribute::ushortArray wrong value type type=%d");
}

const std::vector<std::u16string>& attribute::wstringArray() const {
  return valueOf<std::vector<std::u16string>>(20, "attribute::wstringArray wrong value type type=%d");
}

const std::vector<TmPoint<int>>& attribute::coordArray() const {
  return valueOf<std::vector<TmPoint<int>>>(21, "attribute::coordArray wrong value type type=%d");
}

const std::vector<magma::MpvIds>& attribute::mpvArray() const {
  return valueOf<std::vector<magma::MpvIds>>(27, "attribute::mpvArray wrong value type type=%d");
}

const std::vector<magma::DbsIds>& attribute::dbsArray() const {
  return valueOf<std::vector<magma::DbsIds>>(29, "attribute::dbsArray wrong value type type=%d");
}

const std::vector<magma::MpvIdsEx>& attribute::mpvexArray() const {
  return valueOf<std::vector<magma::MpvIdsEx>>(30, "attribute::mpvexArray wrong value type type=%d");
}

const std::vector<usrObject>& attribute::objectArray() const {
  return valueOf<std::vector<usrObject>>(22, kWrongValue);
}

// Answers a copy, so the caller's list is unaffected when setAllowedValues later replaces the
// texts.
std::vector<std::string> attribute::allowedValues() const {
  return valueOf<enumeration>(7, "attribute::allowedValues asking for wrong value type type=%d").allowed;
}

void attribute::setUint(std::uint32_t value) { become<std::uint32_t>(1) = value; }

void attribute::setInt(std::int32_t value) { become<std::int32_t>(2) = value; }

bool attribute::setBool(bool value) { return become<bool>(5) = value; }

void attribute::setDouble(double value) { become<double>(6) = value; }

// The answer refers to the stored point, not to the parameter, and so stays usable after the call.
const TmPoint<int>& attribute::setCoord(TmPoint<int> value) { return become<TmPoint<int>>(10) = value; }

// Does not use become: for another code that would first build a new object through setType, only
// to replace it at once.
void attribute::setObject(const usrObject& value) {
  if (type_ == 11) {
    std::get<usrObject>(value_).assignShared(value);
  } else {
    // The code is set only after the object is in place, so type_ does not say 11 before the
    // variant holds one.
    value_.emplace<usrObject>(value);
    type_ = 11;
  }
}

void attribute::setWstringChars(const char16_t* value) { setWstring(nolt::wideFromBuffer(value)); }

// An attribute of code 12 becomes code 9 here, since become treats the two as different codes even
// though the stored type is the same.
void attribute::setWstring(std::u16string_view value) { become<std::u16string>(9) = value; }

void attribute::setWstringAsType(std::u16string_view value, int code) {
  setWstring(value);
  // The text is already stored as code 9, and only the label changes. Calling setType(12) here
  // would empty it again.
  if (code == 12) type_ = 12;
}

attribute& attribute::operator=(const char* value) {
  // A std::string_view cannot be built from a null pointer, so null is taken as an empty text. An
  // enumeration then looks that text up like any other.
  assignString(value == nullptr ? std::string_view() : std::string_view(value));
  return *this;
}

// An enumeration stays an enumeration: with {"low","high"}, "high" sets the index to 1, and an
// unlisted text throws before the index is touched. To store free text in one, call clear or
// setType(8) first.
void attribute::assignString(std::string_view value) {
  if (type_ == 7) {
    enumeration& e = std::get<enumeration>(value_);
    std::int32_t at = findText(e.allowed, value);
    if (at < 0) {
      NOLT_THROW(nolt::exception, "attribute::operator= value (%s) cannot be found between allowed values",
                 std::string(value).c_str());
    }
    e.selected = at;
    return;
  }
  become<std::string>(8) = value;
}

const magma::MpvIds& attribute::setMpvIds(const magma::MpvIds& value) { return become<magma::MpvIds>(23) = value; }

const magma::DbsIds& attribute::setDbsId(const magma::DbsIds& value) { return become<magma::DbsIds>(25) = value; }

const magma::MpvIdsEx& attribute::setMpvIdsEx(const magma::MpvIdsEx& value) {
  return become<magma::MpvIdsEx>(26) = value;
}

void attribute::setUintArray(const std::vector<std::uint32_t>& value) { setUintArrayRef(value); }

void attribute::setIntArray(const std::vector<std::int32_t>& value) { become<std::vector<std::int32_t>>(14) = value; }

void attribute::setUshortArray(const std::vector<std::uint16_t>& value) {
  become<std::vector<std::uint16_t>>(15) = value;
}

// The list is moved in after become has settled the code, so the elements are not copied.
void attribute::setUshortArray(std::vector<std::uint16_t>&& value) {
  become<std::vector<std::uint16_t>>(15) = std::move(value);
}

void attribute::setShortArray(const std::vector<std::int16_t>& value) { become<std::vector<std::int16_t>>(16) = value; }

void attribute::setNumberedList(const numberedList& value) { become<numberedList>(17) = value; }

void attribute::setDoubleArray(const std::vector<double>& value) { become<std::vector<double>>(18) = value; }

void attribute::setStringArray(const std::vector<std::string>& value) { become<std::vector<std::string>>(19) = value; }

void attribute::setWstringArray(const std::vector<std::u16string>& value) { setWstringArrayRef(value); }

void attribute::setCoordArray(const std::vector<TmPoint<int>>& value) { setCoordArrayRef(value); }

void attribute::setMpvArray(const std::vector<magma::MpvIds>& value) { setMpvArrayRef(value); }

void attribute::setDbsArray(const std::vector<magma::DbsIds>& value) { become<std::vector<magma::DbsIds>>(29) = value; }

void attribute::setMpvexArray(const std::vector<magma::MpvIdsEx>& value) {
  become<std::vector<magma::MpvIdsEx>>(30) = value;
}

void attribute::setObjectArray(const std::vector<usrObject>& value) { become<std::vector<usrObject>>(22) = value; }

// The Ref setters answer the stored list, not the argument, so the result can outlive the list
// passed in.
const std::vector<std::uint32_t>& attribute::setUintArrayRef(const std::vector<std::uint32_t>& value) {
  return become<std::vector<std::uint32_t>>(13) = value;
}

const std::vector<std::u16string>& attribute::setWstringArrayRef(const std::vector<std::u16string>& value) {
  return become<std::vector<std::u16string>>(20) = value;
}

const std::vector<TmPoint<int>>& attribute::setCoordArrayRef(const std::vector<TmPoint<int>>& value) {
  return become<std::vector<TmPoint<int>>>(21) = value;
}

const std::vector<magma::MpvIds>& attribute::setMpvArrayRef(const std::vector<magma::MpvIds>& value) {
  return become<std::vector<magma::MpvIds>>(27) = value;
}

// A selection without a text behind it (an empty list) counts as none.
const std::string* attribute::selectedText() const {
  if (type_ != 7) return nullptr;
  const enumeration& e = std::get<enumeration>(value_);
  if (e.selected < 0 || static_cast<size_t>(e.selected) >= e.allowed.size()) return nullptr;
  return &e.allowed[e.selected];
}

// True also for codes without a selection, such as 1, where setAllowedValues would throw. The
// answer concerns the selection only, not whether that call succeeds.
bool attribute::keepsSelectionAmong(const std::vector<std::string>& allowed) const {
  const std::string* current = selectedText();
  return current == nullptr || findText(allowed, *current) >= 0;
}

// The selection follows its text, not its index: with {"a","b"} and "b" selected, the new list
// {"b","c"} moves the index from 1 to 0. Both checks throw before anything is written, which keeps
// a failed call without effect.
void attribute::setAllowedValues(const std::vector<std::string>& allowed) {
  if (type_ != 0 && type_ != 7)
    NOLT_THROW(nolt::exception, "attribute::setAllowedValues wrong value type type=%d", type_);
  // Stands when nothing valid is selected, even if the new list is empty. The index 0 then has no
  // text behind it, which is why selectedText checks against the size.
  std::int32_t selection = 0;
  if (const std::string* current = selectedText()) {
    selection = findText(allowed, *current);
    if (selection < 0) {
      NOLT_THROW(nolt::exception,
                 "attribute::setAllowedValues current value (%s) cannot be found between new allowed values",
                 current->c_str());
    }
  }
  // An existing enumeration is kept here and an empty attribute turns into one. `current` must not
  // be used after the next assignment, which replaces the texts it points into.
  enumeration& e = become<enumeration>(7);
  e.allowed = allowed;
  e.selected = selection;
}

void attribute::setAllowedValuesText(std::string_view allowedText) { setAllowedValues(splitAllowed(allowedText)); }

void attribute::assign(const attribute& other) {
  if (this == &other) return;
  // Copied aside first: releasing this value may release the object that
  // holds `other`.
  storage copy(other.value_);
  // Read before value_ is replaced for the same reason as the copy: `other` may no longer exist
  // afterwards.
  int code = other.type_;
  value_ = std::move(copy);
  type_ = code;
}

// Codes must match, apart from an enumeration on the left and an 8-bit text on the right. With the
// sides swapped, the comparison throws. So do wide texts of codes 9 and 12, and an empty attribute
// against a filled one; compare the codes first when they may differ.
bool attribute::operator==(const attribute& other) const {
  if (type_ != other.type_) {
    if (type_ == 7 && other.type_ == 8) {
      // The text becomes an enumeration of its own and then takes over this one's allowed texts,
      // which moves its index to the text's place there. With {"a","b"} and "b" selected,
      // comparing with "b" goes from index 0 of {"b"} to index 1 of {"a","b"} and is equal; "a"
      // gives index 0 and is not. The second comparison has code 7 on both sides, so it does not
      // come back here.
      attribute asEnumeration(7, std::get<std::string>(other.value_));
      asEnumeration.setAllowedValues(std::get<enumeration>(value_).allowed);
      return *this == asEnumeration;
    }
    NOLT_THROW(nolt::exception, "attribute::operator== compare different attr types=%d", type_);
  }
  // Attributes of the same outside code both hold std::monostate, which would compare equal below.
  // This line makes them unequal, even an attribute with itself.
  if (type_ < 0 || type_ > kMaxType) return false;
  switch (type_) {
    case 11:
      return std::get<usrObject>(value_).sameValueAs(std::get<usrObject>(other.value_));
    case 22:
      return sameObjectLists(std::get<std::vector<usrObject>>(value_), std::get<std::vector<usrObject>>(other.value_));
    case 23:
      return magma::sameIds(std::get<magma::MpvIds>(value_), std::get<magma::MpvIds>(other.value_));
    case 26:
      return magma::sameIds(std::get<magma::MpvIdsEx>(value_), std::get<magma::MpvIdsEx>(other.value_));
    case 27:
      return sameIdLists(std::get<std::vector<magma::MpvIds>>(value_),
                         std::get<std::vector<magma::MpvIds>>(other.value_));
    case 30:
      return sameIdLists(std::get<std::vector<magma::MpvIdsEx>>(value_),
                         std::get<std::vector<magma::MpvIdsEx>>(other.value_));
    default:
      // Every other code holds a type whose own equality is the rule.
      return std::visit(
          [&other](const auto& mine) -> bool {
            using T = std::decay_t<decltype(mine)>;
            // std::visit instantiates the lambda for every stored type, so the types with a case
            // above must be kept away from operator== at compile time. A type given its own case
            // has to be excluded in comparedByType too.
            if constexpr (comparedByType<T>) {
              // Equal codes mean the same stored type on both sides, so this std::get matches.
              // Doubles are compared exactly, and NaN is unequal even to itself.
              return mine == std::get<T>(other.value_);
            } else {
              return false;
            }
          },
          value_);
  }
}

// Leaves the same state as setType(0) and the default constructor, so the reads with a fallback
// answer it again.
void attribute::clear() {
  value_.emplace<std::monostate>();
  type_ = 0;
}

}  // namespace kanagom
