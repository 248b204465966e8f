// The writer: the exact text form of saved documents, and saving.
//
// At level L a named element is written as L spaces, "<", its name and its
// attributes (name="value", or the bare name for an attribute without value),
// then ">" and a line feed, its content one level deeper, L spaces, "</name>"
// and a line feed. An element with one text and nothing else stays on one
// line; an element without content is one tag ending in "/>". A declaration
// ends its tag with "?>" and holds its content at its own level, without end
// tag. Texts are written with no indentation and no line break; a clear
// section after L + 1 spaces, ending in a line feed. Unformatted output
// (level -1) leaves out every space of indentation and every line feed.
//
// What is written reads back as the same tree. The reader drops the
// whitespace around a text that a child element or a clear section follows,
// but keeps all of it before the end tag: so a text that ends an element's
// content follows the item before it on its line, and the end tag follows
// the text, with no whitespace added between them. Whitespace that the
// reader would drop (at the ends of any other text, or a text of whitespace
// alone that is not all of an element's content) is written as character
// references.
//
// Content deeper than kDeepestFormattedLevel is written unformatted, so that
// a saved document grows with what it holds, never with the square of its
// depth.
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/xml/xml_format.h"
#include "foundation/xml/xml_node.h"
#include "foundation/xml/xml_node_data.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace {

// Well beyond the depth of any document the program keeps.
constexpr int kDeepestFormattedLevel = 32;

void appendEncoded(std::u16string_view text, std::u16string& out) {
  for (char16_t c : text) {
    const xml_format::Entity* entity = nullptr;
    for (const xml_format::Entity& e : xml_format::kEntities) {
      if (e.character == c) entity = &e;
    }
    if (entity != nullptr) {
      out.append(entity->name);
    } else if (c == u'\0') {
      out.append(xml_format::kZeroReference);
    } else {
      out.push_back(c);
    }
  }
}

void appendAsReferences(std::u16string_view text, std::u16string& out) {
  for (char16_t c : text) {
    out.append(u"&#");
    for (char digit : std::to_string(static_cast<int>(c))) out.push_back(static_cast<char16_t>(digit));
    out.push_back(u';');
  }
}

// Writes `text` encoded. The reader skips whitespace between tokens and
// trims it from a text that does not run up to an end tag, so unless the
// text keeps its ends (`keepsEnds`) the whitespace at its ends is written as
// character references ("&#32;"), which read back as the same characters.
// Whitespace alone is kept by the reader only as all of an element's
// content (`isAllContent`), and spelled out everywhere else.
void appendText(std::u16string_view text, bool keepsEnds, bool isAllContent, std::u16string& out) {
  const size_t first = text.find_first_not_of(xml_format::kWhitespace);
  if (first == std::u16string_view::npos) {
    if (isAllContent) {
      out.append(text);
    } else {
      appendAsReferences(text, out);
    }
    return;
  }
  if (keepsEnds) {
    appendEncoded(text, out);
    return;
  }
  const size_t end = text.find_last_not_of(xml_format::kWhitespace) + 1;
  appendAsReferences(text.substr(0, first), out);
  appendEncoded(text.substr(first, end - first), out);
  appendAsReferences(text.substr(end), out);
}

void appendIndent(int level, std::u16string& out) {
  if (level > 0) out.append(static_cast<size_t>(level), u' ');
}

bool isTextOnly(const XmlNodeData& node) {
  return node.texts.size() == 1 && node.children.empty() && node.clearCount() == 0;
}

bool isText(uint32_t orderEntry) { return (orderEntry & 3) == kXmlTextItem; }

bool endsWithText(const XmlNodeData& node) {
  const size_t count = node.contentCount();
  return count > 0 && isText(node.orderEntry(count - 1));
}

bool writesTags(const XmlNodeData& node) { return !node.name.empty(); }

// The start tag, or the whole tag of an element without content.
void openNode(const XmlNodeData& node, int level, std::u16string& out) {
  if (!writesTags(node)) return;
  const bool formatted = level >= 0;
  appendIndent(level, out);
  out.push_back(u'<');
  if (node.declaration) out.push_back(u'?');
  out.append(node.name);
  std::u16string scratch;
  for (const XmlAttribute* attribute = node.attributesBegin(); attribute != node.attributesEnd(); ++attribute) {
    if (attribute->nameSize == 0) continue;
    out.push_back(u' ');
    out.append(node.attributeName(*attribute, scratch));
    if (std::optional<std::u16string_view> value = node.attributeValue(*attribute, scratch)) {
      out.append(u"=\"");
      appendEncoded(*value, out);
      out.push_back(u'"');
    }
  }
  if (node.declaration) {
    out.append(u"?>");
    if (formatted) out.push_back(u'\n');
  } else if (node.contentCount() > 0) {
    out.push_back(u'>');
    if (formatted && !isTextOnly(node)) out.push_back(u'\n');
  }
}

