// What a receiver source is built with.
#ifndef AMBREL_GPS_SOURCE_SETTINGS_H_
#define AMBREL_GPS_SOURCE_SETTINGS_H_

#include <string>

#include "platform/window.h"

struct SourceSettings {
  // TMC modes.
  static constexpr int kTmcNone = 0;
  static constexpr int kTmcGsatBtt = 1;
  static constexpr int kTmcLibrary = 2;
  static constexpr int kTmcGsat = 3;
  static constexpr int kTmcOpenTmc = 4;
  static constexpr int kTmcFile = 5;
  static constexpr int kTmcNavilock = 6;

  int port = 0;           // the serial port "COM<port>"
  int speed = 0;          // baud rate
  int tmcMode = kTmcNone;
  int frequency = 0;      // kHz, 0 for none
  std::u16string path;    // the TMC group log (mode 5: the replay file)
  int gps = 0;            // 1 when the source carries GPS fixes
  platform::WindowHandle window = platform::kNoWindow;  // where the reader posts
};

#endif  // AMBREL_GPS_SOURCE_SETTINGS_H_
