// The test driver's dump section "application".
#include "app/ResourceContainer.h"
#include "platform_gui/display.h"
#include "platform_gui/skin_library.h"
#include "platform/text_codec.h"
#include "program/KorvaneApplication.h"
#include "routing/SoundsPlayer.h"

namespace korvane {
namespace {

// By OnMapButton.
constexpr const char* kButtonNames[kOnMapButtonCount] = {
    "menu", "zoomIn", "zoomOut", "zoomOnRoute", "minimize", "tmc", "grab", "zoomMode", "poi", "navigation", "centreGps"};

// The rectangle goes out as its four edges, not as a position with width and height.
std::string buttonJson(const AdvancedButton& button) {
  const platform::Rect rect = button.bounds();
  return "{\"rect\": [" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) +
         "], \"shown\": " + (button.isShown() ? "true" : "false") +
         ", \"opacity\": " + std::to_string(button.opacity()) + ", \"skin\": " + std::to_string(button.skin()) + "}";
}

}  // namespace

// The jobs handed to the sound player: name, the files' base names, mode.
std::string KorvaneApplication::soundsJson() {
  std::string json;
  // Without a context or a player the result is still a JSON array, so a reader needs no special
  // case.
  if (context_ == nullptr || context_->soundPlayer() == nullptr) return "[]";
  for (const sound::SoundsPlayer::HandedJob& job : context_->soundPlayer()->handedJobs()) {
    std::string files;
    for (const std::u16string& file : job.files) {
      // Either kind of separator ends the folder part, so "a/b\c.wav" becomes "c.wav"; a name
      // without one is taken whole.
      const size_t slash = file.find_last_of(u"/\\");
      const std::u16string base = slash == std::u16string::npos ? file : file.substr(slash + 1);
      files += (files.empty() ? "" : ", ") + platform::jsonString(platform::utf16ToUtf8(base));
    }
    json += (json.empty() ? "{" : ", {") + std::string("\"name\": ") + platform::jsonString(job.name) +
            ", \"files\": [" + files + "], \"mode\": " + std::to_string(job.mode) + "}";
  }
  return "[" + json + "]";
}

// Collects the variable-length parts as text first, then joins them with the plain fields in one
// expression. Both context_ and skinLibrary_ are dereferenced here, so they must be set before the
// call.
std::string KorvaneApplication::dumpJson() {
  using platform::jsonString;
  using platform::utf16ToUtf8;
  const ResourceContainer& context = *context_;
  std::string bindings;
  for (const auto& [key, action] : keyBindings_) {
    // Each binding becomes a pair such as [13, 2], key first; the outer brackets are added at the
    // end.
    bindings += (bindings.empty() ? "[" : ", [") + std::to_string(key) + ", " + std::to_string(action) + "]";
  }
  std::string buttons;
  for (int which = 0; which < kOnMapButtonCount; ++which) {
    // A button that was never created is left out altogether, while a hidden one is listed with
    // "shown" false. The index serves both arrays, so kButtonNames must keep the order of
    // OnMapButton.
    if (!buttons_[which]) continue;
    // Tests the text so far rather than the index, because the first slots may be empty.
    if (!buttons.empty()) buttons += ", ";
    buttons += jsonString(kButtonNames[which]) + ": " + buttonJson(*buttons_[which]);
  }
  std::string column;
  // The column holds bare pointers, so each name is found by comparing addresses with the buttons
  // from kGrabButton on. The outer loop runs over the column, which makes the output follow its
  // present order and not that of the enum.
  for (const AdvancedButton* entry : modeColumn_) {
    for (int which = kGrabButton; which < kGrabButton + kModeColumnLength; ++which) {
      if (buttons_[which].get() != entry) continue;
      if (!column.empty()) column += ", ";
      column += jsonString(kButtonNames[which]);
    }
  }
  // The map view's centre (x longitude, y latitude), null before the view exists.
  std::string centre = "null";
  // The centre is asked for only when there is a view; otherwise the bare word null stays, which
  // JSON reads as no value.
  if (context.mapView() != nullptr) {
    TmPoint<int> point{0, 0};
    mapCentre(point);
    centre = "[" + std::to_string(point.x) + ", " + std::to_string(point.y) + "]";
  }
  // The explicit std::string makes the first + a string concatenation, as two character pointers
  // cannot be added. Text values pass through jsonString, which supplies their quotes; numbers and
  // booleans go in bare.
  return std::string("{\"menuOpen\": ") + (menuOpen_ ? "true" : "false") +
         ", \"nightMode\": " + (context.nightMode() ? "true" : "false") +
         ", \"navigationMode\": " + std::to_string(navigationMode()) +
         ", \"gpsState\": " + std::to_string(gpsState()) +
         ", \"language\": " + jsonString(utf16ToUtf8(context.language())) +
         ", \"skinFolder\": " + jsonString(skinLibrary_->folder()) +
         ", \"version\": " + jsonString(utf16ToUtf8(context.versionText())) +
         ", \"voiceFolder\": " + jsonString(utf16ToUtf8(context.voiceFolder())) + ", \"keyBindings\": [" + bindings +
         "], \"buttons\": {" + buttons + "}, \"column\": [" + column + "], \"columnOpen\": " +
         (modeColumnOpen_ ? "true" : "false") + ", \"buttonsHidden\": " + (buttonsHidden_ ? "true" : "false") +
         ", \"savedMapMode\": " + std::to_string(savedMapMode_) + ", \"centre\": " + centre + "}";
}

}  // namespace korvane
