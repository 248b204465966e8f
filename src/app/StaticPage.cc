/*
 * Lays out the static texts of a wizard page and paints its picture. layout takes the page area
 * below the title bar and picks the arrangement by template number. The arrangements with rows
 * derive a centred column from the width of a reference text, then place row after row downwards
 * by moving y. Texts are measured in the font the controls are given, so the widths found here
 * match what they show.
 */
#include "app/StaticPage.h"

#include <algorithm>
#include <string>

#include "app/Aurora.h"
#include "app/FontFactory.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"

namespace korvane {
namespace {

// The reference texts whose width bounds the rows.
constexpr std::u16string_view kSevenTests = u"TEST TEST TEST TEST TEST TEST TEST";
constexpr std::u16string_view kEightTests = u"TEST TEST TEST TEST TEST TEST TEST TEST";
// Of a label's own text, at most this much is measured.
constexpr size_t kMeasuredLabel = 64;

constexpr int kStaticText = 1078;

int u(int n) { return scaledY(n); }

}  // namespace

StaticPage::StaticPage(ResourceContainer& context, int templateId, int pictureId)
    : WizardPage(context), pictureId_(pictureId), font_(createGdiFont(workAreaWidth(false) <= 800 ? 0 : 3)) {
  templateId_ = templateId;
}

platform::Rect StaticPage::area() {
  platform::Rect r;
  pageClientRect(r);
  r.top += titleBarHeight();
  return r;
}

void StaticPage::place(int controlId, int x, int y, int width, int height) {
  platform::setWindowPos(platform::getDlgItem(window(), controlId), x, y, width, height,
                         platform::kSwpNoZOrder | platform::kSwpNoActivate);
}

// Both ends count. The controls only borrow the font, so font_ must stay alive while they use it.
void StaticPage::setFonts(int firstId, int lastId) {
  for (int id = firstId; id <= lastId; ++id) {
    platform::sendMessage(platform::getDlgItem(window(), id), platform::kWmSetFont,
                          reinterpret_cast<uintptr_t>(font_.get()), 0);
  }
}

int StaticPage::textWidth(std::u16string_view text) {
  platform::Dc dc;
  dc.selectFont(font_.get());
  return dc.getTextExtent(text).cx;
}

int StaticPage::ownTextWidth(int controlId) {
  const std::u16string text = platform::windowText(platform::getDlgItem(window(), controlId));
  return textWidth(std::u16string_view(text).substr(0, kMeasuredLabel));
}

void StaticPage::layout() {
  const platform::Rect r = area();
  switch (templateId_) {
    case 86:
    case 94: layoutMessage(r); break;
    case 99: layoutCounters(r); break;
    case 103: layoutInformation(r); break;
    case 151: layoutDeviceTest(r); break;
    default: break;
  }
}

void StaticPage::layoutMessage(const platform::Rect& r) {
  setFonts(kStaticText, kStaticText);
  platform::Rect box = r;
  // Template 86 starts its text box below the picture; 94 uses the whole area.
  if (templateId_ == 86 && pictureId_ != 0) box.top += Aurora::loadSkinSize(pictureId_, *context().skinLibrary()).cy;
  const int inset = u(10);
  place(kStaticText, box.left + inset, box.top + inset, box.width() - 2 * inset, box.height() - 2 * inset);
}

int StaticPage::rowHeight() const { return static_cast<int>(1.1 * font_->cellHeight()); }

void StaticPage::layoutCounters(const platform::Rect& r) {
  setFonts(1071, 1077);
  const int total = std::min(textWidth(kSevenTests), r.width()) - u(10);
  // The value takes what the label leaves, so rounding loses no pixel: a total of 201 gives 140
  // and 61.
  const int label = static_cast<int>(0.7 * total);
  const int h = rowHeight();
  const int x0 = (r.width() - total) / 2;
  int y = r.top + (r.bottom - r.top) / 4;
  place(1077, x0, y, total, h);
  // Each id is a label with its value at the next id, so three steps place 1071 to 1076.
  for (int id : {1071, 1073, 1075}) {
    y += h + u(12);
    place(id, x0, y, label, h);
    place(id + 1, x0 + label, y, total - label, h);
  }
}

void StaticPage::layoutInformation(const platform::Rect& r) {
  setFonts(1036, 1046);
  const int total = std::min(textWidth(kEightTests), r.width() - u(3));
  const int half = total / 2;
  const int g = workAreaHeight(false) < 550 ? u(4) : u(10);
  const int halfGap = nint(g / 2.0);
  const int h = rowHeight();
  const int x0 = (r.width() - total) / 2;
  int y = r.top + 2 * g;
  place(1036, x0, y, total, h);
  y += h + 3 * g;
  // The version, the memory, the map data's attribution and the icons'
  // licence line (which their licences require whole) take the row beside their labels where
  // they fit, else a row of their own below them.
  auto labelledRow = [&](int label, int value, int labelWidth) {
    place(label, x0, y, labelWidth, h);
    // With a total of 400 and a label of 150, a value 260 wide exceeds the 250 left and gets the
    // next row at full width; y then moves on two rows instead of one.
    if (ownTextWidth(value) > total - labelWidth) {
      y += h;
      place(value, x0, y, total, h);
    } else {
      place(value, x0 + labelWidth, y, total - labelWidth, h);
    }
    y += h;
  };
  // One width for both rows lines up their values; it stops at half the column, so a long label
  // can't squeeze its value out.
  const int labels = std::min(half, std::max(ownTextWidth(1037), ownTextWidth(1040)) + u(4));
  labelledRow(1037, 1042, labels);
  y += halfGap;
  labelledRow(1040, 1041, labels);
  y += halfGap;
  // This row and the next size their label alone, so each value follows its own label's text.
  labelledRow(1043, 1044, ownTextWidth(1043));
  y += halfGap;
  labelledRow(1045, 1046, ownTextWidth(1045));
  y += 3 * g;
  place(1038, x0, y, total, h);
  y += h + halfGap;
  // Up to five rows, but not past the page's bottom.
  place(1039, x0, y, total, std::max(h, std::min(5 * h, r.bottom - y)));
}

void StaticPage::layoutDeviceTest(const platform::Rect& r) {
  setFonts(1062, 1078);
  const int total = std::min(textWidth(kSevenTests), r.width()) - u(10);
  const int label = static_cast<int>(0.6 * total);
  // The gap counts nine times: eight rows and a box of four row heights need 12 h + 9 gaps below
  // r.top.
  const int gap = screenOrientation() == 0 ? u(1) : isLandscapeArea() ? u(2) : u(8);
  const int h = rowHeight();
  const int x0 = (r.width() - total) / 2;
  int y = r.top + gap;
  // The ids follow no fixed step here, so each label is paired with its value by hand, from the
  // top row down.
  static constexpr int kRows[][2] = {{1068, 1069}, {1062, 1071}, {1063, 1073}, {1064, 1074},
                                     {1066, 1075}, {1070, 1076}, {1067, 1077}};
  for (const auto& row : kRows) {
    place(row[0], x0, y, label, h);
    place(row[1], x0 + label, y, total - label, h);
    y += h + gap;
  }
  place(1072, x0, y, label, h);
  y += h + gap;
  place(kStaticText, x0 + u(20), y, total, 4 * h);
}

void StaticPage::onPaint(platform::Dc& hdc, const platform::Rect& rect) {
  if (pictureId_ == 0) return;
  platform::SkinLibrary& skin = *context().skinLibrary();
  const platform::Size size = Aurora::loadSkinSize(pictureId_, skin);
  const int x = (rect.width() - size.cx) / 2;
  const platform::Rect box{x, rect.top + u(2), x + size.cx, rect.top + u(2) + size.cy};
  Aurora::blendSkin(hdc, &box, pictureId_, skin, kAlignNone, nullptr, 255);
  notePicture(pictureId_, box);
}

}  // namespace korvane
