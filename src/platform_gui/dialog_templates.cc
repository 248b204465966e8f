/*
 * Loads dialog descriptions from an XML file into a table looked up by id. load checks each
 * template and its controls while reading, with parseId and parseStyle judging the attributes, and
 * the first fault fills error and gives up the whole file, so a caller gets either a complete
 * table or none. Control class names are limited to three for which the GUI layer registers window
 * classes.
 */
#include <charconv>

#include "foundation/xml/xml_node.h"
#include "platform_gui/dialogs.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

bool parseId(const std::optional<std::u16string>& text, int& id) {
  // Nine digits are at most 999999999, which fits an int, so the length limit rules out overflow.
  // A negative number gets through the parse and is refused by the last test.
  if (!text || text->empty() || text->size() > 9) return false;
  std::string narrow = utf16ToUtf8(*text);
  auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), id);
  return ec == std::errc() && end == narrow.data() + narrow.size() && id >= 0;
}

// The style words of a control, space-separated.
bool parseStyle(const std::u16string& words, uint32_t& style) {
  style = kWsChild | kWsVisible;
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(u' ', at);
    if (end == std::u16string::npos) end = words.size();
    std::u16string_view word = std::u16string_view(words).substr(at, end - at);
    // Steps over the blank. After the last word this is one past the size, which ends the loop: in
    // "tabstop center" the words start at 0 and 8, and at finishes at 15.
    at = end + 1;
    if (word.empty()) continue;
    if (word == u"ownerdraw") style |= kBsOwnerDraw;
    else if (word == u"hidden") style &= ~kWsVisible;
    else if (word == u"disabled") style |= kWsDisabled;
    else if (word == u"tabstop") style |= kWsTabStop;
    else if (word == u"center") style |= kSsCenter;
    else if (word == u"right") style |= kSsRight;
    else if (word == u"password") style |= kEsPassword;
    else return false;
  }
  return true;
}

}  // namespace

std::optional<DialogTemplates> DialogTemplates::load(const std::string& path, std::string& error) {
  XmlParseResult parsed = XmlNode::parseFile(utf8ToUtf16(path));
  if (parsed.failure != XmlLoadFailure::kNone) {
    error = path + ": cannot be read as XML";
    return std::nullopt;
  }
  std::vector<XmlNode> roots = parsed.tree.select(u"/dialogs");
  // The parsed tree may be the dialogs element itself, and is then taken directly.
  if (parsed.tree.nameText() == u"dialogs") roots = {parsed.tree};
  if (roots.size() != 1) {
    error = path + ": no <dialogs> element";
    return std::nullopt;
  }
  DialogTemplates result;
  for (const XmlNode& node : roots[0].select(u"template")) {
    DialogTemplate dialog;
    std::optional<std::u16string> kind = node.attribute(u"kind");
    // The id is parsed first, because the lookup for a repeat among the templates already read
    // depends on it.
    if (!parseId(node.attribute(u"id"), dialog.id) || result.find(dialog.id) != nullptr ||
        !kind || (*kind != u"host" && *kind != u"page")) {
      error = path + ": a template needs a new numeric id and the kind host or page";
      return std::nullopt;
    }
    dialog.page = *kind == u"page";
    for (const XmlNode& item : node.select(u"control")) {
      ControlTemplate control;
      std::optional<std::u16string> className = item.attribute(u"class");
      if (!parseId(item.attribute(u"id"), control.id) || !className ||
          (*className != u"button" && *className != u"static" && *className != u"edit") ||
          !parseStyle(item.attribute(u"style").value_or(u""), control.style)) {
        error = path + ": template " + std::to_string(dialog.id) +
                ": a control needs a numeric id, the class button, static or edit and known styles";
        return std::nullopt;
      }
      for (const ControlTemplate& other : dialog.controls) {
        if (other.id == control.id) {
          error = path + ": template " + std::to_string(dialog.id) + ": control id " +
                  std::to_string(control.id) + " repeated";
          return std::nullopt;
        }
      }
      control.className = *className;
      control.text = item.attribute(u"text").value_or(u"");
      dialog.controls.push_back(std::move(control));
    }
    result.add(std::move(dialog));
  }
  return result;
}

// The pointer leads into this object's own table, so it must not be used after the object is gone.
const DialogTemplate* DialogTemplates::find(int id) const {
  auto found = templates_.find(id);
  return found == templates_.end() ? nullptr : &found->second;
}

}  // namespace platform
