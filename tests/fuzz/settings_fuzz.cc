// The user's settings.xml as a start reads it and an exit saves it: opened
// against the defaults (settings_def.xml, the input's second file, else a
// small defaults document), completed with the keys it lacks and saved. A
// file refused at start must be left as it was; one accepted must save, and
// the next start must accept what was saved, to the same tree, with no key
// left to add.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/UserSettingsFile.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "fuzz_files.h"

namespace {

constexpr char kDefaults[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><version>7.1</version>"
                             "<MAP><zoom>5</zoom></MAP><GPS><serial><port>COM1</port></serial></GPS></settings>\n";

// One start: the settings opened and completed; empty when refused.
std::string start(beacon::Doc& settings, const beacon::Doc* defaults) {
  const std::string refused = korvane::openUserSettings(settings, fuzzfiles::pathOf("settings.xml"), defaults);
  if (refused.empty() && defaults != nullptr) korvane::completeFromDefaults(settings, *defaults);
  return refused;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  if (parts.size() < 2) parts.push_back(kDefaults);
  fuzzfiles::writeParts(parts, {"settings.xml", "settings_def.xml"});
  const std::string original = fuzzfiles::bytesOf("settings.xml");
  const std::unique_ptr<beacon::Doc> defaults = korvane::openSettingsDefaults(fuzzfiles::pathOf("settings_def.xml"));

  beacon::Doc first;
  if (!start(first, defaults.get()).empty()) {
    if (fuzzfiles::bytesOf("settings.xml") != original) fuzzfiles::fail("a refused settings file was changed");
    return 0;
  }
  try {
    first.save();
  } catch (const nolt::exception&) {
    fuzzfiles::fail("accepted settings do not save");
  }
  beacon::Doc second;
  if (!start(second, defaults.get()).empty()) fuzzfiles::fail("saved settings are refused at the next start");
  if (fuzzfiles::treeText(first.tree()) != fuzzfiles::treeText(second.tree())) {
    fuzzfiles::fail("saved settings read another tree");
  }
  return 0;
}
