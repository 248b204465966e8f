/*
 * Runs saves, turns a failed one into a text and shows it to the driver. saveSettingsNow ties the
 * steps together: it notes the old values, writes the new ones, saves through saveFailureReason
 * and, on a reason, undoes the writes before showing the message.
 */
#include "screens/SaveFailureMessage.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "platform/text_codec.h"

namespace korvane {

namespace {

constexpr uint32_t kSaveFailureTitle = 227;

}  // namespace

std::u16string saveFailureReason(const std::function<void()>& save) {
  // Cleared so that an error left by an earlier call is not reported as this failure's reason.
  errno = 0;
  try {
    save();
    return {};
  } catch (const nolt::exception& e) {
    // The files' writes leave the system's reason in errno.
    const int error = errno;
    // errno was copied first because logging may overwrite it.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    // The fallback text keeps the answer from being empty, which callers take for success.
    return platform::utf8ToUtf16(error != 0 ? std::strerror(error) : "write failed");
  }
}

void showSaveFailure(ResourceContainer& context, platform::WindowHandle parent, uint32_t textId,
                     const std::u16string& reason) {
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTexts(context.translator()->translateId(kSaveFailureTitle),
                   context.translator()->translateId(textId) + u"\n" + reason);
  message.showModal(parent);
}

bool saveSettingsNow(ResourceContainer& context, platform::WindowHandle parent, uint32_t textId,
                     const std::vector<SettingChange>& changes) {
  beacon::RWBOperator settings(*context.settingsDocument(), u"/");
  // A key that was missing is removed again: its reader's default holds.
  std::vector<std::optional<std::u16string>> before;
  // One entry is pushed per change, so before[i] belongs to changes[i] in the undo loop.
  for (const auto& [key, value] : changes) {
    before.push_back(settings.exists(key) ? std::optional(settings.getString(key, std::nothrow)) : std::nullopt);
    settings.setString(key, value);
  }
  const std::u16string failure = saveFailureReason([&context] { context.settingsDocument()->save(); });
  if (failure.empty()) return true;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (before[i]) {
      settings.setString(changes[i].first, *before[i]);
    } else {
      settings.remove(changes[i].first);
    }
  }
  showSaveFailure(context, parent, textId, failure);
  return false;
}

}  // namespace korvane
