// The reader: a tolerant single-pass parser of wide text, and loading files.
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
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The position of the first `a`, `b` or `c` in `text` at or after `from`,
// or the text's size: eight (or four) characters at a time while none of
// them matches.
size_t findAny(std::u16string_view text, size_t from, char16_t a, char16_t b, char16_t c) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i as = _mm_set1_epi16(static_cast<short>(a)), bs = _mm_set1_epi16(static_cast<short>(b)),
                cs = _mm_set1_epi16(static_cast<short>(c));
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const int found = _mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(units, as), _mm_cmpeq_epi16(units, bs)), _mm_cmpeq_epi16(units, cs)));
    if (found != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found))) / 2;
  }
#else
  constexpr uint64_t kLows = 0x0001000100010001, kHighs = 0x8000800080008000;
  auto hasZero = [](uint64_t units) { return ((units - kLows) & ~units & kHighs) != 0; };
  const uint64_t as = kLows * a, bs = kLows * b, cs = kLows * c;
  for (uint64_t units; i + 4 <= text.size(); i += 4) {
    std::memcpy(&units, text.data() + i, sizeof units);
    if (hasZero(units ^ as) || hasZero(units ^ bs) || hasZero(units ^ cs)) break;
  }
#endif
  while (i < text.size() && text[i] != a && text[i] != b && text[i] != c) ++i;
  return i;
}

