#include "screens/OdometerGui.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/Dialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "foundation/sphere_distance.h"
#include "foundation/user_folders.h"
#include "foundation/xml/xml_node.h"
#include "mapdata/AtlasTree.h"
#include "screens/AGpsTmcGui.h"
#include "screens/ActiveOwner.h"
#include "screens/OdometerManager.h"

namespace korvane {
namespace {

constexpr char16_t kRoot[] = u"odometer";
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

// Writes a fresh document without counters at `path`; a failure throws
// "Can't save file '<path>': <reason>.".
void createDocument(const std::u16string& path) {
  errno = 0;
  if (XmlNode::newDocument(kRoot, true).saveToFile(path)) return;
  // The writer leaves the system's reason in errno.
  const char* reason = errno != 0 ? std::strerror(errno) : "write failed";
  NOLT_THROW(nolt::exception, "Can't save file '%ls': %hs.", path.c_str(), reason);
}

bool askReset(ResourceContainer& context, uint32_t messageId) {
  MessageDialog question(context, Dialog::kNextAndClose, 1);
  question.setTextIds(kResetTitle, messageId);
  return question.showModal(activeOwner(context)) == kAnswerYes;
}

}  // namespace

OdometerGui::OdometerGui(AGpsTmcGui& gps, ResourceContainer& context) : gps_(gps), context_(context) {
  load();
  gpsState_ = gps_.gpsState();
  gps_.addGpsListener(&listener_);
  registered_ = true;
}

OdometerGui::~OdometerGui() { close(); }

void OdometerGui::load() {
  settingsFilePair(context_.atlas->appSetting(u"odometer"), path_);
  if (!fileExists(path_, false)) {
    std::u16string source = context_.atlas->appSetting(u"odometer_def");
    if (source.empty()) source = context_.atlas->appSetting(u"odometer");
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

void OdometerGui::save() {
  beacon::Doc document;
  if (!fileExists(path_, false)) createDocument(path_);
  try {
    document.open(path_);
  } catch (const nolt::exception& e) {
    // An unreadable document is replaced by a fresh one holding the counters.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    createDocument(path_);
    document.open(path_);
  }
  beacon::RWBOperator values(document, u"/");
  values.setUInt(u"/distance/private", private_);
  values.setUInt(u"/distance/business", business_);
  values.setUInt(u"/distance/total", total_);
  if (active_ == kPrivate) values.setString(u"/counter", u"private");
  if (active_ == kBusiness) values.setString(u"/counter", u"business");
  document.save();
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
  countStep(TmPoint<int>{fix_.longitude, fix_.latitude});
}

void OdometerGui::onState(int state) {
  gpsState_ = state;
  previous_.reset();
  fix_ = clearedGpsFix();
}

void OdometerGui::countStep(TmPoint<int> position) {
  if (active_ == kNone) return;
  if (!previous_) {
    previous_ = position;
    return;
  }
  const uint32_t metres = static_cast<uint32_t>(std::lround(nolt::distanceMas(*previous_, position)));
  previous_ = position;
  if (active_ == kBusiness) business_ += metres;
  if (active_ == kPrivate) private_ += metres;
  total_ += metres;
  refreshManager();
}

void OdometerGui::refreshManager() {
  if (manager_) manager_->showValues(private_, business_, total_, activeCounterText());
}

}  // namespace korvane
