// registry.ini as the program reads it: its version values, the serial
// ports' map, and every value the file itself names. A value named by a
// "name=value" line under a "[key]" line must be found (the first of its
// name counts, so only its presence is checked), and no value read may
// keep blanks at its ends; the UTF-16 reader of the settings must agree
// with the UTF-8 one wherever the text is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/registry_settings.h"
#include "fuzz_files.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

namespace {

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The (key, name) pairs of the value lines below a key line, in order.
std::vector<std::pair<std::string, std::string>> namedValues(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::optional<std::string> key;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = withoutBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      key = std::string(withoutBlanks(line.substr(1, line.size() - 2)));
    } else if (key && line.find('=') != std::string_view::npos) {
      pairs.emplace_back(*key, std::string(withoutBlanks(line.substr(0, line.find('=')))));
    }
  }
  return pairs;
}

void checkValue(const std::optional<std::string>& value) {
  if (value && withoutBlanks(*value) != *value) fuzzfiles::fail("a registry value keeps blanks at its ends");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzzfiles::split(data, size);
  const std::string folder = fuzzfiles::writeParts(parts, {"registry.ini"});
  static const bool named = setenv("AMBREL_REGISTRY_FILE", (folder + "registry.ini").c_str(), 1) == 0;
  (void)named;

  for (const char16_t* name : {u"Atlas", u"maps", u"major_ver", u"minor_ver", u"patch_ver"}) {
    const std::optional<std::string> value =
        platform::readRegistryValue("SOFTWARE\\Brastovel\\Set\\glenmoor_7", platform::utf16ToUtf8(name));
    checkValue(value);
    const std::string narrow = value.value_or("");
    const bool valid = platform::utf16ToUtf8(platform::utf8ToUtf16(narrow)) == narrow;
    if (valid && platform::utf16ToUtf8(RegistrySettings::read(name, u"glenmoor_7")) != narrow) {
      fuzzfiles::fail("the settings' reader reads another value");
    }
  }
  checkValue(platform::readRegistryValue("HARDWARE\\DEVICEMAP\\SERIALCOMM", "COM1"));

  std::string_view text = parts[0];
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (const auto& [key, name] : namedValues(text)) {
    const std::optional<std::string> value = platform::readRegistryValue(key, name);
    if (!value) fuzzfiles::fail("a value the file names is not found");
    checkValue(value);
  }
  return 0;
}
