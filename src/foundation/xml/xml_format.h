// The textual layout of the program's XML documents, in one place: the
// sections kept unparsed, the entities, whitespace and the byte-order mark.
// The reader (xml_reader.cc) and the writer (xml_writer.cc) both follow it.
#ifndef AMBREL_FOUNDATION_XML_XML_FORMAT_H_
#define AMBREL_FOUNDATION_XML_XML_FORMAT_H_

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

// Decoded in any letter case; the only characters the writer encodes.
inline constexpr Entity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
};

// Whitespace is exactly these four characters.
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

}  // namespace xml_format

#endif  // AMBREL_FOUNDATION_XML_XML_FORMAT_H_
