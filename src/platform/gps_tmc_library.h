// The combined GPS/TMC receiver library: a closed driver that owns the serial
// port, reports to a window by posting messages, hands over raw NMEA on
// request and steers the FM tuner. No such library exists on this system, so
// the process's library is one that always fails (initialisation answers
// non-zero, queries deliver nothing, commands do nothing); tests install
// their own through setGpsTmcLibrary. Nothing loads outside modules.
//
// The calls keep the library's own names; every call is made on the GUI
// thread.
#ifndef AMBREL_PLATFORM_GPS_TMC_LIBRARY_H_
#define AMBREL_PLATFORM_GPS_TMC_LIBRARY_H_

#include <cstdint>

#include "platform/window.h"

namespace platform {

class GpsTmcLibrary {
 public:
  // Characters of the buffer GpsTmc_GetRdsStation fills.
  static constexpr int kStationNameLength = 9;
  // Bytes of the buffer GpsTmc_ReadRawNMEA fills.
  static constexpr int kRawNmeaLength = 128;

  virtual ~GpsTmcLibrary() = default;

  // Opens the port and starts reporting to `window`; 0 on success.
  virtual int GpsTmc_InitV4(WindowHandle window, int port, int baudRate, uint32_t flags) = 0;
  // Stops the library.
  virtual void GpsTmc_Uninit() = 0;
  // The location table numbers whose TMC messages the library passes on.
  virtual void GpsTmc_DefineValidLtns(const uint16_t* tables, int count) = 0;
  virtual void GpsTmc_SetStationFilter(int first, int second) = 0;
  // A tuner command with its argument (frequencies in 100 kHz units).
  virtual void GpsTmc_ControlTuner(int command, int argument) = 0;
  // Non-zero when `frequency` now holds the tuned frequency (100 kHz units).
  virtual int GpsTmc_GetTunerFrequency(int* frequency) = 0;
  // Non-zero when `name` (kStationNameLength characters) holds the station
  // name, zero-ended when shorter.
  virtual int GpsTmc_GetRdsStation(int* value, char16_t* name) = 0;
  // Non-zero when raw NMEA bytes were placed in `buffer` (at most `length`);
  // 0 when nothing is left.
  virtual int GpsTmc_ReadRawNMEA(unsigned char* buffer, int length) = 0;
};

// Replaces the process's library; nullptr restores the failing default. The
// library must outlive its use.
void setGpsTmcLibrary(GpsTmcLibrary* library);
GpsTmcLibrary& gpsTmcLibrary();

}  // namespace platform

#endif  // AMBREL_PLATFORM_GPS_TMC_LIBRARY_H_
