// The textual layout of the program's XML documents, in one place: the
// sections kept unparsed, the entities, whitespace and the byte-order mark.
// The reader (xml_reader.cc) and the writer (xml_writer.cc) both follow it.
#ifndef AMBREL_FOUNDATION_XML_XML_FORMAT_H_
#define AMBREL_FOUNDATION_XML_XML_FORMAT_H_

#include <cstddef>
#include <string_view>

namespace xml_format {

// A section whose content is kept as it stands (comments, CDATA and the
// like). The opening tag is recognised in any letter case, the closing tag
// only exactly; a nested section counts "<" and ">" inside it, so that a
// DOCTYPE with an internal subset ends at its own ">".
struct ClearSectionType {
  std::u16string_view opening;
  std::u16string_view closing;
  bool nested;
};

// Matched in this order.
inline constexpr ClearSectionType kClearSections[] = {
    {u"<![CDATA[", u"]]>", false},
    {u"<PRE>", u"</PRE>", false},
    {u"<Script>", u"</Script>", false},
    {u"<!--", u"-->", false},
    {u"<!DOCTYPE", u">", true},
};

struct Entity {
  std::u16string_view name;  // with its "&" and ";"
  char16_t character;
};

// Decoded in any letter case (the names are written here in lower case);
// with the zero character (kZeroReference), the only characters the writer
// encodes, but for whitespace the reader would skip (see xml_writer.cc),
// which it writes as character references.
inline constexpr Entity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
};

// The zero character, which would end the text where it stood (the reader
// stops at the first zero), is written as this character reference, which
// reads back as the zero character.
inline constexpr std::u16string_view kZeroReference = u"&#0;";

// Whitespace is exactly these four characters.
inline constexpr std::u16string_view kWhitespace = u"\t\n\r ";
inline bool isWhitespace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Saved files begin with the UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The declaration that new documents carry.
inline constexpr std::u16string_view kDeclarationName = u"xml";
inline constexpr std::u16string_view kVersionAttribute = u"version";
inline constexpr std::u16string_view kVersionValue = u"1.0";
inline constexpr std::u16string_view kEncodingAttribute = u"encoding";
inline constexpr std::u16string_view kEncodingValue = u"utf-8";

// Element names, entity names and section tags compare in this way: the
// letters A to Z equal their lower-case forms, nothing else is folded.
inline char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

inline bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

// Whether `name` is an XML name (XML 1.0, production Name): a first
// character that may start a name (a letter, "_", ":" and the other ranges
// of NameStartChar), then name characters (those, digits, "-", ".", U+00B7
// and the combining ranges). Characters beyond U+FFFF come as surrogate
// pairs. Only such names are read and written as element and attribute
// names, so that every name read can be written and read again.
inline bool isXmlName(std::u16string_view name) {
  auto startsName = [](char32_t c) {
    return c == U':' || c == U'_' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
  };
  auto continuesName = [&startsName](char32_t c) {
    return startsName(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
  };
  if (name.empty()) return false;
  // Names of ASCII letters, digits, "_", ":", "-" and ".", the usual ones,
  // are settled without decoding; any other character takes the full way.
  static constexpr auto kAsciiNameCharacters = [] {
    struct {
      bool starts[128]{}, continues[128]{};
    } table;
    for (int c = 0; c < 128; ++c) {
      table.starts[c] = c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      table.continues[c] = table.starts[c] || c == '-' || c == '.' || (c >= '0' && c <= '9');
    }
    return table;
  }();
  if (name[0] < 128 && kAsciiNameCharacters.starts[name[0]]) {
    size_t i = 1;
    while (i < name.size() && name[i] < 128 && kAsciiNameCharacters.continues[name[i]]) ++i;
    if (i == name.size()) return true;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const bool first = i == 0;
    char32_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (!(first ? startsName(c) : continuesName(c))) return false;
  }
  return true;
}

}  // namespace xml_format

#endif  // AMBREL_FOUNDATION_XML_XML_FORMAT_H_
