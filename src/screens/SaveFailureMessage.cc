#include "screens/SaveFailureMessage.h"

#include <cerrno>
#include <cstring>

#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform/text_codec.h"

namespace korvane {

namespace {

constexpr uint32_t kSaveFailureTitle = 227;

}  // namespace

std::u16string saveFailureReason(const std::function<void()>& save) {
  errno = 0;
  try {
    save();
    return {};
  } catch (const nolt::exception& e) {
    // The files' writes leave the system's reason in errno.
    const int error = errno;
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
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

}  // namespace korvane
