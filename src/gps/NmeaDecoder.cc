#include "gps/NmeaDecoder.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "foundation/c_number_scan.h"
#include "foundation/number_text.h"

namespace protocol {
namespace {

constexpr int64_t kMasPerDegree = 3600000;
constexpr double kKnotsToKmh = 1.852;
constexpr int64_t kSecondsPerDay = 86400;

bool isDelimiter(char c) { return c == ',' || c == '*' || c == '\r' || c == '\n'; }

// Reads the comma-separated fields of one sentence. A field is empty only
// when a ',' ends it; a field ended by nothing fails.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // The next field (empty for an empty one), or nothing when it cannot be
  // read.
  std::optional<std::string_view> next() {
    if (pos_ >= text_.size()) return std::nullopt;
    char c = text_[pos_];
    if (c == ',') {
      ++pos_;
      return std::string_view();
    }
    if (isDelimiter(c)) return std::nullopt;
    size_t end = pos_;
    while (end < text_.size() && !isDelimiter(text_[end])) ++end;
    if (end >= text_.size()) return std::nullopt;
    std::string_view field = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return field;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A floating field read as strtod reads it; nothing when it holds no
// number, or one that is not finite or does not fit 32 bits.
std::optional<double> boundedDouble(std::string_view field) {
  size_t pos = 0;
  double value = 0;
  if (!nolt::scanDouble(field, pos, value)) return std::nullopt;
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return std::nullopt;
  return value;
}

int32_t leadingInt(std::string_view field) { return nolt::parseIntNarrow(field); }

// A 16-bit field's value, or its absent marker when `value` does not fit.
int16_t within16Bits(int64_t value, int16_t absent) {
  return value >= INT16_MIN && value <= INT16_MAX ? static_cast<int16_t>(value) : absent;
}

// hhmmss.ss, the seconds rounded to whole seconds with the carry going into
// the minute and hour; a time that rounds up to midnight is 00:00:00 of the
// next day (`nextDay` set). A time past 23:59:60.x is refused.
bool readTime(std::string_view field, uint32_t& time, bool& nextDay) {
  if (field.size() < 4) return false;
  int64_t hours = leadingInt(field.substr(0, 2));
  int64_t minutes = leadingInt(field.substr(2, 2));
  double seconds = 0;
  if (field.size() > 4) {
    std::optional<double> parsed = boundedDouble(field.substr(4));
    if (!parsed) return false;
    seconds = *parsed;
  }
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds >= 61) return false;
  int64_t total = hours * 3600 + minutes * 60 + static_cast<int64_t>(seconds + 0.5);
  nextDay = total >= kSecondsPerDay;
  total %= kSecondsPerDay;
  uint32_t hour = static_cast<uint32_t>(total / 3600) & 0xFF;
  uint32_t minute = static_cast<uint32_t>(total % 3600 / 60) & 0xFF;
  uint32_t second = static_cast<uint32_t>(total % 60) & 0xFF;
  time = hour << 16 | minute << 8 | second;
  return true;
}

// (d)ddmm.mmmm to milliseconds of arc, truncating; nothing beyond `limit`
// degrees.
std::optional<int64_t> readCoordinate(std::string_view field, int64_t limit) {
  std::optional<double> parsed = boundedDouble(field);
  if (!parsed) return std::nullopt;
  double x = *parsed;
  int64_t degrees = static_cast<int64_t>(x) / 100;
  double rest = x - static_cast<double>(degrees * 100);
  int64_t minutes = static_cast<int64_t>(rest);
  double seconds = (rest - static_cast<double>(minutes)) * 60;
  int64_t wholeSeconds = static_cast<int64_t>(seconds);
  int64_t value = degrees * kMasPerDegree + minutes * 60000 + wholeSeconds * 1000 +
                  static_cast<int64_t>((seconds - static_cast<double>(wholeSeconds)) * 1000);
  if (value > limit * kMasPerDegree || value < -limit * kMasPerDegree) return std::nullopt;
  return value;
}

// A coordinate and its hemisphere field. An empty coordinate skips the
// hemisphere field, readable or not.
bool readCoordinateField(FieldReader& reader, int64_t limit, char negative, int32_t& target) {
  std::optional<std::string_view> field = reader.next();
  if (!field) return false;
  if (field->empty()) {
    reader.next();
    return true;
  }
  std::optional<int64_t> value = readCoordinate(*field, limit);
  if (!value) return false;
  std::optional<std::string_view> hemisphere = reader.next();
  if (!hemisphere) return false;
  if (!hemisphere->empty() && hemisphere->front() == negative) *value = -*value;
  target = static_cast<int32_t>(*value);
  return true;
}

// Knots to whole km/h; a negative speed or one beyond the field is absent.
bool readSpeed(std::string_view field, int16_t& speed) {
  std::optional<double> knots = boundedDouble(field);
  if (!knots) return false;
  double kmh = *knots * kKnotsToKmh;
  speed = kmh < 0 ? GpsFixRecord::kNoSpeed : within16Bits(static_cast<int64_t>(kmh), GpsFixRecord::kNoSpeed);
  return true;
}

// ddmmyy: six digits with a day 1-31 and a month 1-12, else refused.
bool readDate(std::string_view field, uint32_t& date) {
  if (field.size() != 6) return false;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
  }
  uint32_t day = static_cast<uint32_t>(leadingInt(field.substr(0, 2)));
  uint32_t month = static_cast<uint32_t>(leadingInt(field.substr(2, 2)));
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  int32_t twoDigits = leadingInt(field.substr(4, 2));
  uint32_t year = static_cast<uint32_t>(twoDigits >= 50 ? 1900 + twoDigits : 2000 + twoDigits) & 0xFFFF;
  date = year << 16 | month << 8 | day;
  return true;
}

// The packed date (year << 16 | month << 8 | day) of the following day.
uint32_t followingDate(uint32_t date) {
  uint32_t year = date >> 16, month = date >> 8 & 0xFF, day = date & 0xFF;
  static constexpr uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const uint32_t days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (++day > days) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return (year & 0xFFFF) << 16 | month << 8 | day;
}

enum class Kind { kGga, kRmc, kVtg };

std::optional<Kind> sentenceKind(std::string_view name) {
  static constexpr std::string_view kTalkers[] = {"GP", "GN", "GL", "GA", "GB", "GQ"};
  if (name.size() != 5) return std::nullopt;
  bool known = false;
  for (std::string_view talker : kTalkers) known = known || name.substr(0, 2) == talker;
  if (!known) return std::nullopt;
  std::string_view type = name.substr(2);
  if (type == "GGA") return Kind::kGga;
  if (type == "RMC") return Kind::kRmc;
  if (type == "VTG") return Kind::kVtg;
  return std::nullopt;
}

// Runs `apply` on the next field when it is not empty; false when the
// field cannot be read or `apply` refuses it.
template <typename Apply>
bool optionalField(FieldReader& reader, Apply apply) {
  std::optional<std::string_view> field = reader.next();
  if (!field) return false;
  return field->empty() || apply(*field);
}

bool skipField(FieldReader& reader) { return reader.next().has_value(); }

// GGA has no date: a time carried past midnight is 00:00:00 all the same.
bool parseGga(FieldReader& r, GpsFixRecord& fix) {
  bool nextDay = false;
  return optionalField(r, [&](std::string_view f) { return readTime(f, fix.time, nextDay); }) &&
         readCoordinateField(r, 90, 'S', fix.latitude) &&
         readCoordinateField(r, 180, 'W', fix.longitude) &&
         optionalField(r, [&](std::string_view f) {
           fix.fix = static_cast<int8_t>(leadingInt(f) & 0xFF) > 0 ? 1 : 0;
           return true;
         }) &&
         optionalField(r, [&](std::string_view f) {
           fix.satellites = static_cast<uint8_t>(leadingInt(f) & 0xFF);
           return true;
         }) &&
         skipField(r) && optionalField(r, [&](std::string_view f) {
           fix.altitude = within16Bits(leadingInt(f), GpsFixRecord::kNoAltitude);
           return true;
         });
}

bool parseRmc(FieldReader& r, GpsFixRecord& fix) {
  bool nextDay = false;
  const bool read =
      optionalField(r, [&](std::string_view f) { return readTime(f, fix.time, nextDay); }) &&
      optionalField(r, [&](std::string_view f) {
        fix.fix = f.front() == 'A' ? 1 : 0;
        return true;
      }) &&
      readCoordinateField(r, 90, 'S', fix.latitude) &&
      readCoordinateField(r, 180, 'W', fix.longitude) &&
      optionalField(r, [&](std::string_view f) { return readSpeed(f, fix.speed); }) &&
      optionalField(r, [&](std::string_view f) {
        fix.course = within16Bits(leadingInt(f), GpsFixRecord::kNoCourse);
        return true;
      }) &&
      optionalField(r, [&](std::string_view f) { return readDate(f, fix.date); });
  // The date belongs to the time as the receiver gave it.
  if (read && nextDay && fix.date != GpsFixRecord::kNoDate) fix.date = followingDate(fix.date);
  return read;
}

bool parseVtg(FieldReader& r, GpsFixRecord& fix) {
  return optionalField(r, [&](std::string_view f) {
           fix.course = within16Bits(leadingInt(f), GpsFixRecord::kNoCourse);
           return true;
         }) &&
         skipField(r) && skipField(r) && skipField(r) &&
         optionalField(r, [&](std::string_view f) { return readSpeed(f, fix.speed); });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

NmeaDecoder::NmeaDecoder(bool checkChecksum) : checkChecksum_(checkChecksum) { gpsFixClear(result_); }

bool NmeaDecoder::checksumPasses(std::string_view sentence) {
  size_t star = sentence.find('*');
  if (star == std::string_view::npos) return true;
  uint8_t sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(sentence[i]);
  int64_t given = 0;
  size_t pos = star + 1;
  if (pos >= sentence.size() || hexDigit(sentence[pos]) < 0) return false;
  for (; pos < sentence.size() && hexDigit(sentence[pos]) >= 0; ++pos) {
    given = given * 16 + hexDigit(sentence[pos]);
    if (given > 0xFF) return false;
  }
  return static_cast<int8_t>(sum) == given;
}

bool NmeaDecoder::parseSentence(std::string_view sentence, GpsFixRecord& fix) {
  if (sentence.empty() || sentence.front() != '$') return false;
  FieldReader reader(sentence.substr(1));
  std::optional<std::string_view> name = reader.next();
  if (!name) return false;
  std::optional<Kind> kind = sentenceKind(*name);
  if (!kind) return false;
  switch (*kind) {
    case Kind::kGga:
      return parseGga(reader, fix);
    case Kind::kRmc:
      return parseRmc(reader, fix);
    case Kind::kVtg:
      return parseVtg(reader, fix);
  }
  return false;
}

const void* NmeaDecoder::decode(const unsigned char* buffer, uint32_t length, RangeList& ranges,
                                uint32_t& doneOffset) {
  gpsFixClear(result_);
  bool found = false;
  doneOffset = length;
  uint32_t scan = 0;
  while (scan < length) {
    uint32_t dollar = scan;
    while (dollar < length && buffer[dollar] != '$') ++dollar;
    if (dollar >= length) {
      doneOffset = length;
      break;
    }
    // LF ends a sentence, with or without a CR before it; a lone CR ends
    // nothing.
    uint32_t lf = dollar + 1;
    while (lf < length && buffer[lf] != '\n') ++lf;
    if (lf >= length) {
      doneOffset = dollar;
      break;
    }
    uint32_t start = lf;
    while (buffer[start] != '$') --start;

    sentence_.assign(reinterpret_cast<const char*>(buffer) + start, lf - start + 1);
    for (char& c : sentence_) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    GpsFixRecord parsed = clearedGpsFix();
    if ((!checkChecksum_ || checksumPasses(sentence_)) && parseSentence(sentence_, parsed)) {
      gpsFixMerge(result_, parsed);
      ranges.push_back({start, lf});
      doneOffset = lf + 1;
      found = true;
      if (!allSentences_) return &result_;
    }
    scan = lf + 1;
    if (scan >= length) doneOffset = length;
  }
  return found ? &result_ : nullptr;
}

}  // namespace protocol
