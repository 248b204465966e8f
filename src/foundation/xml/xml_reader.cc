// The reader: a tolerant single-pass parser of UTF-8 or wide text, and
// loading files. UTF-8 is parsed as it stands and kept by the tree's
// memory: a text or value without entities, and a name of ASCII name
// characters, stay spans of it, widened to UTF-16 when read (a conversion
// that never fails, so what fails a parse is found during the parse as
// before); element names and everything else are converted where the tree
// keeps them. The functions a parse runs are [[gnu::hot]] (see
// xml_node_data.h).
//
// Tokens are read with whitespace skipped before each. In a start tag the
// parser collects attributes (name, name=value, name="value", or a bare
// name); in content, quotes, "=", ">" and "/>" are ordinary text. A text
// followed by a child element or a clear section loses its surrounding
// whitespace; a text that runs up to an end tag keeps it. An element written
// as a start and an end tag with only whitespace (or nothing) between keeps
// that as its one text. An end tag that does not close the element being read
// is offered to the enclosing elements, so that a forgotten end tag does not
// lose the document (the load reports a missing end tag). A declaration
// ("<?name ...?>", or closed by "/>") has no end tag: it holds the rest of
// the text, a text at the text's end included. So it stands only at the
// document's level, outside every element and every other declaration:
// inside an element it would take in the element's later content, and what
// the program adds to the element later would be saved into it, to be read
// back inside the declaration. Nor does an end tag ever close one.
// Element, attribute and end-tag names must be XML names, so that whatever
// is read can be written and read again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/filedriver/whole_file.h"
#include "foundation/xml/xml_format.h"
#include "foundation/xml/xml_node.h"
#include "foundation/xml/xml_node_data.h"
#include "platform/text_codec.h"
#include "platform/unicode_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using xml_format::isWhitespace;
using xml_format::isXmlName;

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The text's units as numbers: a byte of UTF-8 from 0 to 255.
inline uint32_t unitValue(char c) { return static_cast<unsigned char>(c); }
inline uint32_t unitValue(char16_t c) { return c; }

// The position of the first `a`, `b` or `c` (ASCII characters) in `text` at
// or after `from`, or the text's size: sixteen bytes at a time while none of
// them matches.
template <typename CharT>
size_t findAny(std::basic_string_view<CharT> text, size_t from, char16_t a, char16_t b, char16_t c) {
  size_t i = from;
#if defined(__SSE2__)
  constexpr size_t kUnits = 16 / sizeof(CharT);
  auto same = [](__m128i x, __m128i y) {
    if constexpr (sizeof(CharT) == 1) return _mm_cmpeq_epi8(x, y);
    return _mm_cmpeq_epi16(x, y);
  };
  auto spread = [](char16_t unit) {
    if constexpr (sizeof(CharT) == 1) return _mm_set1_epi8(static_cast<char>(unit));
    return _mm_set1_epi16(static_cast<short>(unit));
  };
  const __m128i as = spread(a), bs = spread(b), cs = spread(c);
  for (; i + kUnits <= text.size(); i += kUnits) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const int found = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(same(units, as), same(units, bs)), same(units, cs)));
    if (found != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found))) / sizeof(CharT);
  }
#endif
  while (i < text.size() && unitValue(text[i]) != a && unitValue(text[i]) != b && unitValue(text[i]) != c) ++i;
  return i;
}

// The position of the first `a` or `b` in `text` at or after `from`, or the
// text's size.
template <typename CharT>
size_t findEither(std::basic_string_view<CharT> text, size_t from, char16_t a, char16_t b) {
  return findAny(text, from, a, b, b);
}

// Whether `text` is `ascii` (ASCII characters), the letters A to Z in any
// case.
template <typename CharT>
bool equalsAsciiIgnoringCase(std::basic_string_view<CharT> text, std::u16string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (xml_format::foldAscii(static_cast<char16_t>(unitValue(text[i]))) != xml_format::foldAscii(ascii[i])) {
      return false;
    }
  }
  return true;
}

// The position of `ascii` (ASCII characters) in `text` from `from` on, or
// npos.
template <typename CharT>
size_t findAscii(std::basic_string_view<CharT> text, size_t from, std::u16string_view ascii) {
  for (size_t i = from; (i = findEither(text, i, ascii[0], ascii[0])) < text.size(); ++i) {
    if (text.size() - i < ascii.size()) break;
    size_t k = 1;
    while (k < ascii.size() && unitValue(text[i + k]) == ascii[k]) ++k;
    if (k == ascii.size()) return i;
  }
  return std::u16string_view::npos;
}

// Whether `c` begins an XML name made of ASCII name characters: a letter,
// "_" or ":" (the rest of such a name may be any of them).
bool beginsAsciiName(char16_t c) {
  const char16_t first = xml_format::foldAscii(c);
  return first == u'_' || first == u':' || (first >= u'a' && first <= u'z');
}

int digitValue(char16_t c, int base) {
  int value = -1;
  if (c >= u'0' && c <= u'9') {
    value = c - u'0';
  } else if (base == 16 && c >= u'a' && c <= u'f') {
    value = c - u'a' + 10;
  } else if (base == 16 && c >= u'A' && c <= u'F') {
    value = c - u'A' + 10;
  }
  return value < base ? value : -1;
}

