/*
 * Stands between the GPS hub and the map, the status strip and the odometer. A record from the hub
 * reaches DataEvent, which merges it into the kept fix, redraws the strip and applies the fix;
 * PresentEvent, kept last among the listeners, then refreshes the map. Commands run the other way,
 * mostly as plain calls to the hub, and liveWanted_ remembers whether a live receiver is wanted so
 * that the retry code knows when to stop. The constructor reads the switches from the settings and
 * save() writes centring, turning and the replay factor back.
 */
#include "screens/GpsTmcGui.h"

#include "app/AKorvaneApplication.h"
#include "app/AdvancedButton.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "gps/GpsTmc.h"
#include "gps/TmcMessageBoard.h"
#include <cstdlib>

#include "foundation/settings/r_operator.h"
#include "mapview/map_view.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"
#include "render/tour_list.h"
#include "screens/OdometerGui.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

// The dump sections and the driver command capture nothing and find the controller through this
// pointer, so they can still be called after it is gone and then answer "null" or an error text.
GpsTmcGui* dumped = nullptr;

}  // namespace

GpsTmcGui::GpsTmcGui(ResourceContainer& context)
    : context_(context),
      translatorCbk_(*context.translator()),
      entityReader_(context.userObjects()->entityReader()) {
  // The hub comes first, because the listeners below are registered with it and the odometer is
  // built on this controller.
  hub_ = gpstmc::createGpsTmc(*context_.settingsDocument(), *context_.atlas(), entityReader_, *context_.database(),
                              *context_.searchConfig(), translatorCbk_);
  hub_->addGpsListener(&dataEvent_);
  hub_->addGpsListener(&presentEvent_);
  hub_->setCantConnectListener(&connectionFailedEvent_);
  hub_->setTimeoutListener(&dataTimeoutEvent_);
  hub_->setReplayedListener(&dataReplayedEvent_);
  hub_->setRecordingFailedListener(&recordingFailedEvent_);
  createCarTour();
  createStatusStrip();
  odometer_ = std::make_unique<OdometerGui>(*this, context_);
  centred_ = context_.setting(u"/GPS/gpspositioncentered", u"no") == u"yes";
  rotate_ = context_.setting(u"/GPS/rotatemap", u"no") == u"yes";
  // A missing key reads as 0, which matches none of the offered speeds, so the speed list then
  // opens without a matching row.
  replaySpeed_ = beacon::ROperator(*context_.settingsDocument(), u"/")
                     .getUInt(u"/GPS/acceleratereplay", 0, std::nothrow);
  timeSync_ = context_.setting(u"/GPS/timesync", u"no") == u"yes";
  dumped = this;
  platform::registerDumpSection("gps", [] { return dumped != nullptr ? dumped->dumpJson() : "null"; });
  platform::registerDumpSection("odometer",
                                [] { return dumped != nullptr ? dumped->odometer_->dumpJson() : "null"; });
  platform::registerDriverCommand("gps-replay", [](std::string_view arguments) {
    return dumped != nullptr ? dumped->replayCommand(arguments) : std::string("no GPS controller");
  });
}

// "PATH [FACTOR]": the hub replays the log at the factor (1 when left out).
std::string GpsTmcGui::replayCommand(std::string_view arguments) {
  const std::string text(arguments);
  // The path may contain blanks, so only the part after the last one is tried as a factor. "my
  // logs/a.nmea 5" replays "my logs/a.nmea" at 5, while for "my logs/a.nmea" the tail
  // "logs/a.nmea" is no number and the whole text stays the path.
  const size_t blank = text.find_last_of(' ');
  std::string path = text;
  int factor = 1;
  if (blank != std::string::npos) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + blank + 1, &end, 10);
    // The first test refuses a tail without digits, the second one with something after them, such
    // as "5x".
    if (end != text.c_str() + blank + 1 && *end == '\0') {
      // strtol returns the nearest limit of long on overflow, so a number too large is turned away
      // here too and the cast to int loses nothing.
      if (value <= 0 || value > 1000) return "the factor must be 1 to 1000";
      factor = static_cast<int>(value);
      path = text.substr(0, blank);
    }
  }
  if (path.empty()) return "gps-replay PATH [FACTOR]";
  // The factor goes to the hub alone; replaySpeed_, which save() stores, is left as it was.
  hub_->setReplaySpeed(factor);
  // Keeps a pending retry timer from opening the live receiver: retryReceiver() gives up once this
  // is false.
  liveWanted_ = false;
  hub_->setMode(gpstmc::AGpsTmc::kReplay, platform::utf8ToUtf16(path));
  return "";
}

// The car's tour goes first, then the odometer (its listener leaves the
// hub), then the hub.
GpsTmcGui::~GpsTmcGui() {
  // A newer controller may have taken the pointer over, and its entry must stay.
  if (dumped == this) dumped = nullptr;
  // The window holds a pointer to this object, and its timer would call retryReceiver() through
  // it.
  destroyRetryWindow();
  context_.mapView()->tourList().removeTour(kCarTour);
  context_.aurora()->removeSprite(statusStrip_);
  odometer_->close();
  odometer_.reset();
  // Both listeners are members of this object, so they have to be off the hub's list before the
  // members are destroyed.
  hub_->removeGpsListener(&presentEvent_, true);
  hub_->removeGpsListener(&dataEvent_, true);
}

