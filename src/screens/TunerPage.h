// The tuner page (template 425): the station and frequency line 1087 under
// the label 1085, and four skin buttons: tune up 1081, tune down 1082,
// enter a frequency 1083 and automatic station search 1084, whose picture
// shows whether the search is on. While it is on, the three tuning buttons
// are disabled. Each button runs one action of the screen.
#ifndef AMBREL_SCREENS_TUNER_PAGE_H_
#define AMBREL_SCREENS_TUNER_PAGE_H_

#include <memory>
#include <string_view>

#include "app/ScreenEvents.h"
#include "app/Wizard.h"

namespace platform {
class Font;
}

namespace korvane {

class TunerPage : public Wizard::WizardPage {
 public:
  static constexpr int kTemplate = 425;
  static constexpr int kTuneUp = 1081;
  static constexpr int kTuneDown = 1082;
  static constexpr int kEnterFrequency = 1083;
  static constexpr int kAutomatic = 1084;
  static constexpr int kStation = 1087;

  // The actions are not owned and must outlive the page.
  TunerPage(ResourceContainer& context, AEvent* tuneUp, AEvent* tuneDown, AEvent* enterFrequency,
            AEvent* automatic);
  ~TunerPage() override;

  void setAutomatic(bool on);
  void setStationText(std::u16string_view text);

  void layout() override;
  void onCommand(int id, int notifyCode, intptr_t lParam) override;
  void onDrawItem(uintptr_t wParam, intptr_t lParam) override;
  platform::WindowHandle create(platform::WindowHandle parent) override;

 private:
  void place(int controlId, int x, int y, int width, int height);
  int pictureOf(int controlId) const;

  AEvent* tuneUp_;
  AEvent* tuneDown_;
  AEvent* enterFrequency_;
  AEvent* automaticEvent_;
  bool automatic_ = true;
  std::unique_ptr<platform::Font> labelFont_;    // kind 3
  std::unique_ptr<platform::Font> stationFont_;  // kind 4
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TUNER_PAGE_H_