// Writes the character `value` at `out` and returns the position after it.
char16_t* putCodePoint(uint32_t value, char16_t* out) {
  if (value > kLastCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
    *out++ = kReplacementCharacter;
  } else if (value >= 0x10000) {
    value -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (value >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(value);
  }
  return out;
}

// The entity of the table that `in` starts with (in any letter case), or
// null. `in` starts with "&"; the table's names are in lower case.
const xml_format::Entity* entityAt(std::u16string_view in) {
  // Only the entities whose second character matches are compared.
  const char16_t second = in.size() > 1 ? xml_format::foldAscii(in[1]) : u'\0';
  for (const xml_format::Entity& entity : xml_format::kEntities) {
    const std::u16string_view name = entity.name;
    if (name[1] != second || in.size() < name.size()) continue;
    size_t k = 2;
    while (k < name.size() && xml_format::foldAscii(in[k]) == name[k]) ++k;
    if (k == name.size()) return &entity;
  }
  return nullptr;
}

// What a parse expects the tree of a text of `length` units to take: about
// eight bytes a character (a record, its text and arrays for an element of
// a few characters).
size_t treeSizeFor(size_t length) { return 8 * length; }

// Room for one block of the copy in decodeInto beyond what it keeps.
constexpr size_t kDecodeSlack = 8;

// Writes `in` at `out` with the five entities (in any letter case) and
// character references ("&#" decimal digits ";" or "&#x" hexadecimal digits
// ";") decoded, and returns the end of what it wrote. A reference to a
// character beyond U+10FFFF or to a surrogate gives U+FFFD; "&#0;", as the
// writer encodes the zero character, gives it. Null for any other "&" and a
// reference without digits or without its ";".
// Runs without "&" are copied in blocks of eight characters, the last one
// reaching past the end of `in`: `readable` (at least `in.size()`)
// characters may be read from its start, and `out` has room for
// `in.size() + kDecodeSlack` (decoding never lengthens the text; what is
// written past its result is left for the caller to cut off).
[[gnu::hot]] char16_t* decodeInto(std::u16string_view in, size_t readable, char16_t* out) {
  const char16_t* p = in.data();
  const char16_t* const end = p + in.size();
  // A block that starts before this stays within `readable`.
  [[maybe_unused]] const char16_t* const blocksEnd = p + (readable >= 8 ? readable - 7 : 0);
  for (;;) {
#if defined(__SSE2__)
    const __m128i ampersands = _mm_set1_epi16(static_cast<short>(u'&'));
    while (p < end && p < blocksEnd) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
      auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, ampersands)));
      const auto left = static_cast<size_t>(end - p);
      if (left < 8) found &= (1u << (2 * left)) - 1;  // only the characters of `in`
      const size_t plain = found == 0 ? std::min<size_t>(left, 8) : __builtin_ctz(found) / 2;
      p += plain;
      out += plain;
      if (found != 0) break;
    }
#endif
    while (p < end && *p != u'&') *out++ = *p++;
    if (p == end) return out;
    const std::u16string_view rest(p, static_cast<size_t>(end - p));
    if (const xml_format::Entity* entity = entityAt(rest)) {
      *out++ = entity->character;
      p += entity->name.size();
      continue;
    }
    if (rest.size() < 2 || rest[1] != u'#') return nullptr;
    size_t j = 2;
    int base = 10;
    if (j < rest.size() && (rest[j] == u'x' || rest[j] == u'X')) {
      base = 16;
      ++j;
    }
    uint32_t value = 0;
    size_t digits = 0;
    for (int d; j < rest.size() && (d = digitValue(rest[j], base)) >= 0; ++j, ++digits) {
      // Saturates beyond the last code point; such values become U+FFFD.
      value = std::min<uint32_t>(value * base + static_cast<uint32_t>(d), kLastCodePoint + 1);
    }
    if (j >= rest.size() || rest[j] != u';' || digits == 0) return nullptr;
    out = putCodePoint(value, out);
    p += j + 1;
  }
}

// Writes `in` at `out` as it stands, in blocks as decodeInto copies a text
// without "&": the same characters readable, the same room beyond its end.
[[gnu::hot]] char16_t* copyInto(std::u16string_view in, size_t readable, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i < in.size() && i + 8 <= readable; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i)));
  }
  if (i >= in.size()) return out + in.size();
#endif
  return std::copy(in.begin() + static_cast<std::ptrdiff_t>(i), in.end(), out + i);
}

// Characters that end an ordinary text: whitespace, and "<", "=", ">" and
// "/" (the last only before ">"). Among the ordinary ones, the ASCII
// characters that may continue an XML name are told apart, so that a name
// made of them alone is known to be one as soon as it is read.
enum CharClass : uint8_t { kNameCharacter = 0, kOrdinary = 1, kSpace = 2, kTextStop = 3 };
// Every byte has its entry, so that a byte of UTF-8 is classed without a
// test of its range.
constexpr auto kCharClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool name = c == ':' || c == '_' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    classes[static_cast<size_t>(c)] = name ? kNameCharacter : kOrdinary;
  }
  for (char c : {'\t', '\n', '\r', ' '}) classes[static_cast<size_t>(c)] = kSpace;
  for (char c : {'<', '=', '>', '/'}) classes[static_cast<size_t>(c)] = kTextStop;
  // A zero is never within a text (its first one ends it); one after
  // UTF-8 text stops the scans that rely on it as the text's end does.
  classes[0] = kTextStop;
  return classes;
}();

inline uint8_t classOf(uint32_t c) { return c < 128 ? kCharClasses[c] : uint8_t{kOrdinary}; }
inline uint8_t classOf(char16_t c) { return classOf(uint32_t{c}); }
inline uint8_t classOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

// For each ASCII character in lower case, the clear section types whose
// opening has it second in any case: bit i for kClearSections[i].
constexpr auto kSectionsBySecond = [] {
  static_assert(std::size(xml_format::kClearSections) <= 8);
  std::array<uint8_t, 128> types{};
  for (size_t i = 0; i < std::size(xml_format::kClearSections); ++i) {
    const char16_t second = xml_format::kClearSections[i].opening[1];
    types[second >= u'A' && second <= u'Z' ? second + (u'a' - u'A') : second] |= static_cast<uint8_t>(1u << i);
  }
  return types;
}();

enum class TokenKind {
  kEnd,
  kClearSection,
  kQuoted,
  kShortEnd,     // "/>"
  kEndTag,       // "</"
  kDeclaration,  // "<?"
  kStart,        // "<"
  kEquals,
  kClose,  // ">"
  kText,
};

struct Token {
  TokenKind kind;
  size_t start;
  size_t end;
  const xml_format::ClearSectionType* section = nullptr;

  template <typename CharT>
  std::basic_string_view<CharT> in(std::basic_string_view<CharT> text) const {
    return text.substr(start, end - start);
  }
};

// Reads UTF-16 text (CharT char16_t) or UTF-8 (char): every character that
// ends a token is ASCII, and no byte of a UTF-8 character beyond ASCII is.
template <typename CharT>
class Tokenizer {
 public:
  explicit Tokenizer(std::basic_string_view<CharT> text) : text_(text) {}

  size_t position() const { return pos_; }
  void moveTo(size_t position) { pos_ = position; }

