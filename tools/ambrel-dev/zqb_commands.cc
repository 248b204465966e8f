// "zqb": the tracking units' line format from the command line: command
// frames, position records and the unit settings blocks of a vehicle.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/registry_settings.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/version_triple.h"
#include "platform/text_codec.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/ZqbFrame.h"
#include "tracking/ZqbPayload.h"
#include "tracking/ZqbSettingsBlocks.h"
#include "tracking_core/GpsTrackPoint.h"

namespace ambrel_dev {
namespace {

constexpr char kZqbUsage[] =
    "usage: zqb frame CMD HEX [--tcp]\n"
    "       zqb position HEX [--indexed]\n"
    "       zqb settings DOC ID classic|compact|server [--serial FIRMWARE | --tcp]\n";

// Appends to the bytes already present instead of replacing them, which the frame command relies
// on to put data behind its version prefix. "0aff" adds 10 and 255, an empty text adds nothing and
// succeeds, and an odd length is refused. After a bad pair the earlier pairs remain in the vector.
bool parseHex(const std::string& text, std::vector<uint8_t>& bytes) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string pair = text.substr(i, 2);
    long value = std::strtol(pair.c_str(), &end, 16);
    // The conversion stops at the first character that is not a digit, so "1g" ends after one
    // character and is refused.
    if (end != pair.c_str() + 2) return false;
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

void printHex(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) std::printf("%02x", b);
  std::printf("\n");
}

// The search starts behind the positional arguments, so these are not taken for flags. Other words
// there are ignored, unlike in the settings command, which refuses them.
bool hasFlag(const Arguments& args, size_t from, const char* flag) {
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i] == flag) return true;
  }
  return false;
}

// frame CMD HEX [--tcp]: the command frame; with --tcp the payload begins
// with the installed program version (never for the stop command).
int runFrame(const Arguments& args) {
  std::vector<uint8_t> payload;
  char* end = nullptr;
  long command = args.size() >= 3 ? std::strtol(args[1].c_str(), &end, 10) : -1;
  // The count has to be tested first: with fewer than three arguments nothing was parsed and the
  // end pointer is still null. The range is that of the single byte the command is cast to below.
  if (args.size() < 3 || *end != '\0' || command < 0 || command > 255) {
    std::fprintf(stderr, "%s", kZqbUsage);
    return 2;
  }
  if (hasFlag(args, 3, "--tcp") && command != thd_nolt::kStopCommand) {
    RegistrySettings::instance().identifier = u"glenmoor_7";
    // The version bytes go through a raw pointer, so the room for them must exist before the call.
    payload.resize(thd_nolt::kVersionPrefixSize);
    size_t position = 0;
    thd_nolt::appendVersionBytes(thd_nolt::installedProgramVersion(), payload.data(), position);
  }
  // Appends, so with a prefix the given data starts right after the version bytes.
  if (!parseHex(args[2], payload)) {
    std::fprintf(stderr, "zqb frame: '%s' is not hex\n", args[2].c_str());
    return 2;
  }
  printHex(thd_nolt::buildCommandFrame(static_cast<uint8_t>(command), payload.data(), payload.size()));
  return 0;
}

// position HEX [--indexed]: the track point's fields, one "name value" a
// line (missing values as their markers).
int runPosition(const Arguments& args) {
  std::vector<uint8_t> record;
  if (args.size() < 2 || !parseHex(args[1], record)) {
    std::fprintf(stderr, "%s", kZqbUsage);
    return 2;
  }
  // Stays -1 unless the decoder is given its address and stores an index there, so the index line
  // appears only for an indexed record.
  int32_t index = -1;
  bool indexed = hasFlag(args, 2, "--indexed");
  GpsTrackPoint p = thd_nolt::decodePosition(record.data(), record.size(), indexed ? &index : nullptr);
  if (index >= 0) std::printf("index %d\n", index);
  const GpsFixRecord& f = p.fix;
  std::printf("date %u\ntime %u\nlatitude %d\nlongitude %d\nspeed %d\naltitude %d\ncourse %d\nsatellites %u\n"
              "fix %u\nstatus %u\n",
              f.date, f.time, f.latitude, f.longitude, f.speed, f.altitude, f.course, unsigned{f.satellites},
              unsigned{f.fix}, unsigned{p.status});
  return 0;
}

// settings DOC ID BLOCK [--serial FIRMWARE | --tcp]: the block of the unit
// settings stored for vehicle ID in the vehicles document DOC, as sent over
// a serial line to FIRMWARE ("%d.%d.%d"), else over TCP.
int runSettings(const Arguments& args) {
  // The block name is checked before the document is opened, so the encoder choice at the end can
  // treat whatever is not classic or compact as server.
  if (args.size() < 4 || (args[3] != "classic" && args[3] != "compact" && args[3] != "server")) {
    std::fprintf(stderr, "%s", kZqbUsage);
    return 2;
  }
  bool overTcp = true;
  // Keeps these -1 parts for TCP; only a serial line supplies a firmware version.
  nolt::VersionTriple firmware(-1, -1, -1);
  // The transport is TCP unless "--serial" appears; a "--tcp" after it does not switch back.
  // "--serial" without a firmware behind it falls to the second branch and gives the usage.
  for (size_t i = 4; i < args.size(); ++i) {
    if (args[i] == "--serial" && i + 1 < args.size()) {
      overTcp = false;
      firmware.parse(args[++i]);
    } else if (args[i] != "--tcp") {
      std::fprintf(stderr, "%s", kZqbUsage);
      return 2;
    }
  }
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  try {
    doc->open(platform::utf8ToUtf16(args[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zqb settings: %s\n", e.what());
    return 1;
  }
  // Picks the vehicle by its id; an id that is not in the document shows up as an invalid
  // operator, not as an exception.
  beacon::ROperator vehicle(*doc, u"/vehicle", u"id", platform::utf8ToUtf16(args[2]));
  if (!vehicle.isValid()) {
    std::fprintf(stderr, "zqb settings: no vehicle with id '%s'\n", args[2].c_str());
    return 1;
  }
  thd_nolt::TrackingHardwareNoltSettings settings;
  if (!settings.read(vehicle)) return 1;
  // The blocks differ in what they depend on: classic on transport and firmware, compact on the
  // transport alone, server on neither, so the transport options do not change a server block.
  if (args[3] == "classic") {
    printHex(thd_nolt::encodeClassicSettings(settings, overTcp, firmware));
  } else if (args[3] == "compact") {
    printHex(thd_nolt::encodeCompactSettings(settings, overTcp));
  } else {
    printHex(thd_nolt::encodeServerSettings(settings));
  }
  return 0;
}

// The handlers get the whole argument list, so the subcommand word stays at index 0 and their own
// operands start at 1.
int runZqb(const Arguments& args) {
  if (!args.empty() && args[0] == "frame") return runFrame(args);
  if (!args.empty() && args[0] == "position") return runPosition(args);
  if (!args.empty() && args[0] == "settings") return runSettings(args);
  std::fprintf(stderr, "%s", kZqbUsage);
  return 2;
}

// The help text repeats the three forms of the usage on one line; a form added to the dispatcher
// has to be added to both.
const Registration kZqb("zqb",
                        "zqb frame CMD HEX [--tcp] | position HEX [--indexed] | settings DOC ID "
                        "classic|compact|server [--serial FIRMWARE | --tcp]   tracking-unit frames, position records "
                        "and settings blocks",
                        runZqb);

}  // namespace
}  // namespace ambrel_dev
