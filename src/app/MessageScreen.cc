/*
 * Shows a platform message box and turns its reply into the program's answer codes.
 */
#include "app/MessageScreen.h"

#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "platform/message_box.h"

namespace korvane {

int showMessageScreen(ResourceContainer& context, uint32_t captionId, const std::u16string& text, int mode) {
  // Any mode other than kMessageYesNo falls back to a lone OK button.
  const unsigned style = mode == kMessageYesNo ? platform::kMbYesNo : platform::kMbOk;
  const int answer = platform::messageBox(context.translator->translateId(captionId), text, style);
  return answer == platform::kIdOk || answer == platform::kIdYes ? kAnswerYes : kAnswerNo;
}

}  // namespace korvane