  // The next token of an element's content, where quotes, "=", ">" and "/>"
  // are ordinary text: all that runs up to the next "<" is one text token.
  [[gnu::hot]] Token nextInContent() {
    while (pos_ < text_.size() && isWhitespace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] == u'<') return next();
    const size_t start = pos_;
    pos_ = findEither(text_, pos_, u'<', u'<');
    return {TokenKind::kText, start, pos_};
  }

  [[gnu::hot]] Token next() {
    while (pos_ < text_.size() && isWhitespace(text_[pos_])) ++pos_;
    const size_t start = pos_;
    if (pos_ >= text_.size()) return {TokenKind::kEnd, start, start};
    const auto c = static_cast<char16_t>(unitValue(text_[pos_]));
    const auto following = static_cast<char16_t>(pos_ + 1 < text_.size() ? unitValue(text_[pos_ + 1]) : 0);
    // Every clear section opens with "<" and then "!" or a letter; only the
    // types whose second character that is are compared, in their order.
    if (c == u'<' && following != u'/' && following != u'?') {
      const char16_t second = xml_format::foldAscii(following);
      for (unsigned types = second < 128 ? kSectionsBySecond[second] : 0; types != 0; types &= types - 1) {
        const xml_format::ClearSectionType& type = xml_format::kClearSections[__builtin_ctz(types)];
        if (equalsAsciiIgnoringCase(text_.substr(pos_, type.opening.size()), type.opening)) {
          pos_ += type.opening.size();
          return {TokenKind::kClearSection, start, pos_, &type};
        }
      }
    }
    switch (c) {
      case u'"':
      case u'\'': {
        const size_t close = findEither(text_, pos_ + 1, c, u'<');
        if (close < text_.size() && text_[close] == c) {
          pos_ = close + 1;
          return {TokenKind::kQuoted, start, pos_};
        }
        // An unclosed quote is the first character of an ordinary text.
        return scanText(start, pos_ + 1);
      }
      case u'/':
        if (following == u'>') return fixed(TokenKind::kShortEnd, 2);
        break;
      case u'<':
        if (following == u'/') return fixed(TokenKind::kEndTag, 2);
        if (following == u'?') return fixed(TokenKind::kDeclaration, 2);
        return fixed(TokenKind::kStart, 1);
      case u'=':
        return fixed(TokenKind::kEquals, 1);
      case u'>':
        return fixed(TokenKind::kClose, 1);
      default:
        break;
    }
    return scanText(start, pos_);
  }

  // The next token when next() would read it as a text of ASCII name
  // characters after a letter, "_" or ":" (so an XML name), read as next()
  // reads it; false, having read nothing, for any other.
  [[gnu::hot]] bool nextAsciiName(Token& token) {
    const size_t start = pos_;
    if (start >= text_.size() || !beginsAsciiName(text_[start])) return false;
    size_t i = start + 1;
    while (i < text_.size() && classOf(text_[i]) == kNameCharacter) ++i;
    pos_ = i;
    if (i < text_.size()) {
      const char16_t c = static_cast<char16_t>(unitValue(text_[i]));
      const uint8_t kind = classOf(c);
      // Characters that scanText reads on over.
      if (kind == kOrdinary || (c == u'/' && (i + 1 >= text_.size() || text_[i + 1] != u'>'))) {
        pos_ = start;
        return false;
      }
      if (kind == kSpace) pos_ = i + 1;  // consumed, as scanText does
    }
    token = {TokenKind::kText, start, i};
    return true;
  }

 private:
  Token fixed(TokenKind kind, size_t length) {
    const size_t start = pos_;
    pos_ += length;
    return {kind, start, pos_};
  }

  // Ordinary text from `from` up to whitespace (consumed), "<", "=", ">",
  // "/>" or the end of the text.
  [[gnu::hot]] Token scanText(size_t start, size_t from) {
    size_t i = from;
    for (; i < text_.size(); ++i) {
      const uint32_t c = unitValue(text_[i]);
      const uint8_t kind = classOf(c);
      if (kind <= kOrdinary) continue;
      if (kind == kSpace) {
        pos_ = i + 1;
        return {TokenKind::kText, start, i};
      }
      if (c != u'/' || (i + 1 < text_.size() && text_[i + 1] == u'>')) break;
    }
    pos_ = i;
    return {TokenKind::kText, start, i};
  }

  std::basic_string_view<CharT> text_;
  size_t pos_ = 0;
};

// Writes `in` at `out` as UTF-16 and returns the end of what it wrote, at
// most `in.size()` units. A UTF-8 span must begin and end at ASCII characters
// (or the text's ends), so that it converts as it does within the whole text.
char16_t* widenInto(std::u16string_view in, char16_t* out) { return std::copy(in.begin(), in.end(), out); }
[[gnu::hot]] char16_t* widenInto(std::string_view in, char16_t* out) {
  // ASCII, the usual, is widened here, sixteen bytes at a time; the
  // converter takes over at the first other byte (which an ASCII byte
  // precedes, so that it converts as it does within the whole text).
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= in.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
  }
  // Most names and values are shorter than sixteen bytes: eight at a time,
  // and the last fewer than eight as the last eight of the span, overlapping
  // the units written before (rewritten with the same ones).
  if (i + 8 <= in.size()) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.data() + i));
    if ((_mm_movemask_epi8(bytes) & 0xFF) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
      i += 8;
      if (i < in.size() && in.size() - i < 8) {
        const size_t last = in.size() - 8;
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.data() + last));
        if ((_mm_movemask_epi8(tail) & 0xFF) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), _mm_unpacklo_epi8(tail, _mm_setzero_si128()));
          return out + in.size();
        }
      }
    }
  }
#endif
  for (; i < in.size() && unitValue(in[i]) < 0x80; ++i) out[i] = static_cast<char16_t>(in[i]);
  if (i == in.size()) return out + i;
  return out + i + platform::utf8ToUtf16BeforeZero(in.substr(i), out + i);
}

// The element names of one parse, each kept once in the document's memory
// as UTF-16: a document repeats a few names many times over. A name is
// known again by the units it was first read from, which stay in the text
// for as long as the parse.
template <typename CharT>
class NameTable {
 public:
  // Room for the names of a usual document (the settings have forty)
  // before the first growth.
  NameTable() : slots_(128) {}

  // The kept copy of `name`, a span of the text being parsed, made on its
  // first use. Spans of other units that convert to the same name (a
  // broken character of UTF-8 and another) are kept apart, each equal to it.
  [[gnu::hot]] std::u16string_view intern(XmlDocumentMemory& memory, std::basic_string_view<CharT> name) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    const auto hash = static_cast<uint32_t>(hashOf(name));
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.kept == nullptr) {
        auto* copy = static_cast<char16_t*>(memory.allocateBytes(name.size() * sizeof(char16_t), alignof(char16_t)));
        slot = {copy, static_cast<uint32_t>(widenInto(name, copy) - copy), hash, name.data(),
                static_cast<uint32_t>(name.size())};
        ++count_;
        return slot.view();
      }
      if (slot.hash == hash && slot.readSize == name.size() &&
          std::memcmp(slot.readFrom, name.data(), name.size() * sizeof(CharT)) == 0) {
        return slot.view();
      }
    }
  }

 private:
  // A name kept, the units it was read from and their hash.
  struct Slot {
    const char16_t* kept;  // null: an empty slot
    uint32_t size;
    uint32_t hash;
    const CharT* readFrom;
    uint32_t readSize;

    std::u16string_view view() const { return {kept, size}; }
  };

  // The hash of the name's first and last eight bytes (or all of a shorter
  // one) and its length: names seldom share all three.
  static uint64_t hashOf(std::basic_string_view<CharT> name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const size_t size = name.size() * sizeof(CharT);
    uint64_t first = 0, last = 0;
    if (size >= 8) {
      std::memcpy(&first, bytes, 8);
      std::memcpy(&last, bytes + size - 8, 8);
    } else {
      for (size_t i = 0; i < size; ++i) first = first << 8 | bytes[i];
    }
    uint64_t hash = (first * 0x9E3779B97F4A7C15u) ^ (last * 0xC2B2AE3D27D4EB4Fu) ^ size;
    hash *= 0xFF51AFD7ED558CCDu;
    return hash ^ (hash >> 32);
  }

  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.kept == nullptr) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].kept != nullptr) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;  // open addressing
  size_t count_ = 0;
};

}  // namespace

