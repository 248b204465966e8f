#include "screens/OdometerGui.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/Dialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "foundation/sphere_distance.h"
#include "foundation/user_folders.h"
#include "platform/clock.h"
#include "foundation/xml/xml_node.h"
#include "mapdata/AtlasTree.h"
#include "screens/AGpsTmcGui.h"
#include "screens/ActiveOwner.h"
#include "screens/DamagedDocument.h"
#include "screens/DocumentRoot.h"
#include "screens/OdometerManager.h"

namespace korvane {
namespace {

constexpr char16_t kOdometerRoot[] = u"odometer";
constexpr uint32_t kPrivateText = 194;
constexpr uint32_t kBusinessText = 185;
constexpr uint32_t kResetTitle = 172;
constexpr uint32_t kResetPrivateText = 188;
constexpr uint32_t kResetBusinessText = 195;
constexpr uint32_t kResetAllText = 196;

// The counter at `path`; 0, with a warning, when it is missing or no
// unsigned number.
uint32_t readCounter(const beacon::ROperator& document, std::u16string_view path) {
  const std::u16string text = document.getString(path, std::nothrow);
  uint64_t value = 0;
  bool valid = !text.empty() && text.size() <= 10;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') valid = false;
    value = value * 10 + (c - u'0');
  }
  if (valid && value <= UINT32_MAX) return static_cast<uint32_t>(value);
  logWarning(Logger::instance(), false, u"Odometer value %ls unreadable, counted from 0.",
             std::u16string(path).c_str());
  return 0;
}

bool askReset(ResourceContainer& context, uint32_t messageId) {
  MessageDialog question(context, Dialog::kNextAndClose, 1);
  question.setTextIds(kResetTitle, messageId);
  return question.showModal(activeOwner(context)) == kAnswerYes;
}

}  // namespace

OdometerGui::OdometerGui(AGpsTmcGui& gps, ResourceContainer& context)
    : gps_(gps), context_(context), lastSave_(platform::tickCount()) {
  load();
  gpsState_ = gps_.gpsState();
  gps_.addGpsListener(&listener_);
  registered_ = true;
}

OdometerGui::~OdometerGui() { close(); }

// A document that cannot be read is moved aside first, so that the exit's
// save never writes over the driver's counters and the run starts from the
// default document.
void OdometerGui::load() {
  settingsFilePair(context_.atlas()->appSetting(u"odometer"), path_);
  moveAsideWhenDamaged(path_, kOdometerRoot);
  if (!fileExists(path_, false)) {
    std::u16string source = context_.atlas()->appSetting(u"odometer_def");
    if (source.empty()) source = context_.atlas()->appSetting(u"odometer");
    copyFile(path_, source, true);
  }
  beacon::Doc document;
  try {
    document.open(path_);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    logWarning(Logger::instance(), false, u"Odometer document %ls unreadable, counting from 0.", path_.c_str());
    return;
  }
  const beacon::ROperator values(document, u"/");
  private_ = readCounter(values, u"/distance/private");
  business_ = readCounter(values, u"/distance/business");
  total_ = readCounter(values, u"/distance/total");
  const std::u16string counter = values.getString(u"/counter", std::nothrow);
  if (!values.exists(u"/counter")) logWarning(Logger::instance(), false, u"Odometer without active counter.");
  if (counter == u"private") active_ = kPrivate;
  if (counter == u"business") active_ = kBusiness;
}

// The document is written whole, so one that lacks a value comes out
// complete; a damaged one kept in place (it could not be moved aside) is
// not written over.
void OdometerGui::save() {
  if (isDamagedDocument(path_, kOdometerRoot)) {
    NOLT_THROW(nolt::exception, "Can't save file '%ls': it is damaged.", path_.c_str());
  }
  std::u16string counter = active_ == kPrivate ? u"private" : u"business";
  if (active_ == kNone) counter = storedCounterText();
  const XmlNode top = XmlNode::newDocument(kOdometerRoot, true);
  const XmlNode root = documentRoot(top, kOdometerRoot);
  const XmlNode distance = root.addChild(u"distance");
  distance.addChild(u"private").addText(nolt::formatInt64(private_));
  distance.addChild(u"business").addText(nolt::formatInt64(business_));
  distance.addChild(u"total").addText(nolt::formatInt64(total_));
  root.addChild(u"counter").addText(counter);
  errno = 0;
  if (!top.saveToFile(path_)) {
    // The writer leaves the system's reason in errno.
    const char* reason = errno != 0 ? std::strerror(errno) : "write failed";
    NOLT_THROW(nolt::exception, "Can't save file '%ls': %hs.", path_.c_str(), reason);
  }
  unsaved_ = false;
  lastSave_ = platform::tickCount();
}

