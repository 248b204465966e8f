// The go-to screen: a latitude page and a longitude page where the driver
// types a coordinate in degrees, minutes and seconds ("51 30 26", "-0,5",
// "S 33 52"); Next stays disabled while the shown page's text is not a
// usable coordinate (a text without a digit is not), also after turning
// pages. Running it (doModal) answers 100 when the driver finished with Next
// on the longitude page, 0 when the screen was closed.
#ifndef AMBREL_SCREENS_GOTO_DIALOG_H_
#define AMBREL_SCREENS_GOTO_DIALOG_H_

#include <string>
#include <string_view>

#include "app/ClassicWizard.h"
#include "app/InputPage.h"
#include "foundation/tm_point.h"

namespace korvane {

class GotoDialog : public ClassicWizard {
 public:
  static constexpr intptr_t kConfirmed = 100;
  // The coordinate of a page whose text is not usable.
  static constexpr int kUnusable = 0x7FFFFFFF;

  // An entry page for one coordinate, with the keyboard of digits and
  // letters; its limit is in radians.
  class CoordPage : public InputPage {
   public:
    CoordPage(ResourceContainer& context, std::u16string_view text, double limitDegrees, uint32_t titleId);

    // The entry page's, then the keyboard's layout 4.
    void onInitDialog() override;
    // The entry page's, then Next enabled exactly while the value is usable.
    void onCommand(int id, int notifyCode, intptr_t lParam) override;

    // The typed value in milliseconds of arc; kUnusable for a text without
    // a digit or a magnitude above the limit.
    int value() const { return valueOf(text(), limit_); }
    // {"value": value()} for the screens dump.
    std::string dumpItems() const override;
    static int valueOf(std::u16string_view text, double limitRadians);

   private:
    double limit_;
  };

  // `start`: x longitude, y latitude, milliseconds of arc.
  GotoDialog(ResourceContainer& context, TmPoint<int> start) : ClassicWizard(context), start_(start) {}

  // The latitude page (title 375, limit 90 degrees), then the longitude
  // page (376, 180 degrees), each starting with the start point's text.
  void createPages() override;
  // On the latitude page: the classic Next, then Next enabled while the
  // longitude page's text is usable; on the longitude page: ends the screen
  // with 100, or, for a point that no sheet of the atlas covers, says so and
  // stays.
  void onNext(platform::WindowHandle host) override;
  // The classic Back, then Next enabled while the latitude page's text is
  // usable.
  void onBack(platform::WindowHandle host) override;

  // x from the longitude page, y from the latitude page.
  TmPoint<int> point() const;
  // The latitude text, "; " and the longitude text, both formatted from
  // point().
  std::u16string pointText() const;

  // Milliseconds of arc as degrees, two-digit minutes and seconds with one
  // decimal, with symbols and "-" when negative.
  static std::u16string coordinateText(int mas);

 private:
  bool insideAtlas(TmPoint<int> point);
  // Next enabled exactly while the shown page's text is usable.
  void updateNext();

  TmPoint<int> start_;
  CoordPage* latitude_ = nullptr;   // owned by the wizard
  CoordPage* longitude_ = nullptr;  // owned by the wizard
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_GOTO_DIALOG_H_
