/*
 * Turns an import's XML settings into plain records. ImportCategory::read first resets itself with
 * clear, then copies texts and numbers out of child elements through childText and intOr, so a
 * missing element ends as empty text or as the caller's fallback. The reset has to come first
 * because read appends to the icon and column lists and leaves the default icon alone when the
 * document has none. Icon styles keep their geometry as text in the same property map as the file
 * names, and geometryKind turns it back into a number.
 */
#include "mapdata/ImportCategory.h"

#include "foundation/number_text.h"
#include "foundation/split_wide.h"
#include "foundation/text_conversion.h"
#include "foundation/xml/xml_node.h"

namespace {

// Indexed by geometry kind minus one, so the order must follow kinds 1 to 3: kind 2 is stored as
// "line" and read back as 2.
const char16_t* const kGeometryNames[] = {u"icon", u"line", u"area"};

// property returns a reference, so a missing key needs a text that outlives the call.
const std::u16string& emptyText() {
  static const std::u16string empty;
  return empty;
}

// The text of the first child element `name` of `node`; empty when missing.
std::u16string childText(const XmlNode& node, std::u16string_view name) {
  std::vector<XmlNode> found = node.select(name);
  return found.empty() ? std::u16string() : found.front().text();
}

// The fallback covers a missing or empty element only; any other text goes to parseWideInt.
int32_t intOr(const XmlNode& node, std::u16string_view name, int32_t fallback) {
  std::u16string text = childText(node, name);
  return text.empty() ? fallback : nolt::parseWideInt(text);
}

// An "icon" style from an icon element, its scale range and image files.
ImportIconStyle iconFrom(const XmlNode& node, std::u16string value, uint16_t index) {
  // Without a max_scale element the style has no upper limit, unlike a default-constructed style,
  // which stops at 200000.
  ImportIconStyle style(1, std::move(value), index, intOr(node, u"min_scale", 0),
                        intOr(node, u"max_scale", ImportCategory::kNoMaxScale));
  style.setProperty(ImportIconStyle::kFileOriginal, childText(node, u"file_original"));
  style.setProperty(ImportIconStyle::kFileCopied, childText(node, u"file_copied"));
  return style;
}

// Words must match exactly and unknown ones add no bit; "x,icon" gives 0x02 | 0x10 = 0x12.
uint32_t meaningOf(std::u16string_view words) {
  uint32_t bits = 0;
  for (const std::u16string& word : nolt::splitWide(words, u",", false)) {
    if (word == u"pcd") bits |= ImportColumn::kPostcode;
    if (word == u"x") bits |= ImportColumn::kX;
    if (word == u"y") bits |= ImportColumn::kY;
    if (word == u"icon") bits |= ImportColumn::kIcon;
  }
  return bits;
}

ImportColumn columnFrom(const XmlNode& node) {
  ImportColumn column;
  column.name = childText(node, u"name");
  column.displayName = childText(node, u"display_name");
  if (column.displayName.empty()) column.displayName = column.name;
  column.meaning = meaningOf(childText(node, u"meaning"));
  column.storedInTable = nolt::parseYesNo(childText(node, u"stored_in_table")) ? 1 : 0;
  column.visibleOnMap = nolt::parseYesNo(childText(node, u"visible_on_map")) ? 1 : 0;
  column.originalColumn = intOr(node, u"original_column", 0);
  return column;
}

}  // namespace

ImportIconStyle::ImportIconStyle(int geometryKind, int32_t minScale, int32_t maxScale)
    : minScale(minScale), maxScale(maxScale) {
  setGeometry(geometryKind);
}

ImportIconStyle::ImportIconStyle(int geometryKind, std::u16string value, uint16_t index, int32_t minScale,
                                 int32_t maxScale)
    : value(std::move(value)), minScale(minScale), maxScale(maxScale), index(index) {
  setGeometry(geometryKind);
}

void ImportIconStyle::setGeometry(int kind) {
  if (kind == 0) {
    properties.erase(kGeometry);
  } else if (kind >= 1 && kind <= 3) {
    properties[kGeometry] = kGeometryNames[kind - 1];
  }
}

int ImportIconStyle::geometryKind() const {
  auto found = properties.find(kGeometry);
  if (found == properties.end()) return 0;
  // setProperty can put any text under kGeometry, so the stored text need not be one of the three
  // names.
  for (int kind = 1; kind <= 3; ++kind) {
    if (found->second == kGeometryNames[kind - 1]) return kind;
  }
  return 0;
}

const std::u16string& ImportIconStyle::property(int32_t key) const {
  // find instead of operator[] keeps the method const and adds no empty entry for a missing key.
  auto found = properties.find(key);
  return found != properties.end() ? found->second : emptyText();
}

void ImportIconStyle::setProperty(int32_t key, std::u16string_view text) { properties[key] = std::u16string(text); }

// categoryId and mapId are not reset, so they survive a new read.
void ImportCategory::clear() {
  version = kCurrentVersion;
  id.clear();
  name.clear();
  driver.clear();
  openConfig.clear();
  coordinateRecipe.clear();
  scaleFactor = 0.00029;
  // Built from the old scale range before defaultIcon is replaced. If the last document set 500 to
  // 1000, a following one without "icon_default" keeps 500 to 1000.
  ImportIconStyle icon(1, defaultIcon.minScale, defaultIcon.maxScale);
  icon.setProperty(ImportIconStyle::kFileOriginal, u"select_image");
  icon.setProperty(ImportIconStyle::kFileCopied, u"");
  defaultIcon = std::move(icon);
  styledIcons.clear();
  columns.clear();
}

void ImportCategory::read(std::u16string_view path) {
  clear();
  XmlNode top = XmlNode::newDocument(path, false);
  std::vector<XmlNode> imports = top.select(u"/settings/import");
  if (imports.empty()) return;
  const XmlNode& first = imports.front();
  // An import element without a version reads as 0; version 18 remains only when there is no
  // import element at all.
  version = intOr(first, u"version", 0);
  id = childText(first, u"id");
  name = childText(first, u"name");
  driver = nolt::toNarrow(childText(first, u"driver"));
  openConfig = childText(first, u"open_config");
  coordinateRecipe = nolt::toNarrow(childText(first, u"coordinate_recipe"));

  // Without an "icon_default" the cleared default icon stays.
  std::vector<XmlNode> defaults = top.select(u"/settings/import/icon_default");
  if (!defaults.empty()) defaultIcon = iconFrom(defaults.front(), u"", 0);
  uint16_t index = 1;
  for (const XmlNode& node : top.select(u"/settings/import/icon_styled")) {
    styledIcons.push_back(iconFrom(node, childText(node, u"value"), index++));
  }
  for (const XmlNode& node : top.select(u"/settings/import/column")) columns.push_back(columnFrom(node));
}