std::u16string OdometerGui::storedCounterText() const {
  if (!fileExists(path_, false)) return u"none";
  beacon::Doc document;
  try {
    document.open(path_);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return u"none";
  }
  const beacon::ROperator values(document, u"/");
  return values.exists(u"/counter") ? values.getString(u"/counter", std::nothrow) : u"none";
}

void OdometerGui::close() {
  if (registered_) gps_.removeGpsListener(&listener_, true);
  registered_ = false;
  previous_.reset();
  manager_.reset();
}

intptr_t OdometerGui::showManager(platform::WindowHandle parent) {
  manager_ = std::make_unique<OdometerManager>(context_, private_, business_, total_, activeCounterText());
  const intptr_t result = manager_->doModal(parent);
  manager_.reset();
  return result;
}

void OdometerGui::setActiveCounter(int counter) {
  if (counter == 0) active_ = kPrivate;
  if (counter == 1) active_ = kBusiness;
  refreshManager();
}

void OdometerGui::resetCounters(int counter) {
  if (counter == 0 && askReset(context_, kResetPrivateText)) private_ = 0;
  if (counter == 1 && askReset(context_, kResetBusinessText)) business_ = 0;
  if (counter == 3 && askReset(context_, kResetAllText)) private_ = business_ = total_ = 0;
  refreshManager();
}

uint32_t OdometerGui::activeCounterText() const {
  if (active_ == kPrivate) return kPrivateText;
  if (active_ == kBusiness) return kBusinessText;
  return 0;
}

std::string OdometerGui::dumpJson() const {
  return "{\"private\": " + std::to_string(private_) + ", \"business\": " + std::to_string(business_) +
         ", \"total\": " + std::to_string(total_) + ", \"active\": " + std::to_string(active_) + "}";
}

// Replayed fixes are not counted; an invalid fix is merged but counts
// nothing, so the next valid one counts from the last counted point.
void OdometerGui::onData(const GpsFixRecord& fix) {
  if (gpsState_ != gpstmc::AGpsTmc::kLive) return;
  gpsFixMerge(fix_, fix);
  if (fix_.fix == GpsFixRecord::kNoFix || fix_.fix == 0 || !gpsFixHasPosition(fix_)) return;
  // An implausible position counts nothing and moves nothing; the fix that
  // ends a consistent run of them (a real jump) starts counting afresh.
  if (!plausibility_.plausible(fix_)) {
    if (plausibility_.accept(fix_)) previous_ = TmPoint<int>{fix_.longitude, fix_.latitude};
    return;
  }
  plausibility_.accept(fix_);
  const TmPoint<int> position{fix_.longitude, fix_.latitude};
  // Standing: the receiver's scatter is not driving. A receiver without
  // speeds is judged by the speed of its fixes.
  const int16_t speed = plausibility_.speed();
  if (speed != GpsFixRecord::kNoSpeed && speed < kMovingSpeed) {
    previous_ = position;
    return;
  }
  countStep(position);
  if (unsaved_ && platform::tickCount() - lastSave_ >= kSaveEvery) saveWhileCounting();
}

void OdometerGui::onState(int state) {
  gpsState_ = state;
  previous_.reset();
  fix_ = clearedGpsFix();
  plausibility_.reset();
}

void OdometerGui::countStep(TmPoint<int> position) {
  if (active_ == kNone) return;
  if (!previous_) {
    previous_ = position;
    return;
  }
  // The counters take whole metres and the rest waits for the next step,
  // so that short steps add up to the distance driven: a counter is the
  // distance rounded to the metre.
  uncounted_ += nolt::distanceMas(*previous_, position);
  const double whole = std::max(0.0, std::floor(uncounted_ + 0.5));
  uncounted_ -= whole;
  const uint32_t metres = static_cast<uint32_t>(whole);
  previous_ = position;
  if (active_ == kBusiness) business_ += metres;
  if (active_ == kPrivate) private_ += metres;
  total_ += metres;
  unsaved_ = unsaved_ || metres != 0;
  refreshManager();
}

// A failed save while driving is logged and tried again after the next
// period; the counters stay in memory.
void OdometerGui::saveWhileCounting() {
  try {
    save();
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    lastSave_ = platform::tickCount();
    logWarning(Logger::instance(), false, u"Odometer not saved: %hs", e.what());
  }
}

void OdometerGui::refreshManager() {
  if (manager_) manager_->showValues(private_, business_, total_, activeCounterText());
}

}  // namespace korvane
