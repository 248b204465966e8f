/*
 * Runs a serial receiver on its own thread: init builds a chain of device, decoders, poster and
 * tuner from the settings, run repeats reader passes until a stop is requested, and cleanup takes
 * the chain apart. The parts hold raw pointers to one another, so the order of building and
 * deleting matters. The name of the last port that failed is shared by the whole process under a
 * lock.
 */
#include "gps/ComSourceThread.h"

#include <mutex>
#include <optional>
#include <string>

#include "foundation/logger.h"
#include "gps/GSatDecoder.h"
#include "gps/GpsPoster.h"
#include "gps/GsatTuner.h"
#include "gps/NmeaDecoder.h"
#include "gps/OpenTmcDecoder.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/SourceMessages.h"
#include "gps/SourceSettings.h"
#include "gps/Tuner.h"
#include "gps/linux_win32/COMDevice.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace gpstmc {
namespace {

// The port whose opening failed last: a receiver that is gone while it is
// opened again and again is logged once, not at every attempt.
std::mutex failedPortLock;
std::u16string failedPort;

// Whether the failure to open `port` is new (and so to be logged).
bool isNewFailure(const std::u16string& port) {
  // Comparing and storing under one lock lets only one of two threads failing on the same port
  // report it. Only one name is kept: failures of COM3, COM4, COM3 are all new, while COM3 twice
  // in a row is new once.
  std::lock_guard<std::mutex> hold(failedPortLock);
  if (failedPort == port) return false;
  failedPort = port;
  return true;
}

void forgetFailure(const std::u16string& port) {
  std::lock_guard<std::mutex> hold(failedPortLock);
  // Another port's success leaves the remembered failure alone.
  if (failedPort == port) failedPort.clear();
}

}  // namespace

ComSourceThread::ComSourceThread(const SourceSettings* settings) : settings_(settings) {}

ComSourceThread::~ComSourceThread() = default;

bool ComSourceThread::init() {
  const SourceSettings& settings = *settings_;
  device_ = std::make_unique<device::COMDevice>();
  serial_.portName = u"COM" + platform::utf8ToUtf16(std::to_string(settings.port));
  serial_.baudRate = settings.speed;
  serial_.byteSize = 8;
  serial_.parity = 0;
  serial_.stopBits = 0;
  serial_.readTimeout = kReadTimeout;
  if (device_->open(serial_)) {
    forgetFailure(serial_.portName);
    decoderSet_ = std::make_unique<protocol::Protocols>(device_.get());
  } else {
    if (isNewFailure(serial_.portName)) logWarning(Logger::instance(), false, u"Cant connect to the Com port!");
    // Posted at every failed attempt, even when the log line is held back.
    platform::postMessage(settings.window, kWmCantConnect, 0, 0);
    return false;
  }

  if (settings.gps != 0) {
    nmeaDecoder_ = std::make_unique<protocol::NmeaDecoder>(true);
    decoderSet_->addDecoder(nmeaDecoder_.get());
  }
  if (settings.tmcMode == SourceSettings::kTmcGsatBtt || settings.tmcMode == SourceSettings::kTmcGsat) {
    tmcDecoder_ = std::make_unique<protocol::GSatDecoder>();
  } else if (settings.tmcMode == SourceSettings::kTmcOpenTmc) {
    tmcDecoder_ = std::make_unique<protocol::OpenTmcDecoder>();
  }
  if (tmcDecoder_) decoderSet_->addDecoder(tmcDecoder_.get());

  if (settings.gps != 0) poster_ = std::make_unique<GpsPoster>(settings.window);
  switch (settings.tmcMode) {
    case SourceSettings::kTmcGsat:
      tuner_ = std::make_unique<GsatTuner>(decoderSet_.get(), settings.window, settings.frequency,
                                           settings.path);
      break;
    case SourceSettings::kTmcGsatBtt:
      tuner_ = std::make_unique<BttGsatTuner>(decoderSet_.get(), settings.window,
                                              settings.frequency, settings.path);
      break;
    case SourceSettings::kTmcOpenTmc:
      tuner_ = std::make_unique<OpenTmcTuner>(decoderSet_.get(), settings.window,
                                              settings.frequency, settings.path);
      break;
    default:
      break;
  }
  bool gpsReady = settings.gps == 0 || poster_;
  // A mode without a case above leaves the tuner null and makes init fail, unless it is kTmcNone.
  bool tmcReady = settings.tmcMode == SourceSettings::kTmcNone || (tuner_ && tmcDecoder_);
  return gpsReady && tmcReady;
}

void readerPass(protocol::ProtocolsDecoder& decoders, GpsPoster* poster, protocol::GSatDecoder* tmcDecoder,
                ATuner* tuner) {
  GpsFixRecord merged = clearedGpsFix();
  bool anyFix = false;
  bool anyRecord = false;
  std::optional<protocol::DecodeResults> results = decoders.decode();
  for (int fills = 1; results; ++fills) {
    auto fix = static_cast<const GpsFixRecord*>((*results)["NMEA"]);
    if (fix != nullptr) {
      gpsFixMerge(merged, *fix);
      anyFix = true;
    }
    if (tuner != nullptr && tmcDecoder != nullptr) {
      auto records = static_cast<const protocol::TunerRecordList*>((*results)[tmcDecoder->protocolName()]);
      if (records != nullptr) {
        for (const TunerRecord& record : *records) tuner->onDecoded(&record);
        anyRecord = anyRecord || !records->empty();
      }
    }
    // Checked before fetching more, so no fill is decoded and then dropped; what remains waits for
    // the next pass.
    if (fills == kMaxFillsPerPass) break;
    results = decoders.decodeReady();
  }
  if (poster != nullptr) poster->feed(anyFix ? &merged : nullptr);
  if (tuner != nullptr && !anyRecord) {
    TunerRecord nothing;
    nothing.kind = TunerRecord::kNothing;
    tuner->onDecoded(&nothing);
  }
}

void ComSourceThread::run() {
  while (state() != kStopRequested) {
    // A pass over a closed port still tells the poster and the tuner that
    // nothing came.
    if (!device_->isOpen()) reopen();
    readerPass(*decoderSet_, poster_.get(), tmcDecoder_.get(), tuner_.get());
    synchronization::sleep(kPassInterval);
  }
}

bool ComSourceThread::reopen() {
  const uint32_t now = platform::tickCount();
  if (!lost_) {
    lost_ = true;
    lastTry_ = now;
    logWarning(Logger::instance(), false, u"ComSourceThread - the port %ls failed; opening it again every %u ms",
               serial_.portName.c_str(), kReopenInterval);
    return false;
  }
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000B00
  // gives 3072 ms, enough for a new try.
  if (now - lastTry_ < kReopenInterval) return false;
  // Set before opening, so a failed try also waits the full interval. The same device object is
  // reopened, which keeps the decoder set's pointer to it valid.
  lastTry_ = now;
  if (!device_->open(serial_)) return false;
  lost_ = false;
  logWarning(Logger::instance(), false, u"ComSourceThread - the port %ls is open again", serial_.portName.c_str());
  return true;
}

void ComSourceThread::cleanup() {
  // Users go before what they point to: the tuner holds the decoder set, which in turn holds the
  // decoders and the device.
  poster_.reset();
  tuner_.reset();
  decoderSet_.reset();
  nmeaDecoder_.reset();
  tmcDecoder_.reset();
  device_.reset();
}

}  // namespace gpstmc
