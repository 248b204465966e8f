// A page of static texts laid out for its template, optionally with a skin
// picture centred at its top:
//   86, 94   one message text 1078 (86 below the picture)
//   99       a heading 1077 and three label/value rows 1071-1076
//   103      the information page 1036-1046
//   151      the device test rows 1062-1077 and a box 1078
// Any other template is left as it is.
#ifndef AMBREL_APP_STATIC_PAGE_H_
#define AMBREL_APP_STATIC_PAGE_H_

#include <memory>

#include "app/Wizard.h"

namespace korvane {

class StaticPage : public Wizard::WizardPage {
 public:
  // The font is kind 0 up to a work area 800 wide, else kind 3.
  StaticPage(ResourceContainer& context, int templateId, int pictureId);

  void layout() override;
  // Blends the picture centred across the page, u(2) below the title bar.
  void onPaint(platform::Dc& hdc, const platform::Rect& rect) override;
  platform::WindowHandle create(platform::WindowHandle parent) override { return createFromTemplate(parent); }

 private:
  // The page area below the title bar.
  static platform::Rect area();
  void place(int controlId, int x, int y, int width, int height);
  void setFonts(int firstId, int lastId);
  int textWidth(std::u16string_view text);
  // The width of the text a control holds (its first 64 characters).
  int ownTextWidth(int controlId);
  // trunc(1.1 x the font's text height).
  int rowHeight() const;
  void layoutMessage(const platform::Rect& r);
  void layoutCounters(const platform::Rect& r);
  void layoutInformation(const platform::Rect& r);
  void layoutDeviceTest(const platform::Rect& r);

  int pictureId_;
  std::unique_ptr<platform::Font> font_;
};

}  // namespace korvane

#endif  // AMBREL_APP_STATIC_PAGE_H_
