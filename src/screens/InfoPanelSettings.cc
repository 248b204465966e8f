/*
 * Builds a dialog with one list page, in which each pane kind is a row keyed by its PaneKind
 * number written in decimal. createPages reads the pane's stored setting, turns it into a kind and
 * selects the row with that key. onNext goes the other way: it parses the selected key back to a
 * kind and writes that kind's setting value before the base class finishes the step.
 */
#include "screens/InfoPanelSettings.h"

#include <memory>
#include <string>

#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/decimal_reading.h"
#include "foundation/settings/rwb_operator.h"
#include "screens/NavigationScreen.h"

namespace korvane {
namespace {

constexpr uint32_t kPane1Title = 343;
constexpr uint32_t kPane2Title = 344;

struct Row {
  uint32_t text;
  PaneKind kind;
};

// The position row (kind 8) stands for latitude and longitude together.
constexpr Row kRows[] = {{325, kPaneDst}, {326, kPaneTta},  {327, kPaneEta},  {328, kPaneTtm},
                         {329, kPaneAlt}, {330, kPaneSpd},  {331, kPaneAzi},  {332, kPaneSat},
                         {333, kPaneLat}, {345, kPaneTime}, {346, kPaneDate}, {115, kPaneGpsTime}};

// Only 1 means the first pane; every other number falls to the second.
const char16_t* settingOf(int pane) { return pane == 1 ? u"/NAV/pane1" : u"/NAV/pane2"; }

}  // namespace

InfoPanelSettings::InfoPanelSettings(ResourceContainer& context, int pane)
    : Dialog(context, kNextAndClose), pane_(pane) {}

void InfoPanelSettings::createPages() {
  auto list = std::make_unique<ListViewPage>(context(), false);
  list_ = list.get();
  addPage(std::move(list));
  list_->setTitleById(pane_ == 1 ? kPane1Title : kPane2Title);
  list_->setListMode(ListView::kOneLine);
  for (const Row& row : kRows) {
    list_->addRow(context().translator()->translateId(row.text), std::to_string(row.kind), u"", 0, 0, {});
  }
  int current = paneKindOf(context().setting(settingOf(pane_), u""));
  // Longitude has no row in kRows, so its key would match nothing; the latitude row stands in for
  // it.
  if (current == kPaneLon) current = kPaneLat;
  list_->selectKey(std::to_string(current));
}

void InfoPanelSettings::onNext(platform::WindowHandle host) {
  const std::optional<int> read = nolt::readDecimal<int>(list_->selectedKey(), {.cRuntime = true});
  // Returning before Dialog::onNext leaves the settings untouched.
  if (list_->list().selectedIndex() < 0 || !read) return;
  const int kind = *read;
  beacon::RWBOperator settings(*context().settingsDocument(), u"/");
  if (kind == kPaneLat) {
    settings.setString(u"/NAV/pane1", kPaneKinds[kPaneLat].settingValue);
    settings.setString(u"/NAV/pane2", kPaneKinds[kPaneLon].settingValue);
  } else {
    settings.setString(settingOf(pane_), kPaneKinds[kind].settingValue);
  }
  Dialog::onNext(host);
}

}  // namespace korvane
