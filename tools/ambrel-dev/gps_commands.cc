// "nmea": the NMEA decoder from the command line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command.h"
#include "gps/NmeaDecoder.h"
#include "gps_core/GpsFixRecord.h"

namespace ambrel_dev {
namespace {

// nmea decode FILE: each line decoded alone, as
// "lon lat alt speed course date time sats fix" (markers included) or "-".
int runNmea(const Arguments& args) {
  if (args.size() != 2 || args[0] != "decode") {
    std::fprintf(stderr, "usage: nmea decode FILE\n");
    return 2;
  }
  std::ifstream in(args[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", args[1].c_str());
    return 1;
  }
  protocol::NmeaDecoder decoder(true);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line += "\r\n";
    protocol::RangeList ranges;
    uint32_t done = 0;
    auto fix = static_cast<const GpsFixRecord*>(
        decoder.decode(reinterpret_cast<const unsigned char*>(line.data()),
                       static_cast<uint32_t>(line.size()), ranges, done));
    if (fix == nullptr) {
      std::printf("-\n");
      continue;
    }
    std::printf("%d %d %d %d %d %u %u %u %u\n", fix->longitude, fix->latitude, fix->altitude,
                fix->speed, fix->course, fix->date, fix->time, fix->satellites, fix->fix);
  }
  return 0;
}

const Registration kNmea("nmea", "nmea decode FILE   decode each NMEA line alone", runNmea);

}  // namespace
}  // namespace ambrel_dev
