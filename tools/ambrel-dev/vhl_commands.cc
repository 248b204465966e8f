// "vhl": a vehicle history day file from the command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "platform/text_codec.h"
#include "tracking_core/VhlFile.h"

namespace ambrel_dev {
namespace {

// vhl FILE: the version, the layout ("id:size" pairs), the record count and
// one line per record: longitude latitude altitude speed course date time
// satellites fix status (date, time and status in hex). FILE is a day file
// named "...YYYYMMDD.vhl".
int runVhl(const Arguments& args) {
  const std::string suffix = "YYYYMMDD.vhl";
  if (args.size() != 1 || args[0].size() < suffix.size()) {
    std::fprintf(stderr, "usage: vhl FILE (a day file ending in YYYYMMDD.vhl)\n");
    return 2;
  }
  const std::string& path = args[0];
  std::string stamp = path.substr(path.size() - suffix.size(), 8);
  char* end = nullptr;
  unsigned long ymd = std::strtoul(stamp.c_str(), &end, 10);
  if (end != stamp.c_str() + 8 || path.compare(path.size() - 4, 4, ".vhl") != 0) {
    std::fprintf(stderr, "vhl: '%s' is not named YYYYMMDD.vhl\n", path.c_str());
    return 2;
  }
  uint32_t day = static_cast<uint32_t>((ymd / 10000) << 16 | (ymd / 100 % 100) << 8 | ymd % 100);
  vhl::VhlFile file;
  if (!file.open(platform::utf8ToUtf16(path.substr(0, path.size() - suffix.size())), day, false, false)) {
    std::fprintf(stderr, "vhl: cannot read '%s'\n", path.c_str());
    return 1;
  }
  vhl::VhlLayout layout = file.layout();
  std::printf("version %u.%u\nlayout", layout.major, layout.minor);
  for (const vhl::VhlField& f : layout.fields) std::printf(" %u:%u", f.id, f.size);
  std::printf("\nrecords %u\n", file.recordCount());
  for (uint32_t i = 0; i < file.recordCount(); ++i) {
    GpsTrackPoint p;
    if (!file.recordAt(i, p)) break;
    const GpsFixRecord& f = p.fix;
    std::printf("%d %d %d %d %d %08X %08X %u %u %02X\n", f.longitude, f.latitude, f.altitude, f.speed, f.course, f.date,
                f.time, f.satellites, f.fix, p.status);
  }
  return 0;
}

const Registration kVhl("vhl", "vhl FILE           print a vehicle history day file", runVhl);

}  // namespace
}  // namespace ambrel_dev