int GpsTmcGui::connect(bool on) {
  // Set before the mode changes, since the time-out and retry code reads it to decide whether to
  // open the receiver again.
  liveWanted_ = on;
  if (!on) {
    hub_->setMode(gpstmc::AGpsTmc::kOff, u"");
    hideGpsStatus();
    clearCarSymbol();
    context_.application()->resetMapRotation();
    return hub_->state();
  }
  // A hub that is already running, be it live or replaying, is not interrupted; the caller learns
  // the state from the result.
  if (hub_->state() != gpstmc::AGpsTmc::kOff) return hub_->state();
  hub_->setMode(gpstmc::AGpsTmc::kLive, u"");
  // Has to follow setMode(), because it shows nothing while the hub is off.
  showGpsStatus();
  return hub_->state();
}

int GpsTmcGui::gpsState() { return hub_->state(); }
bool GpsTmcGui::isRecording() { return hub_->isNmeaLogging(); }
// The presenting listener moves behind every new one.
void GpsTmcGui::addGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener) {
  // The map is then refreshed after the new listener has had the fix, so the picture includes what
  // that listener changed.
  hub_->removeGpsListener(&presentEvent_, false);
  hub_->addGpsListener(listener);
  hub_->addGpsListener(&presentEvent_);
}

void GpsTmcGui::removeGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener, bool wait) {
  hub_->removeGpsListener(listener, wait);
}

bool GpsTmcGui::addTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) {
  // False means that nothing was registered, as there is no TMC source or no board.
  if (hub_->tmcSource() == nullptr || hub_->messageBoard() == nullptr) return false;
  hub_->messageBoard()->addListener(listener);
  return true;
}

bool GpsTmcGui::removeTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) {
  if (hub_->tmcSource() == nullptr || hub_->messageBoard() == nullptr) return false;
  hub_->messageBoard()->removeListener(listener);
  return true;
}

void GpsTmcGui::toggleRotateMap() {
  rotate_ = !rotate_;
  // Switching off resets the map at once instead of leaving it at the last angle.
  if (!rotate_) context_.application()->resetMapRotation();
}

bool GpsTmcGui::toggleCentred() {
  centred_ = !centred_;
  return centred_;
}

void GpsTmcGui::setDataEnhancement(gpstmc::AGpsTmc::AGpsDataEnhancement* enhancement) {
  hub_->setDataEnhancement(enhancement);
}

gpstmc::AGpsTmc::AGpsEvent* GpsTmcGui::setTimeoutListener(gpstmc::AGpsTmc::AGpsEvent* listener) {
  return hub_->setTimeoutListener(listener);
}

gpstmc::AGpsTmc::AGpsEvent* GpsTmcGui::setCantConnectListener(gpstmc::AGpsTmc::AGpsEvent* listener) {
  return hub_->setCantConnectListener(listener);
}

void GpsTmcGui::restart() { hub_->restart(); }

rdstmc::ATmcDivertorBoardCbk* GpsTmcGui::tmcMessageBoard() { return hub_->messageBoard(); }

rdstmc::ATmcMessageBoard* GpsTmcGui::messageBoard() {
  // Unlike tmcMessageBoard(), this gives null without a TMC source even if the hub has a board.
  return hub_->tmcSource() != nullptr ? hub_->messageBoard() : nullptr;
}

int GpsTmcGui::tunerFrequency() { return hub_->tunerFrequency(); }
void GpsTmcGui::setTunerFrequency(int frequency) { hub_->setTunerFrequency(frequency); }
void GpsTmcGui::tuneUp() { hub_->tuneUp(); }
void GpsTmcGui::tuneDown() { hub_->tuneDown(); }
void GpsTmcGui::autoTune(bool on) { hub_->autoTune(on); }

void GpsTmcGui::setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) {
  hub_->setFrequencyListener(listener);
}

std::u16string GpsTmcGui::rdsStation(bool& flag) { return hub_->rdsStation(flag); }

// The clock switch is not written here, because GpsSettings stores its key at the press.
void GpsTmcGui::save() {
  beacon::RWBOperator gps(*context_.settingsDocument(), u"/");
  gps.setString(u"/GPS/gpspositioncentered", centred_ ? u"yes" : u"no");
  gps.setString(u"/GPS/rotatemap", rotate_ ? u"yes" : u"no");
  // A missing factor (read as 0) is kept as 1x: the hub divides by it.
  gps.setUInt(u"/GPS/acceleratereplay", replaySpeed_ == 0 ? 1 : replaySpeed_);
  odometer_->save();
}

void GpsTmcGui::DataEvent::onGpsData(const GpsFixRecord* fix) {
  // A record arriving proves that the receiver works again, so the retry state ends before the fix
  // is used; without a retry under way the call returns at once.
  owner_.endReceiverRetry();
  // Must come before the two calls below, which work from the merged record and not from the
  // incoming one.
  gpsFixMerge(fix_, *fix);
  owner_.drawStatus();
  owner_.applyFix(fix_);
}

// The record itself is ignored, since DataEvent has already applied it.
void GpsTmcGui::PresentEvent::onGpsData(const GpsFixRecord*) { owner_.context_.application()->refreshMap(); }

std::u16string GpsTmcGui::TmcTranslatorCbk::translate(const std::u16string& text) {
  return translator_.translateText(text);
}

}  // namespace korvane
