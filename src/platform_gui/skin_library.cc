/*
 * Opens a skin folder in two steps, version and then dialog templates, and gives null at the first
 * that fails. Images are left alone at that point: a PNG is read and decoded when its id is first
 * asked for. The outcome, found or missing, stays in a map for the library's lifetime, so a file
 * changed later goes unnoticed.
 */
#include "platform_gui/skin_library.h"

#include <fstream>
#include <iterator>

#include "foundation/xml/xml_node.h"
#include "platform_gui/resource_version.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// The version of a skin.xml: the root <skin> and its "version" of three
// decimal numbers; empty when the file says otherwise.
std::string readSkinVersion(const std::string& path) {
  XmlParseResult parsed = XmlNode::parseFile(utf8ToUtf16(path));
  if (parsed.failure != XmlLoadFailure::kNone) return {};
  std::vector<XmlNode> roots = parsed.tree.select(u"/skin");
  // A tree whose own node is the skin replaces whatever the query found.
  if (parsed.tree.nameText() == u"skin") roots = {parsed.tree};
  if (roots.size() != 1) return {};
  std::optional<std::u16string> version = roots[0].attribute(u"version");
  if (!version) return {};
  std::string text = utf16ToUtf8(*version);
  return isVersionTriple(text) ? text : std::string();
}

}  // namespace

const std::string* SkinImage::textValue(const std::string& keyword) const {
  for (const auto& [key, value] : text) {
    if (key == keyword) return &value;
  }
  return nullptr;
}

std::unique_ptr<SkinLibrary> SkinLibrary::open(const std::string& folder, std::string& error) {
  std::string version = readSkinVersion(folder + "/skin.xml");
  if (version.empty()) {
    error = folder + "/skin.xml: not <skin version=\"a.b.c\"/>";
    return nullptr;
  }
  std::optional<DialogTemplates> templates = DialogTemplates::load(folder + "/dialogs.xml", error);
  if (!templates) return nullptr;
  return std::unique_ptr<SkinLibrary>(new SkinLibrary(folder, std::move(version), std::move(*templates)));
}

const SkinImage* SkinLibrary::image(int id) {
  auto found = images_.find(id);
  if (found == images_.end()) {
    std::optional<SkinImage> decoded;
    std::ifstream file(folder_ + "/png/" + std::to_string(id) + ".png", std::ios::binary);
    if (id >= 0 && file) {
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      decoded = decodeSkinImage(bytes);
    }
    // A failed load is stored as nullopt, so a missing id is not looked up on disk again.
    found = images_.emplace(id, std::move(decoded)).first;
  }
  // Later insertions do not move a std::map's entries, so the pointer stays good while the library
  // lives.
  return found->second ? &*found->second : nullptr;
}

}  // namespace platform
