// The test driver's dump section "application".
#include "app/ResourceContainer.h"
#include "app/program/KorvaneApplication.h"
#include "platform/gui/display.h"
#include "platform/gui/skin_library.h"
#include "platform/text_codec.h"

namespace korvane {

// Needs the context and the skin library to exist, as both are dereferenced unchecked. Text values
// go through jsonString for quoting, while numbers and flags are written bare.
std::string KorvaneApplication::dumpJson() {
  using platform::jsonString;
  using platform::utf16ToUtf8;
  const ResourceContainer& context = *context_;
  std::string bindings;
  for (const auto& [key, action] : keyBindings_) {
    // The separator depends on whether anything was written before: bindings 37 to 5 and 39 to 6
    // give "[37, 5], [39, 6]", in ascending key order. An empty map leaves "keyBindings": [].
    bindings += (bindings.empty() ? "[" : ", [") + std::to_string(key) + ", " + std::to_string(action) + "]";
  }
  return std::string("{\"menuOpen\": ") + (menuOpen_ ? "true" : "false") +
         ", \"nightMode\": " + (context.nightMode ? "true" : "false") +
         ", \"navigationMode\": " + std::to_string(navigationMode()) +
         ", \"gpsState\": " + std::to_string(gpsState()) +
         ", \"language\": " + jsonString(utf16ToUtf8(context.language)) +
         ", \"skinFolder\": " + jsonString(skinLibrary_->folder()) +
         ", \"version\": " + jsonString(utf16ToUtf8(context.versionText())) +
         ", \"voiceFolder\": " + jsonString(utf16ToUtf8(context.voiceFolder)) + ", \"keyBindings\": [" + bindings +
         "]}";
}

}  // namespace korvane
