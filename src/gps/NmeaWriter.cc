#include "gps/NmeaWriter.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/packed_date_time.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

constexpr int64_t kWrittenMasPerDegree = 3600000;

// The suffixes tried for a taken recording name end here; the last name is
// tried even when taken, and then the opening fails.
constexpr int kLastSuffix = 9999;

void appendFormatted(std::string& out, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  int size = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (size > 0) out.append(text, static_cast<size_t>(std::min<int>(size, sizeof text - 1)));
}

// Either coordinate: each is written on its own, so that a fix holding one
// reads back holding that one.
bool hasPosition(const GpsFixRecord& fix) {
  return fix.latitude != GpsFixRecord::kNoCoordinate || fix.longitude != GpsFixRecord::kNoCoordinate;
}
bool hasSpeed(const GpsFixRecord& fix) { return static_cast<uint16_t>(fix.speed) != 0xFFFF; }
bool hasCourse(const GpsFixRecord& fix) { return fix.course != GpsFixRecord::kNoCourse; }
bool hasDate(const GpsFixRecord& fix) { return nolt::PackedDateTime{fix.date, fix.time}.isValid(false); }

void appendTime(std::string& out, const GpsFixRecord& fix) {
  if (fix.time == GpsFixRecord::kNoTime) {
    out += ',';
    return;
  }
  appendFormatted(out, "%02d%02d%02d.0,", static_cast<int>(fix.time >> 16 & 0xFF),
                  static_cast<int>(fix.time >> 8 & 0xFF), static_cast<int>(fix.time & 0xFF));
}

// "ddmm.mmmm,N," or "dddmm.mmmm,E,"; ",," when the coordinate is absent.
void appendCoordinate(std::string& out, int32_t value, const char* format, char positive, char negative) {
  if (value == GpsFixRecord::kNoCoordinate) {
    out += ",,";
    return;
  }
  int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  appendFormatted(out, format, static_cast<int>(magnitude / kWrittenMasPerDegree),
                  static_cast<double>(magnitude % kWrittenMasPerDegree) / 60000.0);
  out += value < 0 ? negative : positive;
  out += ',';
}

void appendPosition(std::string& out, const GpsFixRecord& fix) {
  appendCoordinate(out, fix.latitude, "%02d%07.4f,", 'N', 'S');
  appendCoordinate(out, fix.longitude, "%03d%07.4f,", 'E', 'W');
}

// In knots with two decimals, rounded up: the decoder truncates the km/h it
// computes back, so a value rounded down would read back one km/h slower.
void appendSpeed(std::string& out, const GpsFixRecord& fix) {
  if (hasSpeed(fix)) {
    const double knots = fix.speed > 0 ? (std::floor(fix.speed * 100 / 1.852) + 1) / 100 : 0.0;
    appendFormatted(out, "%.2f,", knots);
  } else {
    out += ',';
  }
}

void appendCourse(std::string& out, const GpsFixRecord& fix) {
  if (hasCourse(fix)) {
    appendFormatted(out, "%.2f,", static_cast<double>(fix.course));
  } else {
    out += ',';
  }
}

// Closes a sentence begun at `start` with its checksum and CR LF.
void finishSentence(std::string& out, size_t start) {
  unsigned sum = 0;
  for (size_t i = start + 1; i < out.size() - 1; ++i) sum ^= static_cast<unsigned char>(out[i]);
  appendFormatted(out, "%X%X\r\n", sum >> 4 & 0xF, sum & 0xF);
}

void appendGga(std::string& out, const GpsFixRecord& fix) {
  size_t start = out.size();
  out += "$GPGGA,";
  appendTime(out, fix);
  appendPosition(out, fix);
  out += fix.fix == GpsFixRecord::kNoFix ? "," : fix.fix != 0 ? "1," : "0,";
  if (fix.satellites != GpsFixRecord::kNoSatellites) {
    appendFormatted(out, "%02hd,", static_cast<short>(fix.satellites));
  } else {
    out += ',';
  }
  out += ',';
  if (fix.altitude != GpsFixRecord::kNoAltitude) {
    appendFormatted(out, "%f,M,", static_cast<double>(fix.altitude));
  } else {
    out += ",M,";
  }
  out += ",,,,*";
  finishSentence(out, start);
}

void appendRmc(std::string& out, const GpsFixRecord& fix) {
  size_t start = out.size();
  out += "$GPRMC,";
  appendTime(out, fix);
  out += fix.fix == GpsFixRecord::kNoFix ? "," : fix.fix != 0 ? "A," : "V,";
  appendPosition(out, fix);
  appendSpeed(out, fix);
  appendCourse(out, fix);
  if (hasDate(fix)) {
    appendFormatted(out, "%02d%02d%02d,", static_cast<int>(fix.date & 0xFF),
                    static_cast<int>(fix.date >> 8 & 0xFF), static_cast<int>((fix.date >> 16) % 100));
  } else {
    out += ',';
  }
  out += ",*";
  finishSentence(out, start);
}

void appendVtg(std::string& out, const GpsFixRecord& fix) {
  size_t start = out.size();
  out += "$GPVTG,";
  appendCourse(out, fix);
  out += "T,,M,";
  appendSpeed(out, fix);
  out += "N,,K,*";
  finishSentence(out, start);
}

}  // namespace

NmeaWriter::NmeaWriter(const std::u16string& path) : path_(path) {
  const size_t nameStart = path.find_last_of(u"/\\") + 1;  // 0 without a folder
  const size_t dot = path.rfind(u'.');
  const size_t stemEnd = dot != std::u16string::npos && dot > nameStart ? dot : path.size();
  for (int suffix = 2; platform::pathKind(platform::toSystemPath(path_)) != platform::PathKind::kMissing &&
                       suffix <= kLastSuffix;
       ++suffix) {
    path_ = path.substr(0, stemEnd) + u"-" + platform::widenAscii(std::to_string(suffix)) + path.substr(stemEnd);
  }
  // Created only where nothing has the name, also when another recorder
  // took it since.
  stream_.open(path_, filedriver::kModeWrite | filedriver::kModeCreate | filedriver::kModeNew);
}

NmeaWriter::~NmeaWriter() { stream_.close(); }

bool NmeaWriter::writeFix(const std::string& sentences) {
  errno = 0;
  const auto size = static_cast<uint32_t>(sentences.size());
  if (stream_.write(sentences.data(), size) == size && stream_.flush()) return true;
  failure_ = platform::utf8ToUtf16(errno != 0 ? std::strerror(errno) : "write failed");
  return false;
}

std::string NmeaWriter::buildSentences(const GpsFixRecord& fix) {
  std::string out;
  // A position without a time is written with an empty time field, which
  // the decoder reads back as no time: the position is recorded all the
  // same.
  if (fix.time != GpsFixRecord::kNoTime || hasPosition(fix)) {
    if (hasPosition(fix) || fix.satellites != GpsFixRecord::kNoSatellites ||
        fix.altitude != GpsFixRecord::kNoAltitude) {
      appendGga(out, fix);
    }
    if (hasPosition(fix) || hasSpeed(fix) || hasCourse(fix) || hasDate(fix)) {
      appendRmc(out, fix);
      return out;
    }
  }
  if (hasSpeed(fix) || hasCourse(fix)) appendVtg(out, fix);
  return out;
}
