// The message screen of the program: a box over the main window with the
// caption of text 227 ("Warning"), answered OK in mode 0 and Yes or No in
// mode 1. Answers follow the screens' convention: 42 for OK or Yes, 43
// otherwise.
#ifndef AMBREL_APP_MESSAGE_SCREEN_H_
#define AMBREL_APP_MESSAGE_SCREEN_H_

#include <cstdint>
#include <string>

namespace korvane {

class ResourceContainer;

constexpr int kMessageOk = 0;
constexpr int kMessageYesNo = 1;
constexpr int kAnswerYes = 42;
constexpr int kAnswerNo = 43;

// `captionId` is a text id of the context's translator.
int showMessageScreen(ResourceContainer& context, uint32_t captionId, const std::u16string& text, int mode);

}  // namespace korvane

#endif  // AMBREL_APP_MESSAGE_SCREEN_H_