char16_t* widenUtf8Into(std::string_view in, char16_t* out) { return widenInto(in, out); }

// One parse: the text, the elements open at the moment (innermost last) and
// the failure found so far. The text is UTF-16 (CharT char16_t), or UTF-8
// (char) read as it stands, each span converted where the tree keeps it.
template <typename CharT>
class XmlParser {
 public:
  using View = std::basic_string_view<CharT>;

  // `memory` is new, for this parse; when CharT is char, `text` is a span
  // of the memory's source that a zero byte follows (the first zero of the
  // source, or the one after its end).
  XmlParser(View text, XmlDocumentMemory& memory) : text_(text), tokens_(text), memory_(memory) {}

  [[gnu::hot]] XmlParseResult run();

 private:
  enum class Mode { kStartTag, kContent };
  enum class Attribute { kNone, kName, kNameAndEquals };
  enum class Step { kGoOn, kStop };

  struct Frame {
    XmlNodeData* node;
    Mode mode;
    // The units the element's name was read from in its start tag; empty
    // for the top.
    View name = {};
    Attribute attribute = Attribute::kNone;
    size_t nameStart = 0, nameEnd = 0;  // the pending attribute name
    bool hasPendingText = false;
    size_t pendingTextStart = 0;
    bool hasContentStart = false;
    size_t contentStart = 0;
  };

  [[gnu::hot]] Step readPlainAttributes();
  [[gnu::hot]] Step storePlainAttributes(bool allPlain);
  [[gnu::hot]] Step startTagStep(Frame& frame, const Token& token);
  [[gnu::hot]] Step contentStep(Frame& frame, const Token& token);
  // Writes `span` of the text at `out` as UTF-16 (decoded as decodeInto
  // does when `decode`) and returns the end of what it wrote, or null where
  // decoding fails. `out` has room for `span.size() + kDecodeSlack` units.
  [[gnu::hot]] char16_t* store(View span, bool decode, char16_t* out);
  // Appends `span` to `out` as store writes it; false where it fails.
  template <typename String>
  bool appendStored(View span, bool decode, String& out) {
    const size_t start = out.size();
    out.resize(start + span.size() + kDecodeSlack);
    const char16_t* end = store(span, decode, out.data() + start);
    if (end == nullptr) return false;
    out.resize(static_cast<size_t>(end - out.data()));
    return true;
  }
  // `span` as UTF-16, valid until the next call.
  std::u16string_view widened(View span) {
    widened_.resize(span.size());
    const char16_t* end = widenInto(span, widened_.data());
    return std::u16string_view(widened_.data(), static_cast<size_t>(end - widened_.data()));
  }
  // Whether `written`, a span of the text, is `name` (letters A to Z in any
  // case).
  bool namesMatch(View written, std::u16string_view name) {
    if constexpr (sizeof(CharT) == 1) {
      // While the bytes are ASCII they are the name's characters one for one.
      if (written.size() == name.size()) {
        size_t i = 0;
        while (i < name.size() && unitValue(written[i]) < 128 &&
               xml_format::foldAscii(static_cast<char16_t>(written[i])) == xml_format::foldAscii(name[i])) {
          ++i;
        }
        if (i == name.size()) return true;
        if (unitValue(written[i]) < 128) return false;
      }
      return xml_format::equalsIgnoringCase(widened(written), name);
    } else {
      return xml_format::equalsIgnoringCase(written, name);
    }
  }
  [[gnu::hot]] Step storePendingText(Frame& frame, size_t end, bool keepWhitespace);
  Step readClearSection(Frame& frame, const xml_format::ClearSectionType& type);
  [[gnu::hot]] Step endTag(Frame& frame, const Token& tagStart);
  [[gnu::hot]] Step closeElement(Frame& frame, const Token& tagStart);
  [[gnu::hot]] Step completeElement();
  Step fail(XmlLoadFailure failure) {
    // An element left open is reported where the first one was noticed.
    if (failure != XmlLoadFailure::kMissingEndTag || failure_ != XmlLoadFailure::kMissingEndTag) {
      failureAt_ = tokens_.position();
    }
    failure_ = failure;
    return Step::kStop;
  }
  // The line of `position` in the text, from 1.
  int lineAt(size_t position) const {
    const View before = text_.substr(0, std::min(position, text_.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), CharT{'\n'}));
  }
  // Gathers an attribute of the start tag being read: its name, then its
  // value (appendValue) when it has one. False when the name is not an XML
  // name.
  bool addAttributeName(View name) {
    const auto start = static_cast<uint32_t>(attributeText_.size());
    appendStored(name, false, attributeText_);
    const auto size = static_cast<uint32_t>(attributeText_.size() - start);
    attributes_.push_back(XmlAttribute{start, size, 0, XmlAttribute::kNoValue});
    return isXmlName(std::u16string_view(attributeText_).substr(start));
  }
  bool appendValue(View value) {
    XmlAttribute& attribute = attributes_.back();
    attribute.valueStart = static_cast<uint32_t>(attributeText_.size());
    if (!appendStored(value, true, attributeText_)) return false;
    attribute.valueSize = static_cast<uint32_t>(attributeText_.size() - attribute.valueStart);
    return true;
  }
  // Hands the attributes gathered for a start tag to its element, whose list
  // and text are then allocated once each.
  void moveAttributes(XmlNodeData& node) {
    if (attributes_.empty()) return;
    XmlNodeExtras& extras = node.extrasMade();
    const uint32_t offset = extras.attributeText.size();
    char16_t* const text = extras.attributeText.grow(node.memory, attributeText_.size());
    std::copy(attributeText_.begin(), attributeText_.end(), text);
    extras.attributes.reserve(node.memory, extras.attributes.size() + attributes_.size());
    for (XmlAttribute attribute : attributes_) {
      attribute.nameStart += offset;
      attribute.valueStart += offset;
      extras.attributes.push_back(node.memory, attribute);
    }
    attributes_.clear();
    attributeText_.clear();
  }

  // How many characters of the text stand from the start of `span` on.
  size_t readableFrom(View span) const {
    return static_cast<size_t>(text_.data() + text_.size() - span.data());
  }
  bool isTop(const Frame& frame) const { return &frame == &frames_.front(); }
  bool pendingEndTagMatches(const XmlNodeData& node) {
    return !node.name.empty() && !node.declaration && namesMatch(pendingEndTag_, node.name);
  }

  // Whether a span of the text can stand in the tree for what it reads as:
  // the text is the memory's source, and its offsets fit an attribute's.
  bool keepsSpans() const {
    return sizeof(CharT) == 1 && memory_.source().size() <= XmlAttribute::kInSource - 1;
  }
  // The attribute start of `span`, a span of the memory's source.
  uint32_t sourceStart(View span) const {
    return static_cast<uint32_t>(span.data() - sourceData()) | XmlAttribute::kInSource;
  }
  const CharT* sourceData() const { return reinterpret_cast<const CharT*>(memory_.source().data()); }
  // Appends `span` (decoded when `decode`) to `text`, and gives where it
  // starts there and its length; false where decoding fails.
  bool appendToText(XmlArray<char16_t>& text, View span, bool decode, uint32_t& start, uint32_t& size) {
    start = text.size();
    char16_t* out = text.grow(memory_, span.size() + kDecodeSlack);
    char16_t* end = store(span, decode, out);
    if (end == nullptr) return false;
    size = static_cast<uint32_t>(end - out);
    text.shrink(start + size);
    return true;
  }
  // Appends `span` as a text of `node`: a span of the source when it has
  // nothing to decode, else widened (decoded when `decode`); false where
  // decoding fails.
  [[gnu::hot]] bool appendTextSpan(XmlNodeData& node, View span, bool decode) {
    if constexpr (sizeof(CharT) == 1) {
      if (keepsSpans() && (!decode || std::memchr(span.data(), '&', span.size()) == nullptr)) {
        appendTextItem(node, XmlText{nullptr, span.data(), static_cast<uint32_t>(span.size())});
        return true;
      }
    }
    std::pmr::u16string* wide = newWideText(memory_, {});
    appendTextItem(node, XmlText{wide});
    return appendStored(span, decode, *wide);
  }

  View text_;
  Tokenizer<CharT> tokens_;
  XmlDocumentMemory& memory_;
  std::vector<Frame> frames_;
  XmlLoadFailure failure_ = XmlLoadFailure::kNone;
  // Where the parser stood when it met `failure_`.
  size_t failureAt_ = 0;
  // An end tag that did not close the element that read it, offered to the
  // enclosing elements; empty when none.
  View pendingEndTag_;
  // Where entities of a value that no attribute keeps are decoded.
  std::u16string scratch_;
  // Where spans of UTF-8 are converted before they are decoded or compared.
  std::u16string widened_;
  // The attributes of the start tag being read, their names and values in
  // `attributeText_`.
  std::vector<XmlAttribute> attributes_;
  std::u16string attributeText_;
  // The spans of the attributes readPlainAttributes finds in one tag.
  // Their starts are positions in the text, as a tree's entries in the
  // form of spans of the source, less the text's offset there; kMarked in
  // a name's start: a name to be checked as an XML name, in a value's: a
  // value with an "&" to decode.
  static constexpr uint32_t kMarked = 0x80000000u;
  std::vector<XmlAttribute> plainAttributes_;
  NameTable<CharT> names_;
};