void closeNode(const XmlNodeData& node, int level, std::u16string& out) {
  if (!writesTags(node) || node.declaration) return;
  const bool formatted = level >= 0;
  if (node.contentCount() > 0) {
    if (!endsWithText(node)) appendIndent(level, out);
    out.append(u"</");
    out.append(node.name);
    out.push_back(u'>');
  } else {
    out.append(u"/>");
  }
  if (formatted) out.push_back(u'\n');
}

int contentLevel(const XmlNodeData& node, int level) {
  if (level < 0) return -1;
  const int content = writesTags(node) && !node.declaration ? level + 1 : level;
  return content <= kDeepestFormattedLevel ? content : -1;
}

void writeNode(const XmlNodeData& top, int topLevel, std::u16string& out) {
  struct Frame {
    const XmlNodeData* node;
    int level;
    size_t next;  // the next order entry to write
  };
  // An explicit stack, so that a deep document cannot exhaust the real one.
  std::vector<Frame> stack;
  std::u16string scratch;  // a text widened from its document's source
  openNode(top, topLevel, out);
  stack.push_back({&top, topLevel, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const XmlNodeData& node = *frame.node;
    const size_t count = node.contentCount();
    if (frame.next == count) {
      closeNode(node, frame.level, out);
      stack.pop_back();
      continue;
    }
    const uint32_t entry = node.orderEntry(frame.next++);
    const size_t index = entry >> 2;
    const int level = contentLevel(node, frame.level);
    switch (entry & 3) {
      case kXmlChildItem: {
        const XmlNodeData* child = node.children[index];
        openNode(*child, level, out);
        stack.push_back({child, level, 0});  // `frame` is not used after this
        break;
      }
      case kXmlTextItem: {
        // The line feed that ended the item before an element's last text
        // would be read as part of the text.
        const bool hasEndTag = writesTags(node) && !node.declaration;
        const bool last = frame.next == count;
        if (level >= 0 && hasEndTag && last && frame.next >= 2 && !isText(node.orderEntry(frame.next - 2)) &&
            out.back() == u'\n') {
          out.pop_back();
        }
        appendText(node.texts[index].view(scratch), hasEndTag && last, hasEndTag && isTextOnly(node), out);
        break;
      }
      default: {
        const XmlClearSection& section = node.extras->clears[index];
        if (level >= 0) appendIndent(frame.level + 1, out);
        out.append(section.type->opening);
        out.append(section.content);
        out.append(section.type->closing);
        if (level >= 0) out.push_back(u'\n');
        break;
      }
    }
  }
}

}  // namespace

void XmlNode::writeText(std::u16string& out, int level) const {
  if (data_ != nullptr) writeNode(*data_, level, out);
}

XmlSaveResult XmlNode::writeFile(std::u16string_view path, int mode) const {
  if (data_ == nullptr) return XmlSaveResult::kNothingToSave;
  std::u16string text;
  writeText(text, 0);
  // A file the reader refuses would cost the user the document at the next
  // load: the previous file is kept instead.
  if (parseText(text).failure != XmlLoadFailure::kNone) return XmlSaveResult::kUnreadable;
  std::string bytes(xml_format::kUtf8ByteOrderMark);
  platform::appendUtf16AsUtf8(text, bytes);
  // Written beside the file and renamed over it: the previous file survives
  // every failure.
  platform::AtomicReplacement file(platform::utf16ToUtf8(path), mode);
  if (!file.isReady()) {
    errno = file.error();
    return XmlSaveResult::kCannotCreate;
  }
  if (platform::fileWrite(file.descriptor(), bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
    const int error = errno != 0 ? errno : EIO;
    file.discard();
    errno = error;
    return XmlSaveResult::kWriteFailure;
  }
  if (!file.commit()) {
    errno = file.error();
    return XmlSaveResult::kWriteFailure;
  }
  return XmlSaveResult::kSaved;
}

const char* XmlNode::saveFailureText(XmlSaveResult result) {
  switch (result) {
    case XmlSaveResult::kSaved:
      return "saved";
    case XmlSaveResult::kNothingToSave:
      return "no document was read";
    case XmlSaveResult::kUnreadable:
      return "what would be written would not read back";
    case XmlSaveResult::kCannotCreate:
    case XmlSaveResult::kWriteFailure:
      break;
  }
  return std::strerror(errno != 0 ? errno : EIO);
}

bool XmlNode::saveToFile(std::u16string_view path, int mode) const {
  return writeFile(path, mode) == XmlSaveResult::kSaved;
}