// The position of the first `a` or `b` in `text` at or after `from`, or the
// text's size.
size_t findEither(std::u16string_view text, size_t from, char16_t a, char16_t b) {
  return findAny(text, from, a, b, b);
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
char16_t* decodeInto(std::u16string_view in, size_t readable, char16_t* out) {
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
char16_t* copyInto(std::u16string_view in, size_t readable, char16_t* out) {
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

// Appends `in` to `out` decoded as decodeInto does, `readable` characters
// of text standing from its start; false where it fails.
template <typename String>
bool appendDecoded(std::u16string_view in, size_t readable, String& out) {
  const size_t start = out.size();
  out.resize(start + in.size() + kDecodeSlack);
  const char16_t* end = decodeInto(in, readable, out.data() + start);
  if (end == nullptr) return false;
  out.resize(static_cast<size_t>(end - out.data()));
  return true;
}

// Characters that end an ordinary text: whitespace, and "<", "=", ">" and
// "/" (the last only before ">"). Among the ordinary ones, the ASCII
// characters that may continue an XML name are told apart, so that a name
// made of them alone is known to be one as soon as it is read.
enum CharClass : uint8_t { kNameCharacter = 0, kOrdinary = 1, kSpace = 2, kTextStop = 3 };
constexpr auto kCharClasses = [] {
  std::array<uint8_t, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    const bool name = c == ':' || c == '_' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
                      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    classes[static_cast<size_t>(c)] = name ? kNameCharacter : kOrdinary;
  }
  for (char c : {'\t', '\n', '\r', ' '}) classes[static_cast<size_t>(c)] = kSpace;
  for (char c : {'<', '=', '>', '/'}) classes[static_cast<size_t>(c)] = kTextStop;
  return classes;
}();

inline uint8_t classOf(char16_t c) { return c < 128 ? kCharClasses[c] : uint8_t{kOrdinary}; }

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

  std::u16string_view in(std::u16string_view text) const { return text.substr(start, end - start); }
};

class Tokenizer {
 public:
  explicit Tokenizer(std::u16string_view text) : text_(text) {}

  size_t position() const { return pos_; }
  void moveTo(size_t position) { pos_ = position; }

  // The next token of an element's content, where quotes, "=", ">" and "/>"
  // are ordinary text: all that runs up to the next "<" is one text token.
  Token nextInContent() {
    while (pos_ < text_.size() && isWhitespace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] == u'<') return next();
    const size_t start = pos_;
    pos_ = findEither(text_, pos_, u'<', u'<');
    return {TokenKind::kText, start, pos_};
  }

  Token next() {
    while (pos_ < text_.size() && isWhitespace(text_[pos_])) ++pos_;
    const size_t start = pos_;
    if (pos_ >= text_.size()) return {TokenKind::kEnd, start, start};
    const char16_t c = text_[pos_];
    const char16_t following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : u'\0';
    // Every clear section opens with "<" and then "!" or a letter.
    if (c == u'<' && following != u'/' && following != u'?') {
      for (const xml_format::ClearSectionType& type : xml_format::kClearSections) {
        if (xml_format::foldAscii(type.opening[1]) != xml_format::foldAscii(following)) continue;
        if (xml_format::equalsIgnoringCase(text_.substr(pos_, type.opening.size()), type.opening)) {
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
  bool nextAsciiName(Token& token) {
    const size_t start = pos_;
    if (start >= text_.size() || !beginsAsciiName(text_[start])) return false;
    size_t i = start + 1;
    while (i < text_.size() && classOf(text_[i]) == kNameCharacter) ++i;
    pos_ = i;
    if (i < text_.size()) {
      const char16_t c = text_[i];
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
  Token scanText(size_t start, size_t from) {
    size_t i = from;
    for (; i < text_.size(); ++i) {
      const char16_t c = text_[i];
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

  std::u16string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// One parse: the text, the elements open at the moment (innermost last) and
// the failure found so far.
class XmlParser {
 public:
  explicit XmlParser(std::u16string_view text) : text_(text), tokens_(text) {}

  XmlParseResult run();

 private:
  enum class Mode { kStartTag, kContent };
  enum class Attribute { kNone, kName, kNameAndEquals };
  enum class Step { kGoOn, kStop };

  struct Frame {
    XmlNodeData* node;
    Mode mode;
    Attribute attribute = Attribute::kNone;
    size_t nameStart = 0, nameEnd = 0;  // the pending attribute name
    bool hasPendingText = false;
    size_t pendingTextStart = 0;
    bool hasContentStart = false;
    size_t contentStart = 0;
  };

  Step readPlainAttributes();
  Step storePlainAttributes(size_t length);
  Step startTagStep(Frame& frame, const Token& token);
  Step contentStep(Frame& frame, const Token& token);
  Step storePendingText(Frame& frame, size_t end, bool keepWhitespace);
  Step readClearSection(Frame& frame, const xml_format::ClearSectionType& type);
  Step endTag(Frame& frame, const Token& tagStart);
  Step closeElement(Frame& frame, const Token& tagStart);
  Step completeElement();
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
    const std::u16string_view before = text_.substr(0, std::min(position, text_.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), u'\n'));
  }
  // Gathers an attribute of the start tag being read: its name, then its
  // value (appendValue) when it has one.
  void addAttributeName(std::u16string_view name) {
    attributes_.push_back(XmlAttribute{static_cast<uint32_t>(attributeText_.size()),
                                       static_cast<uint32_t>(name.size()), 0, XmlAttribute::kNoValue});
    attributeText_.append(name);
  }
  bool appendValue(std::u16string_view value) {
    XmlAttribute& attribute = attributes_.back();
    attribute.valueStart = static_cast<uint32_t>(attributeText_.size());
    if (!appendDecoded(value, readableFrom(value), attributeText_)) return false;
    attribute.valueSize = static_cast<uint32_t>(attributeText_.size() - attribute.valueStart);
    return true;
  }
  // Hands the attributes gathered for a start tag to its element, whose list
  // and text are then allocated once each.
  void moveAttributes(XmlNodeData& node) {
    if (attributes_.empty()) return;
    const auto offset = static_cast<uint32_t>(node.attributeText.size());
    node.attributeText.reserve(node.attributeText.size() + attributeText_.size());
    node.attributeText.append(attributeText_);
    node.attributes.reserve(node.attributes.size() + attributes_.size());
    for (XmlAttribute attribute : attributes_) {
      attribute.nameStart += offset;
      attribute.valueStart += offset;
      node.attributes.push_back(attribute);
    }
    attributes_.clear();
    attributeText_.clear();
  }

  // How many characters of the text stand from the start of `span` on.
  size_t readableFrom(std::u16string_view span) const {
    return static_cast<size_t>(text_.data() + text_.size() - span.data());
  }
  bool isTop(const Frame& frame) const { return &frame == &frames_.front(); }
  bool pendingEndTagMatches(const XmlNodeData& node) const {
    return !node.name.empty() && !node.declaration && xml_format::equalsIgnoringCase(node.name, pendingEndTag_);
  }

  std::u16string_view text_;
  Tokenizer tokens_;
  std::vector<Frame> frames_;
  XmlLoadFailure failure_ = XmlLoadFailure::kNone;
  // Where the parser stood when it met `failure_`.
  size_t failureAt_ = 0;
  // An end tag that did not close the element that read it, offered to the
  // enclosing elements; empty when none.
  std::u16string_view pendingEndTag_;
  // Where entities of a value that no attribute keeps are decoded.
  std::u16string scratch_;
  // The attributes of the start tag being read, their names and values in
  // `attributeText_`.
  std::vector<XmlAttribute> attributes_;
  std::u16string attributeText_;
  // The spans of the attributes readPlainAttributes finds in one tag.
  struct PlainAttribute {
    size_t nameStart, nameEnd, valueStart, valueEnd;
    bool checkedName;  // known to be an XML name
    bool entities;     // the value has an "&" to decode
  };
  std::vector<PlainAttribute> plainAttributes_;
};

XmlParseResult XmlParser::run() {
  XmlDocumentMemory& memory = *XmlDocumentMemory::create(true);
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
  if (content.children.size() == 1 && content.texts.empty() && content.clears.empty() &&
      content.attributes.empty()) {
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
XmlParser::Step XmlParser::readPlainAttributes() {
  const size_t n = text_.size();
  auto skipWhitespace = [this, n](size_t i) {
    while (i < n && isWhitespace(text_[i])) ++i;
    return i;
  };
  size_t read = tokens_.position();
  size_t length = 0;
  plainAttributes_.clear();
  for (;;) {
    const size_t nameStart = skipWhitespace(read);
    size_t i = nameStart;
    if (i < n && (text_[i] == u'"' || text_[i] == u'\'')) break;
    uint8_t nameClasses = kNameCharacter;
    for (uint8_t kind; i < n && (kind = classOf(text_[i])) <= kOrdinary; ++i) nameClasses |= kind;
    const size_t nameEnd = i;
    i = skipWhitespace(i);
    if (nameEnd == nameStart || i >= n || text_[i] != u'=') break;
    i = skipWhitespace(i + 1);
    if (i >= n || (text_[i] != u'"' && text_[i] != u'\'')) break;
    // Whether the value has an "&" is noted on the way, so that a value
    // without one is copied as it stands.
    size_t close = findAny(text_, i + 1, text_[i], u'<', u'&');
    const bool entities = close < n && text_[close] == u'&';
    if (entities) close = findEither(text_, close + 1, text_[i], u'<');
    if (close >= n || text_[close] != text_[i]) break;
    const bool checkedName = nameClasses == kNameCharacter && beginsAsciiName(text_[nameStart]);
    plainAttributes_.push_back({nameStart, nameEnd, i + 1, close, checkedName, entities});
    length += nameEnd - nameStart + close - i - 1;
    read = close + 1;
  }
  tokens_.moveTo(read);
  if (!plainAttributes_.empty() && storePlainAttributes(length) == Step::kStop) return Step::kStop;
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

// Stores the attributes readPlainAttributes found, `length` characters of
// names and values before decoding, in the element being read.
XmlParser::Step XmlParser::storePlainAttributes(size_t length) {
  XmlNodeData& node = *frames_.back().node;
  // The names and values are written straight into the element's text, at
  // most `length` characters (values only shrink when decoded) and the
  // decoding's slack, which is then cut to what was written.
  XmlString& text = node.attributeText;
  const size_t textStart = text.size();
  text.resize(textStart + length + kDecodeSlack);
  char16_t* const base = text.data();
  char16_t* out = base + textStart;
  node.attributes.reserve(node.attributes.size() + plainAttributes_.size());
  for (const PlainAttribute& plain : plainAttributes_) {
    const std::u16string_view name = text_.substr(plain.nameStart, plain.nameEnd - plain.nameStart);
    if (!plain.checkedName && !isXmlName(name)) return fail(XmlLoadFailure::kBadName);
    XmlAttribute& attribute = node.attributes.emplace_back();
    attribute.nameStart = static_cast<uint32_t>(out - base);
    attribute.nameSize = static_cast<uint32_t>(name.size());
    out = copyInto(name, text_.size() - plain.nameStart, out);
    attribute.valueStart = static_cast<uint32_t>(out - base);
    const std::u16string_view value = text_.substr(plain.valueStart, plain.valueEnd - plain.valueStart);
    const size_t readable = text_.size() - plain.valueStart;
    out = plain.entities ? decodeInto(value, readable, out) : copyInto(value, readable, out);
    if (out == nullptr) return fail(XmlLoadFailure::kBadEntity);
    attribute.valueSize = static_cast<uint32_t>(out - base - attribute.valueStart);
  }
  text.resize(static_cast<size_t>(out - base));
  return Step::kGoOn;
}

XmlParser::Step XmlParser::startTagStep(Frame& frame, const Token& given) {
  XmlNodeData& node = *frame.node;
  // A declaration has no end: "/>" ends its tag as "?>" does, so that what
  // follows is read into it, as it is written back.
  Token token = given;
  if (node.declaration && token.kind == TokenKind::kShortEnd) token.kind = TokenKind::kClose;
  // In a declaration a final "?" belongs to the closing "?>".
  auto trimmed = [&node, this](const Token& t) {
    std::u16string_view value = t.in(text_);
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
        if (!isXmlName(name.in(text_))) return fail(XmlLoadFailure::kBadName);
        addAttributeName(name.in(text_));
        frame.nameStart = token.start;
        frame.nameEnd = token.end;
        return Step::kGoOn;
      }
      if (token.kind == TokenKind::kClose || token.kind == TokenKind::kShortEnd) {
        std::u16string_view bare = trimmed(name);
        if (!bare.empty()) {
          if (!isXmlName(bare)) return fail(XmlLoadFailure::kBadName);
          addAttributeName(bare);
        }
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
        std::u16string_view value = trimmed(token);
        if (token.kind == TokenKind::kQuoted) value = value.substr(1, value.size() - 2);
        std::u16string_view name = text_.substr(frame.nameStart, frame.nameEnd - frame.nameStart);
        if (name.empty()) {
          scratch_.clear();
          if (!appendDecoded(value, readableFrom(value), scratch_)) return fail(XmlLoadFailure::kBadEntity);
        } else {
          if (!isXmlName(name)) return fail(XmlLoadFailure::kBadName);
          addAttributeName(name);
          if (!appendValue(value)) return fail(XmlLoadFailure::kBadEntity);
        }
        frame.attribute = Attribute::kNone;
        return Step::kGoOn;
      }
      break;
  }
  return fail(XmlLoadFailure::kUnexpectedToken);
}

XmlParser::Step XmlParser::contentStep(Frame& frame, const Token& token) {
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
      std::u16string_view tagName = name.in(text_);
      // "<?name?>": the "?" belongs to the closing "?>".
      if (declaration && tagName.size() > 1 && tagName.back() == u'?') tagName.remove_suffix(1);
      if (!checkedName && !isXmlName(tagName)) return fail(XmlLoadFailure::kBadName);
      XmlNodeData* child = appendChildRecord(*frame.node, tagName, declaration);
      // Filled in place: `frame` is not used after this.
      Frame& opened = frames_.emplace_back();
      opened.node = child;
      opened.mode = Mode::kStartTag;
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
XmlParser::Step XmlParser::storePendingText(Frame& frame, size_t end, bool keepWhitespace) {
  if (!frame.hasPendingText) return Step::kGoOn;
  frame.hasPendingText = false;
  size_t start = frame.pendingTextStart;
  if (keepWhitespace) {
    while (start > 0 && isWhitespace(text_[start - 1])) --start;
  } else {
    while (end > start && isWhitespace(text_[end - 1])) --end;
  }
  XmlNodeData& node = *frame.node;
  node.order.push_back(xmlOrderEntry(node.texts.size(), kXmlTextItem));
  if (!appendDecoded(text_.substr(start, end - start), text_.size() - start,
                     node.texts.emplace_back(&node.memory))) {
    return fail(XmlLoadFailure::kBadEntity);
  }
  return Step::kGoOn;
}

XmlParser::Step XmlParser::readClearSection(Frame& frame,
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
    end = text_.find(type.closing, start);
  }
  if (end == std::u16string_view::npos) return fail(XmlLoadFailure::kUnterminatedSection);
  XmlNode(frame.node).addClear(text_.substr(start, end - start), type);
  tokens_.moveTo(end + type.closing.size());
  return Step::kGoOn;
}

XmlParser::Step XmlParser::endTag(Frame& frame, const Token& tagStart) {
  // A declaration's parent is the nameless top: the tag closes nothing open.
  if (frame.node->declaration) return fail(XmlLoadFailure::kUnmatchedEndTag);
  if (storePendingText(frame, tagStart.start, true) == Step::kStop) return Step::kStop;
  // The usual end tag, the element's own name (in any letter case) and ">"
  // straight after "</", closes it at once; the tokens read any other.
  const std::u16string_view own = frame.node->name;
  const size_t close = tokens_.position() + own.size();
  if (!own.empty() && close < text_.size() && text_[close] == u'>' &&
      xml_format::equalsIgnoringCase(text_.substr(tokens_.position(), own.size()), own)) {
    tokens_.moveTo(close + 1);
    return closeElement(frame, tagStart);
  }
  const Token name = tokens_.next();
  if (name.kind != TokenKind::kText || tokens_.next().kind != TokenKind::kClose) {
    return fail(XmlLoadFailure::kBadEndTag);
  }
  if (!isXmlName(name.in(text_))) return fail(XmlLoadFailure::kBadName);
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
XmlParser::Step XmlParser::closeElement(Frame& frame, const Token& tagStart) {
  if (frame.hasContentStart) {
    std::u16string_view content = text_.substr(frame.contentStart, tagStart.start - frame.contentStart);
    if (std::all_of(content.begin(), content.end(), isWhitespace)) {
      XmlNode(frame.node).addText(content);
    }
  }
  return completeElement();
}

// Ends the innermost element; an end tag it left pending closes the
// enclosing element of that name, every element in between staying open.
XmlParser::Step XmlParser::completeElement() {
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
  return XmlParser(text).run();
}

XmlParseResult XmlNode::parseUtf8(std::string_view bytes) {
  // The converter stops at the zero, so the text needs no search for one. It
  // writes into storage of its own, left unfilled until then.
  const auto text = std::make_unique_for_overwrite<char16_t[]>(bytes.size());
  const size_t size = platform::utf8ToUtf16BeforeZero(bytes, text.get());
  return XmlParser(std::u16string_view(text.get(), size)).run();
}

XmlParseResult XmlNode::parseFile(std::u16string_view path) {
  XmlParseResult result;
  std::FILE* file = std::fopen(platform::utf16ToUtf8(path).c_str(), "rb");
  if (file == nullptr) {
    result.failure = XmlLoadFailure::kCannotOpen;
    return result;
  }
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    result.failure = XmlLoadFailure::kCannotOpen;
    return result;
  }
  if (bytes.empty()) {
    result.failure = XmlLoadFailure::kEmptyFile;
    return result;
  }

  if (!platform::looksLikeUtf16(bytes)) {
    std::string_view utf8 = bytes;
    if (utf8.substr(0, xml_format::kUtf8ByteOrderMark.size()) == xml_format::kUtf8ByteOrderMark) {
      utf8.remove_prefix(xml_format::kUtf8ByteOrderMark.size());
    }
    return parseUtf8(utf8);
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
