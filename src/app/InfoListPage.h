// A list page with an information text in a box above its list
// (template 149).
#ifndef AMBREL_APP_INFO_LIST_PAGE_H_
#define AMBREL_APP_INFO_LIST_PAGE_H_

#include <memory>
#include <string>
#include <string_view>

#include "app/ListViewPage.h"

namespace korvane {

class InfoListPage : public ListViewPage {
 public:
  static constexpr int kTemplate = 149;

  explicit InfoListPage(ResourceContainer& context);

  // Stores the text and invalidates the page without erasing it.
  void setText(std::u16string_view text);
  // The box, infoHeaderHeight high from the top of `rect` and one pixel
  // wider on both sides, outlined in black, with the text centred in it.
  void onPaint(platform::Dc& hdc, const platform::Rect& rect) override;

  const std::u16string& text() const { return text_; }
  // The text as a JSON string for the screens dump.
  std::string dumpItems() const override;

 private:
  std::u16string text_;
  std::unique_ptr<platform::Font> font_;  // kind 1
};

}  // namespace korvane

#endif  // AMBREL_APP_INFO_LIST_PAGE_H_
