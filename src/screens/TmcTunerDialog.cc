/*
 * Runs the tuner screen by passing the page's button events to the application's tuner operations
 * and writing the result back to the page. The display is read afresh from the application by
 * refresh(), which runs after a button action, a timer tick or a station report. automatic_ is the
 * state shared by the page, the tuner and the stored frequency: it decides whether a reported
 * station is saved. createPages() must run first, since the handlers write through page_, and
 * stopListening() ends both sources of callbacks.
 */
#include "screens/TmcTunerDialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/InputDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "foundation/number_text.h"
#include "platform/text_codec.h"
#include "screens/TunerPage.h"

namespace korvane {
namespace {

constexpr uint32_t kTunerTitle = 428;
constexpr uint32_t kEnterTitle = 432;
constexpr uint32_t kRefusedTitle = 227;
constexpr uint32_t kRefusedText = 433;
constexpr uint32_t kRefreshPeriod = 2000;  // ms
constexpr int kLowestTenths = 875;
constexpr int kHighestTenths = 1080;
constexpr std::u16string_view kFrequencyKey = u"/TMC/frequency";
// Whole MHz beyond any tunable frequency: longer numbers stop growing, so
// they stay out of range without overflowing.
constexpr long long kSaturatedMhz = 100000;

}  // namespace

TmcTunerDialog::TmcTunerDialog(ResourceContainer& context)
    : ClassicWizard(context), automatic_(readSettingOr(context, kFrequencyKey, u"0") == u"0") {}

TmcTunerDialog::~TmcTunerDialog() { stopListening(); }

// Reads digits with at most one point; a sign, a blank or a second point makes the whole text
// invalid, and so does a text without digits, such as ".". Further decimals only count as "more
// than the tenth": "87.45" gives 870 + 4 + 1 = 875, while "87.40" stays 874.
std::optional<int> TmcTunerDialog::tenthsOfMhz(std::u16string_view text) {
  long long whole = 0;
  int firstDecimal = 0;
  bool digits = false, point = false, decimals = false, beyondTenths = false;
  for (char16_t c : text) {
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c - u'0';
    digits = true;
    if (!point) {
      whole = std::min(whole * 10 + digit, kSaturatedMhz);
    } else if (!decimals) {
      firstDecimal = digit;
      decimals = true;
    } else if (digit != 0) {
      beyondTenths = true;
    }
  }
  if (!digits) return std::nullopt;
  return static_cast<int>(whole * 10 + firstDecimal + (beyondTenths ? 1 : 0));
}

void TmcTunerDialog::createPages() {
  auto page = std::make_unique<TunerPage>(context(), &tuneUpEvent_, &tuneDownEvent_, &setFrqEvent_, &autoFrqEvent_);
  // The pointer is taken before the move, because addPage() receives the ownership.
  page_ = page.get();
  addPage(std::move(page));
  page_->setTitleById(kTunerTitle);
  page_->setAutomatic(automatic_);
  refresh();
  context().application()->setStationListener(&frqChangedEvent_);
  listening_ = true;
  timer_.setTickEvent(&tickEvent_);
  timer_.start(kRefreshPeriod);
}

void TmcTunerDialog::onOk(platform::WindowHandle host) {
  stopListening();
  ClassicWizard::onOk(host);
}

void TmcTunerDialog::stopListening() {
  timer_.stop();
  // The flag keeps a screen that never registered from clearing the application's listener, and
  // makes the second call, from the destructor after onOk(), harmless.
  if (!listening_) return;
  context().application()->setStationListener(nullptr);
  listening_ = false;
}

void TmcTunerDialog::refresh() {
  std::u16string station;
  bool flag = false;
  AKorvaneApplication& application = *context().application();
  application.getRdsStation(station, flag);
  const int tenths = application.tunerFrequency();
  if (!station.empty()) station += u" - ";
  // Tenths are split without floating point: 1015 becomes "101.5 MHz".
  station += nolt::formatInt64(tenths / 10) + u"." + nolt::formatInt64(tenths % 10) + u" MHz";
  page_->setStationText(station);
}

void TmcTunerDialog::tuneUp(platform::WindowHandle) {
  context().application()->tuneUp();
  refresh();
}

void TmcTunerDialog::tuneDown(platform::WindowHandle) {
  context().application()->tuneDown();
  refresh();
}

void TmcTunerDialog::enterFrequency(platform::WindowHandle) {
  // Asks again after a refused entry; only a valid frequency or a cancelled input leaves the loop.
  // Since parsing rounds up, "108.01" becomes 1081 and is refused.
  for (;;) {
    InputDialog input(context(), u"", false, false, u"", false, false);
    input.setTitleById(kEnterTitle);
    if (input.showModal(hostWindow()) != kAnswerYes) return;
    const std::optional<int> tenths = tenthsOfMhz(input.text());
    if (tenths && *tenths >= kLowestTenths && *tenths <= kHighestTenths) {
      context().application()->setTunerFrequency(*tenths);
      refresh();
      return;
    }
    MessageDialog refused(context(), Dialog::kNextOnly, 0);
    refused.setTextIds(kRefusedTitle, kRefusedText);
    refused.showModal(hostWindow());
  }
}

void TmcTunerDialog::toggleAutomatic(platform::WindowHandle) {
  // The flag changes before autoTune() is called, so a station reported from then on is saved or
  // ignored according to the new mode.
  automatic_ = !automatic_;
  page_->setAutomatic(automatic_);
  context().application()->autoTune(automatic_);
  if (automatic_) writeSetting(context(), kFrequencyKey, u"0");
}

void TmcTunerDialog::onStationChanged(int frequency) {
  refresh();
  // Tenths of MHz become kHz: 1015 is stored as 101500. Nothing is stored during the search, as
  // that would replace the 0 that marks it as on.
  if (!automatic_) writeSetting(context(), kFrequencyKey, nolt::formatInt64(static_cast<long long>(frequency) * 100));
}

}  // namespace korvane
