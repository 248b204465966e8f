/*
 * Drives the receiver library and turns its window messages into fixes, groups and tuner events.
 * start only initialises the library; the tuner is set up when the hardware message arrives, and
 * groups and NMEA come as messages of their own. A group is written to the log, if there is one,
 * before it is raised as an event. NMEA is read in pieces and merged into one fix, which may wait
 * in pending_ for the next delivery.
 */
#include "gps/GnsComSource.h"

#include <algorithm>
#include <array>

#include "foundation/logger.h"
#include "gps/TmcGroupLog.h"
#include "platform/clock.h"
#include "platform/gps_tmc_library.h"

namespace gpstmc {
namespace {

constexpr std::array<int, 15> kLibraryBaudRates = {110,   300,   600,   1200,  2400,
                                                   4800,  9600,  14400, 19200, 38400,
                                                   56000, 57600, 115200, 128000, 256000};
constexpr int kLocationTables = 15;
constexpr int kLowestTunable = 875;
constexpr int kHighestTunable = 1080;

platform::GpsTmcLibrary& library() { return platform::gpsTmcLibrary(); }

uint16_t lowWord(uint64_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t highWord(uint64_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

}  // namespace

GnsComSource::GnsComSource(const SourceSettings& settings)
    : ComSource(settings), nmeaDecoder_(true), pending_(clearedGpsFix()) {
  bool libraryMode = settings_.tmcMode == SourceSettings::kTmcLibrary ||
                     settings_.tmcMode == SourceSettings::kTmcNavilock;
  // The log belongs to the object and not to a start, so stopping and starting the same source
  // goes on in the same log.
  if (libraryMode && !settings_.path.empty()) log_ = TmcGroupLogWriter::create(settings_.path);
}

// Defaulted here because unique_ptr needs the complete TmcGroupLogWriter, which the header only
// forward-declares.
GnsComSource::~GnsComSource() = default;

// 4800 is listed and passes through; 31250 is not and becomes 38400.
int GnsComSource::libraryBaudRate(int speed) {
  bool listed = std::find(kLibraryBaudRates.begin(), kLibraryBaudRates.end(), speed) !=
                kLibraryBaudRates.end();
  return listed ? speed : kDefaultBaudRate;
}

void GnsComSource::start() {
  int failed = library().GpsTmc_InitV4(window(), settings_.port, libraryBaudRate(settings_.speed),
                                       kInitFlags);
  // Zero means success for this call, whereas zero from the read and query calls below means there
  // is nothing to use.
  if (failed == 0) {
    logWarning(Logger::instance(), false, u"TMC(gns): Gns GpsTmc API initialized. Waiting for a HW...");
  } else {
    logWarning(Logger::instance(), false, u"TMC(gns): Can't init Gns GpsTmc API.");
  }
}

void GnsComSource::stop() { library().GpsTmc_Uninit(); }

intptr_t GnsComSource::windowProc(platform::WindowHandle window, uint32_t message,
                                  uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kMsgStation:
      if (frequencyListener_ != nullptr) {
        frequencyListener_->onFrequencyChanged(static_cast<int>(lParam));
      }
      return 0;
    case kMsgNoHardware:
      logWarning(Logger::instance(), false, u"TMC(gns): Can't find any GNS hardware.");
      onCantConnect();
      library().GpsTmc_Uninit();
      return 0;
    case kMsgHardware:
      configureTuner();
      return 0;
    case kMsgGroup:
      onGroupMessage(wParam, lParam);
      return 0;
    case kMsgNmeaReady:
      readNmea();
      return 0;
    default:
      // Swallows 0x9010 to 0x9012, so that they do not reach the default procedure.
      if (message >= kMsgIgnoredFirst && message <= kMsgIgnoredLast) return 0;
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
  }
}

void GnsComSource::configureTuner() {
  uint16_t tables[kLocationTables];
  // The entries run from 0x01FF to 0x0FFF, with n in the high byte.
  for (int n = 1; n <= kLocationTables; ++n) tables[n - 1] = static_cast<uint16_t>(n * 0x100 + 0xFF);
  library().GpsTmc_DefineValidLtns(tables, kLocationTables);
  library().GpsTmc_SetStationFilter(0, 0);
  // The tuner counts in 100 kHz units, so a setting of 98500 is tuned as 985. Zero stands for no
  // configured station and starts a search.
  if (settings_.frequency != 0) {
    library().GpsTmc_ControlTuner(kTunerSet, settings_.frequency / 100);
  } else {
    library().GpsTmc_ControlTuner(kTunerSearch, 0);
  }
}

void GnsComSource::onGroupMessage(uintptr_t wParam, intptr_t lParam) {
  // The words travel in the low 32 bits of each parameter.
  uint64_t w = static_cast<uint64_t>(wParam);
  uint64_t l = static_cast<uint64_t>(lParam);
  // A wParam of 0x54A8D3C2 carries A = 0xD3C2 and B = 0x54A8; RdsGroup takes B, C and D first and
  // A last.
  RdsGroup group{highWord(w), lowWord(l), highWord(l), lowWord(w)};
  if (log_) log_->write(group);
  onRdsGroup(&group);
}

void GnsComSource::readNmea() {
  GpsFixRecord fix = clearedGpsFix();
  unsigned char buffer[platform::GpsTmcLibrary::kRawNmeaLength] = {};
  while (library().GpsTmc_ReadRawNMEA(buffer, sizeof buffer) != 0) {
    // Each piece is decoded on its own: a sentence cut between two pieces
    // is lost.
    protocol::RangeList ranges;
    uint32_t doneOffset = 0;
    const void* decoded = nmeaDecoder_.decode(buffer, sizeof buffer, ranges, doneOffset);
    if (decoded != nullptr) gpsFixMerge(fix, *static_cast<const GpsFixRecord*>(decoded));
    // The decoder is given the whole buffer each time, so without the zeroes a shorter piece would
    // be followed by remains of the one before.
    std::fill(std::begin(buffer), std::end(buffer), 0);
  }
  uint32_t now = platform::tickCount();
  // A zero tick means nothing was delivered yet, so the first fix goes out at once. After a
  // delivery at tick 5000, a fix at 5600 is merged and waits, and one at 6000 goes out together
  // with it. No timer is involved: a waiting fix leaves with a later NMEA message.
  if (lastPostTick_ == 0) {
    onGpsData(&fix);
    gpsFixClear(pending_);
    lastPostTick_ = now;
    return;
  }
  gpsFixMerge(pending_, fix);
  if (now - lastPostTick_ >= kDeliveryInterval) {
    onGpsData(&pending_);
    lastPostTick_ = now;
    gpsFixClear(pending_);
  }
}

int GnsComSource::tunerFrequency() {
  int frequency = 0;
  return library().GpsTmc_GetTunerFrequency(&frequency) != 0 ? frequency : 0;
}

void GnsComSource::setTunerFrequency(int frequency) {
  // The stop comes before the range check, so a value such as 874 ends a running search without
  // tuning anywhere.
  library().GpsTmc_ControlTuner(kTunerStop, 0);
  if (frequency >= kLowestTunable && frequency <= kHighestTunable) {
    library().GpsTmc_ControlTuner(kTunerSet, frequency);
  }
}

void GnsComSource::tuneUp() {
  library().GpsTmc_ControlTuner(kTunerStop, 0);
  library().GpsTmc_ControlTuner(kTunerUp, 0);
}

void GnsComSource::tuneDown() {
  library().GpsTmc_ControlTuner(kTunerStop, 0);
  library().GpsTmc_ControlTuner(kTunerDown, 0);
}

void GnsComSource::autoTune(bool on) {
  library().GpsTmc_ControlTuner(on ? kTunerSearch : kTunerStop, 0);
}

std::u16string GnsComSource::rdsStation(bool& flag) {
  flag = false;
  int value = 0;
  char16_t name[platform::GpsTmcLibrary::kStationNameLength] = {};
  if (library().GpsTmc_GetRdsStation(&value, name) == 0) return {};
  // When the name fills the array without a terminator, find answers the end of the array and the
  // whole of it is used.
  char16_t* end = std::find(std::begin(name), std::end(name), u'\0');
  return std::u16string(std::begin(name), end);
}

}  // namespace gpstmc
