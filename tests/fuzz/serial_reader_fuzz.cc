// What a serial receiver sends, through the serial source's reader pass:
// each file of the input is what arrived before one pass, read from a
// device double by the NMEA and GNS-tuner decoders of the source's set,
// the fixes posted to the source window and the tuner records handed on,
// as the reader thread does every 250 ms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "gps/ComSourceThread.h"
#include "gps/GSatDecoder.h"
#include "gps/GpsPoster.h"
#include "gps/NmeaDecoder.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/SourceMessages.h"
#include "gps/Tuner.h"
#include "gps/memory_device.h"
#include "platform/window.h"

namespace {

class NullTuner : public gpstmc::ATuner {
 public:
  NullTuner() : ATuner(platform::kNoWindow, u"") {}
  void onDecoded(const TunerRecord*) override {}
};

platform::WindowHandle sourceWindow() {
  static const platform::WindowHandle window = [] {
    platform::registerClass(u"serial_reader_fuzz", platform::defaultWindowProcedure);
    return platform::createWindow(u"serial_reader_fuzz", u"", nullptr);
  }();
  return window;
}

// Takes the posted fixes, which own their record.
void takePosted(platform::WindowHandle window) {
  platform::Message message;
  while (platform::peekMessage(message, window, gpstmc::kWmGpsFix, gpstmc::kWmGpsFix)) {
    gpstmc::takeGpsFix(message.lParam);
  }
  while (platform::peekMessage(message, window, 0, UINT32_MAX)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::WindowHandle window = sourceWindow();
  gpstest::MemoryDevice device;
  protocol::NmeaDecoder nmea(true);
  protocol::GSatDecoder gsat;
  protocol::Protocols decoders(&device);
  decoders.addDecoder(&nmea);
  decoders.addDecoder(&gsat);
  GpsPoster poster(window);
  NullTuner tuner;
  for (const std::string& arrived : fuzzfiles::split(data, size)) {
    device.incoming += arrived;
    gpstmc::readerPass(decoders, &poster, &gsat, &tuner);
    if (device.bufferedBytes() > device.capacity()) fuzzfiles::fail("the receive buffer holds more than it can");
    takePosted(window);
  }
  return 0;
}