template <typename CharT>
char16_t* XmlParser<CharT>::store(View span, bool decode, char16_t* out) {
  if constexpr (sizeof(CharT) == 1) {
    // Converted straight where it goes, or (with an entity to decode) first
    // where it is decoded from.
    if (!decode || std::memchr(span.data(), '&', span.size()) == nullptr) return widenInto(span, out);
    widened_.resize(span.size() + kDecodeSlack);
    const auto size = static_cast<size_t>(widenInto(span, widened_.data()) - widened_.data());
    return decodeInto(std::u16string_view(widened_.data(), size), widened_.size(), out);
  } else {
    return decode ? decodeInto(span, readableFrom(span), out) : copyInto(span, readableFrom(span), out);
  }
}

template <typename CharT>
XmlParseResult XmlParser<CharT>::run() {
  // The parse's own working storage is made first, beside the text's, so
  // that the part of the block that the tree leaves unwritten does not push
  // it onto pages of its own: every new page costs a fault.
  frames_.reserve(16);
  plainAttributes_.reserve(8);
  XmlDocumentMemory& memory = memory_;
  XmlNode top(newRecord(memory, u"", false));
  frames_.push_back(Frame{top.data_, Mode::kContent});
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    const Token token = frame.mode == Mode::kStartTag ? tokens_.next() : tokens_.nextInContent();
    const Step step =
        frame.mode == Mode::kStartTag ? startTagStep(frame, token) : contentStep(frame, token);
    if (step == Step::kStop) break;
  }

  memory.endParsing();
  XmlParseResult result;
  result.failure = failure_;
  if (failure_ != XmlLoadFailure::kNone) result.line = lineAt(failureAt_);
  if (failure_ != XmlLoadFailure::kNone && failure_ != XmlLoadFailure::kMissingEndTag) return result;
  const XmlNodeData& content = *top.data_;
  if (content.children.size() == 1 && content.texts.empty() && content.extras == nullptr) {
    result.tree = top.childAt(0);  // the nameless top goes with `top`
  } else {
    result.tree = top;
  }
  return result;
}

// Reads the attributes of the start tag just opened, straight from the text,
// for as long as they have the common form name="value" (or 'value'): the
// form whose tokens are a text, "=" and a quoted text, and then the tag's
// usual end, ">" or "/>". The tokens take over from the first attribute of
// any other form, or any other end. The attributes are found first, so that
// the element's list and text are allocated once.
template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::readPlainAttributes() {
  const size_t n = text_.size();
  const CharT* const t = text_.data();
  // Whether `i` is within the text. UTF-8 text is followed by a zero byte
  // (see the constructor), which no loop here reads on over and no test
  // takes for what it looks for, so that its bytes are read without a test
  // of the text's end.
  auto within = [n](size_t i) {
    if constexpr (sizeof(CharT) == 1) return true;
    return i < n;
  };
  auto skipWhitespace = [t, within](size_t i) {
    while (within(i) && isWhitespace(t[i])) ++i;
    return i;
  };
  // The spans' positions are kept in 31 bits: a longer text is read by
  // the tokens alone.
  if (n >= kMarked) return Step::kGoOn;
  size_t read = tokens_.position();
  // The marks of every attribute found: none when each has a name known to
  // be an XML name and a value without entities, so that all can stay
  // spans of the source.
  uint32_t marks = 0;
  plainAttributes_.clear();
  for (;;) {
    const size_t nameStart = skipWhitespace(read);
    size_t i = nameStart;
    if (within(i) && (t[i] == u'"' || t[i] == u'\'')) break;
    uint8_t nameClasses = kNameCharacter;
    for (uint8_t kind; within(i) && (kind = classOf(t[i])) <= kOrdinary; ++i) nameClasses |= kind;
    const size_t nameEnd = i;
    // Whitespace around "=" is rare: skipped only where it stands.
    if (within(i) && t[i] != u'=') i = skipWhitespace(i);
    if (nameEnd == nameStart || !within(i) || t[i] != u'=') break;
    ++i;
    if (within(i) && isWhitespace(t[i])) i = skipWhitespace(i);
    if (!within(i) || (t[i] != u'"' && t[i] != u'\'')) break;
    // Whether the value has an "&" is noted on the way, so that a value
    // without one is copied as it stands.
    // With its quote a constant, the search does not spread the quote
    // over sixteen bytes again for each value.
    size_t close = t[i] == u'"' ? findAny(text_, i + 1, u'"', u'<', u'&') : findAny(text_, i + 1, u'\'', u'<', u'&');
    const bool entities = close < n && t[close] == u'&';
    if (entities) close = findEither(text_, close + 1, t[i], u'<');
    if (close >= n || t[close] != t[i]) break;
    const uint32_t nameMark = nameClasses == kNameCharacter && beginsAsciiName(t[nameStart]) ? 0 : kMarked;
    const uint32_t valueMark = entities ? kMarked : 0;
    marks |= nameMark | valueMark;
    plainAttributes_.push_back({static_cast<uint32_t>(nameStart) | nameMark, static_cast<uint32_t>(nameEnd - nameStart),
                                static_cast<uint32_t>(i + 1) | valueMark, static_cast<uint32_t>(close - i - 1)});
    read = close + 1;
  }
  tokens_.moveTo(read);
  if (!plainAttributes_.empty() && storePlainAttributes(marks == 0) == Step::kStop) return Step::kStop;
  // The usual end of the tag, ">" or "/>", is taken here as well (a
  // declaration's is left to the tokens).
  Frame& frame = frames_.back();
  const size_t end = skipWhitespace(read);
  if (frame.node->declaration || end >= n) return Step::kGoOn;
  if (text_[end] == u'>') {
    tokens_.moveTo(end + 1);
    frame.hasContentStart = true;
    frame.contentStart = end + 1;
    frame.mode = Mode::kContent;
  } else if (text_[end] == u'/' && end + 1 < n && text_[end + 1] == u'>') {
    tokens_.moveTo(end + 2);
    return completeElement();
  }
  return Step::kGoOn;
}

// Stores the attributes readPlainAttributes found in the element being
// read; `allPlain` when each has a name known to be an XML name and a value
// without entities.
template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::storePlainAttributes(bool allPlain) {
  XmlNodeData& node = *frames_.back().node;
  XmlNodeExtras& extras = node.extrasMade();
  const bool spans = keepsSpans();
  if (spans && allPlain) {
    // The usual tag: every name and value a span of the source, written
    // without a test for each.
    XmlAttribute* out = extras.attributes.grow(node.memory, plainAttributes_.size());
    const auto offset = static_cast<uint32_t>(text_.data() - sourceData()) | XmlAttribute::kInSource;
    for (const XmlAttribute& plain : plainAttributes_) {
      *out++ = {plain.nameStart + offset, plain.nameSize, plain.valueStart + offset, plain.valueSize};
    }
    return Step::kGoOn;
  }
  extras.attributes.reserve(node.memory, extras.attributes.size() + plainAttributes_.size());
  // Names known to be XML names and values without entities stay spans of
  // the source where the parse keeps it; the rest are widened (and decoded)
  // into the element's text, where a name is then checked. Without spans
  // the text takes all, at most the characters of the names and values
  // (values only shrink when decoded) and the decoding's slack: it is made
  // once.
  XmlArray<char16_t>& text = extras.attributeText;
  if (!spans) {
    size_t length = 0;
    for (const XmlAttribute& plain : plainAttributes_) length += plain.nameSize + plain.valueSize;
    text.reserve(node.memory, text.size() + length + kDecodeSlack);
  }
  for (const XmlAttribute& plain : plainAttributes_) {
    XmlAttribute& attribute = extras.attributes.emplace_back(node.memory);
    const View name = text_.substr(plain.nameStart & ~kMarked, plain.nameSize);
    const View value = text_.substr(plain.valueStart & ~kMarked, plain.valueSize);
    const bool checkedName = (plain.nameStart & kMarked) == 0;
    const bool entities = (plain.valueStart & kMarked) != 0;
    if (spans && checkedName) {
      attribute.nameStart = sourceStart(name);
      attribute.nameSize = static_cast<uint32_t>(name.size());
    } else {
      appendToText(text, name, false, attribute.nameStart, attribute.nameSize);
      const std::u16string_view widenedName(text.begin() + attribute.nameStart, attribute.nameSize);
      if (!checkedName && !isXmlName(widenedName)) return fail(XmlLoadFailure::kBadName);
    }
    if (spans && !entities) {
      attribute.valueStart = sourceStart(value);
      attribute.valueSize = static_cast<uint32_t>(value.size());
    } else if (!appendToText(text, value, entities, attribute.valueStart, attribute.valueSize)) {
      return fail(XmlLoadFailure::kBadEntity);
    }
  }
  return Step::kGoOn;
}

template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::startTagStep(Frame& frame, const Token& given) {
  XmlNodeData& node = *frame.node;
  // A declaration has no end: "/>" ends its tag as "?>" does, so that what
  // follows is read into it, as it is written back.
  Token token = given;
  if (node.declaration && token.kind == TokenKind::kShortEnd) token.kind = TokenKind::kClose;
  // In a declaration a final "?" belongs to the closing "?>".
  auto trimmed = [&node, this](const Token& t) {
    View value = t.in(text_);
    if (node.declaration && !value.empty() && value.back() == u'?') value.remove_suffix(1);
    return value;
  };
  switch (frame.attribute) {
    case Attribute::kNone:
      if (token.kind == TokenKind::kText) {
        frame.attribute = Attribute::kName;
        frame.nameStart = token.start;
        frame.nameEnd = token.end;
        return Step::kGoOn;
      }
      if (token.kind == TokenKind::kClose) {
        moveAttributes(node);
        frame.hasContentStart = true;
        frame.contentStart = tokens_.position();
        frame.mode = Mode::kContent;
        return Step::kGoOn;
      }
      if (token.kind == TokenKind::kShortEnd) {
        moveAttributes(node);
        return completeElement();
      }
      break;
    case Attribute::kName: {
      const Token name{TokenKind::kText, frame.nameStart, frame.nameEnd};
      if (token.kind == TokenKind::kText) {
        if (!addAttributeName(name.in(text_))) return fail(XmlLoadFailure::kBadName);
        frame.nameStart = token.start;
        frame.nameEnd = token.end;
        return Step::kGoOn;
      }
      if (token.kind == TokenKind::kClose || token.kind == TokenKind::kShortEnd) {
        const View bare = trimmed(name);
        if (!bare.empty() && !addAttributeName(bare)) return fail(XmlLoadFailure::kBadName);
        moveAttributes(node);
        frame.attribute = Attribute::kNone;
        if (token.kind == TokenKind::kShortEnd) return completeElement();
        frame.mode = Mode::kContent;
        return Step::kGoOn;
      }
      if (token.kind == TokenKind::kEquals) {
        frame.attribute = Attribute::kNameAndEquals;
        return Step::kGoOn;
      }
      break;
    }
    case Attribute::kNameAndEquals:
      if (token.kind == TokenKind::kText || token.kind == TokenKind::kQuoted) {
        View value = trimmed(token);
        if (token.kind == TokenKind::kQuoted) value = value.substr(1, value.size() - 2);
        const View name = text_.substr(frame.nameStart, frame.nameEnd - frame.nameStart);
        if (name.empty()) {
          scratch_.clear();
          if (!appendStored(value, true, scratch_)) return fail(XmlLoadFailure::kBadEntity);
        } else {
          if (!addAttributeName(name)) return fail(XmlLoadFailure::kBadName);
          if (!appendValue(value)) return fail(XmlLoadFailure::kBadEntity);
        }
        frame.attribute = Attribute::kNone;
        return Step::kGoOn;
      }
      break;
  }
  return fail(XmlLoadFailure::kUnexpectedToken);
}

template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::contentStep(Frame& frame, const Token& token) {
  switch (token.kind) {
    case TokenKind::kText:
    // Not met in content, where Tokenizer::nextInContent reads these as
    // part of a text.
    case TokenKind::kQuoted:
    case TokenKind::kClose:
    case TokenKind::kEquals:
    case TokenKind::kShortEnd:
      if (!frame.hasPendingText) {
        frame.hasPendingText = true;
        frame.pendingTextStart = token.start;
      }
      return Step::kGoOn;
    case TokenKind::kStart:
    case TokenKind::kDeclaration: {
      if (storePendingText(frame, token.start, false) == Step::kStop) return Step::kStop;
      Token name;
      const bool checkedName = tokens_.nextAsciiName(name);
      if (!checkedName && (name = tokens_.next()).kind != TokenKind::kText) {
        return fail(XmlLoadFailure::kMissingTagName);
      }
      const bool declaration = token.kind == TokenKind::kDeclaration;
      if (declaration && !isTop(frame)) return fail(XmlLoadFailure::kNestedDeclaration);
      View tagName = name.in(text_);
      // "<?name?>": the "?" belongs to the closing "?>".
      if (declaration && tagName.size() > 1 && tagName.back() == u'?') tagName.remove_suffix(1);
      const std::u16string_view kept = names_.intern(frame.node->memory, tagName);
      if (!checkedName && !isXmlName(kept)) return fail(XmlLoadFailure::kBadName);
      XmlNodeData* child = appendChildRecordNamed(*frame.node, kept, declaration);
      // Filled in place: `frame` is not used after this.
      Frame& opened = frames_.emplace_back();
      opened.node = child;
      opened.mode = Mode::kStartTag;
      opened.name = tagName;
      return readPlainAttributes();
    }
    case TokenKind::kEndTag:
      return endTag(frame, token);
    case TokenKind::kClearSection:
      if (storePendingText(frame, token.start, false) == Step::kStop) return Step::kStop;
      return readClearSection(frame, *token.section);
    case TokenKind::kEnd:
      if (isTop(frame)) return Step::kStop;
      if (frame.node->declaration) {
        // Its content runs to the end of the text, a text there included:
        // it is written back without an end tag, and must read the same.
        if (storePendingText(frame, text_.size(), false) == Step::kStop) return Step::kStop;
        return completeElement();
      }
      return fail(XmlLoadFailure::kMissingEndTag);
  }
  return Step::kGoOn;
}

// Stores the pending text, which runs up to `end`: with its trailing
// whitespace removed, or (`keepWhitespace`) with its start moved back over
// the whitespace before it.
template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::storePendingText(Frame& frame, size_t end, bool keepWhitespace) {
  if (!frame.hasPendingText) return Step::kGoOn;
  frame.hasPendingText = false;
  size_t start = frame.pendingTextStart;
  if (keepWhitespace) {
    while (start > 0 && isWhitespace(text_[start - 1])) --start;
  } else {
    while (end > start && isWhitespace(text_[end - 1])) --end;
  }
  if (!appendTextSpan(*frame.node, text_.substr(start, end - start), true)) return fail(XmlLoadFailure::kBadEntity);
  return Step::kGoOn;
}

template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::readClearSection(Frame& frame,
                                                                   const xml_format::ClearSectionType& type) {
  const size_t start = tokens_.position();
  size_t end = std::u16string_view::npos;
  if (type.nested) {
    int depth = 0;
    for (size_t i = start; i < text_.size(); ++i) {
      if (text_[i] == u'<') {
        ++depth;
      } else if (text_[i] == u'>' && depth-- == 0) {
        end = i;
        break;
      }
    }
  } else {
    end = findAscii(text_, start, type.closing);
  }
  if (end == std::u16string_view::npos) return fail(XmlLoadFailure::kUnterminatedSection);
  XmlNode(frame.node).addClear(widened(text_.substr(start, end - start)), type);
  tokens_.moveTo(end + type.closing.size());
  return Step::kGoOn;
}

template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::endTag(Frame& frame, const Token& tagStart) {
  // A declaration's parent is the nameless top: the tag closes nothing open.
  if (frame.node->declaration) return fail(XmlLoadFailure::kUnmatchedEndTag);
  if (storePendingText(frame, tagStart.start, true) == Step::kStop) return Step::kStop;
  // The usual end tag, the element's own name (as its start tag has it, or
  // in any letter case) and ">" straight after "</", closes it at once; the
  // tokens read any other.
  const size_t written = tokens_.position() + frame.name.size();
  if (!frame.name.empty() && written < text_.size() && text_[written] == u'>' &&
      std::memcmp(text_.data() + tokens_.position(), frame.name.data(), frame.name.size() * sizeof(CharT)) == 0) {
    tokens_.moveTo(written + 1);
    return closeElement(frame, tagStart);
  }
  const std::u16string_view own = frame.node->name;
  const size_t close = tokens_.position() + own.size();
  if (!own.empty() && close < text_.size() && text_[close] == u'>' &&
      namesMatch(text_.substr(tokens_.position(), own.size()), own)) {
    tokens_.moveTo(close + 1);
    return closeElement(frame, tagStart);
  }
  const Token name = tokens_.next();
  if (name.kind != TokenKind::kText || tokens_.next().kind != TokenKind::kClose) {
    return fail(XmlLoadFailure::kBadEndTag);
  }
  if (!isXmlName(widened(name.in(text_)))) return fail(XmlLoadFailure::kBadName);
  pendingEndTag_ = name.in(text_);
  if (!pendingEndTagMatches(*frame.node)) {
    // Left for an enclosing element; the document stays loadable, but this
    // element was never closed.
    if (failure_ == XmlLoadFailure::kNone) {
      failure_ = XmlLoadFailure::kMissingEndTag;
      failureAt_ = tagStart.start;
    }
    if (isTop(frame)) return Step::kStop;
    return completeElement();
  }
  pendingEndTag_ = {};
  return closeElement(frame, tagStart);
}

// Ends the element of `frame` at its own end tag, which starts at `tagStart`.
template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::closeElement(Frame& frame, const Token& tagStart) {
  if (frame.hasContentStart) {
    const View content = text_.substr(frame.contentStart, tagStart.start - frame.contentStart);
    if (std::all_of(content.begin(), content.end(), [](CharT c) { return isWhitespace(c); })) {
      appendTextSpan(*frame.node, content, false);
    }
  }
  return completeElement();
}

// Ends the innermost element; an end tag it left pending closes the
// enclosing element of that name, every element in between staying open.
template <typename CharT>
typename XmlParser<CharT>::Step XmlParser<CharT>::completeElement() {
  frames_.pop_back();
  while (!pendingEndTag_.empty()) {
    Frame& enclosing = frames_.back();
    if (isTop(enclosing)) return fail(XmlLoadFailure::kUnmatchedEndTag);
    if (pendingEndTagMatches(*enclosing.node)) pendingEndTag_ = {};
    frames_.pop_back();
  }
  return Step::kGoOn;
}

XmlParseResult XmlNode::parseText(std::u16string_view text) {
  // The text ends at its first zero character, as the files' readers expect.
  // A whole document is searched, thirty-two characters at a time while
  // none is zero.
  size_t plain = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto zeroIn = [&text, zero](size_t at) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), zero);
  };
  for (; plain + 32 <= text.size(); plain += 32) {
    const __m128i found = _mm_or_si128(_mm_or_si128(zeroIn(plain), zeroIn(plain + 8)),
                                       _mm_or_si128(zeroIn(plain + 16), zeroIn(plain + 24)));
    if (_mm_movemask_epi8(found) != 0) break;
  }
#endif
  text = text.substr(0, findEither(text, plain, u'\0', u'\0'));
  return XmlParser<char16_t>(text, *XmlDocumentMemory::createForParse(treeSizeFor(text.size()))).run();
}

namespace {

// Parses `bytes`, UTF-8, from `start` on (past a byte-order mark) up to
// `end`, the position of their first zero byte or their size (the text ends
// at its first zero byte, the one that gives the zero character); the
// tree's memory keeps them.
[[gnu::hot]] XmlParseResult parseKeptUtf8(std::string&& bytes, size_t start, size_t end) {
  XmlDocumentMemory& memory = *XmlDocumentMemory::createForParse(treeSizeFor(bytes.size() - start));
  const std::string_view text = memory.keepSource(std::move(bytes)).substr(start, end - start);
  return XmlParser<char>(text, memory).run();
}

// The position of the first zero byte in `bytes`, or their size.
size_t zeroIn(std::string_view bytes) {
  const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
  return zero == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(zero) - bytes.data());
}

}  // namespace

[[gnu::hot]] XmlParseResult XmlNode::parseUtf8(std::string_view bytes) {
  // Copied in blocks, each searched for a zero as it is copied, so that the
  // search reads bytes the copy finds in the cache, not a second pass over
  // the whole text.
  constexpr size_t kBlock = 64 * 1024;
  std::string copy;
  copy.reserve(bytes.size());
  size_t end = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += kBlock) {
    const std::string_view block = bytes.substr(at, kBlock);
    if (end == bytes.size()) {
      const size_t zero = zeroIn(block);
      if (zero < block.size()) end = at + zero;
    }
    copy.append(block);
  }
  return parseKeptUtf8(std::move(copy), 0, end);
}

[[gnu::hot]] XmlParseResult XmlNode::parseFile(std::u16string_view path) {
  XmlParseResult result;
  filedriver::WholeFile file = filedriver::readWholeFile(path);
  if (!file) {
    result.failure = XmlLoadFailure::kCannotOpen;
    return result;
  }
  std::string& bytes = file.bytes;
  if (bytes.empty()) {
    result.failure = XmlLoadFailure::kEmptyFile;
    return result;
  }

  if (!platform::looksLikeUtf16(bytes)) {
    const bool marked = std::string_view(bytes).substr(0, xml_format::kUtf8ByteOrderMark.size()) ==
                        xml_format::kUtf8ByteOrderMark;
    const size_t start = marked ? xml_format::kUtf8ByteOrderMark.size() : 0;
    const size_t end = start + zeroIn(std::string_view(bytes).substr(start));
    return parseKeptUtf8(std::move(bytes), start, end);
  }
  std::u16string text;
  size_t start = bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0;
  text.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  // An unpaired surrogate is no character: it is read as U+FFFD, which is
  // what a save (in UTF-8) would write for it.
  for (size_t i = 0; i < text.size(); ++i) {
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      text[i] = kReplacementCharacter;
    }
  }
  return parseText(text);
}

XmlNode XmlNode::newDocument(std::u16string_view text, bool create) {
  if (!create) {
    XmlParseResult loaded = parseFile(text);
    return loaded.failure == XmlLoadFailure::kNone ? loaded.tree : XmlNode();
  }
  XmlNode declaration = createTop(xml_format::kDeclarationName, true);
  declaration.addAttribute(xml_format::kVersionAttribute, xml_format::kVersionValue);
  declaration.addAttribute(xml_format::kEncodingAttribute, xml_format::kEncodingValue);
  declaration.addChildElement(text, false);
  return declaration;
}
