/*
 * Reads, writes and orders three-part version numbers. Parsing collects the numbers in a local
 * array and stores them only once all three are read, so a failure never leaves a mix of old and
 * new fields. Ordering goes through a key of unsigned values, while equality compares the stored
 * fields directly.
 */
#include "foundation/version_triple.h"

#include <algorithm>
#include <tuple>

#include "foundation/c_number_scan.h"
#include "platform/format.h"

namespace nolt {
namespace {

using Key = std::tuple<uint32_t, uint32_t, uint32_t>;

// Tuples are decided by their first differing element, so 1.10.0 ranks above 1.9.5; the cast turns
// -1 into 4294967295, the largest value a field can have.
Key unsignedKey(int32_t major, int32_t minor, int32_t build) {
  return {static_cast<uint32_t>(major), static_cast<uint32_t>(minor),
          static_cast<uint32_t>(build)};
}

// One "%d" of scanf: white space, an optional sign and at least one digit.
bool scanInt(std::string_view text, size_t& pos, int32_t& value) {
  while (pos < text.size() && isCSpace(text[pos])) ++pos;
  DecimalScan scan = scanDecimal(text, pos, true);
  if (!scan.hasDigits) return false;
  uint32_t magnitude = static_cast<uint32_t>(scan.magnitude);
  // Negated as unsigned, where wrapping is defined: a magnitude of 2147483648 with a minus sign
  // becomes the lowest int32_t without a signed overflow.
  value = static_cast<int32_t>(scan.negative ? 0u - magnitude : magnitude);
  pos = scan.end;
  return true;
}

constexpr int32_t kKnownVersionNumbers[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

}  // namespace

VersionTriple::VersionTriple(int32_t major, int32_t minor, int32_t build)
    : major_(major), minor_(minor), build_(build) {}

void VersionTriple::set(int32_t major, int32_t minor, int32_t build) {
  major_ = major;
  minor_ = minor;
  build_ = build;
}

void VersionTriple::parse(std::string_view text) {
  int32_t fields[3];
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    // The dot must follow the number at once, while white space after it is skipped: "1. 2.3" is
    // read, "1 .2.3" fails. Text after the third number is not looked at.
    bool separated = i == 0 || (pos < text.size() && text[pos++] == '.');
    if (!separated || !scanInt(text, pos, fields[i])) {
      set(-1, -1, -1);
      return;
    }
  }
  set(fields[0], fields[1], fields[2]);
}

std::string VersionTriple::toText() const {
  return platform::formatNarrow("%d.%d.%d", major_, minor_, build_);
}

bool VersionTriple::equals(const VersionTriple& other) const {
  return major_ == other.major_ && minor_ == other.minor_ && build_ == other.build_;
}

bool VersionTriple::isNewer(const VersionTriple& other) const {
  Key otherKey = unsignedKey(other.major_, other.minor_, other.build_);
  return unsignedKey(major_, minor_, build_) > otherKey;
}

bool VersionTriple::isOlder(const VersionTriple& other) const {
  Key otherKey = unsignedKey(other.major_, other.minor_, other.build_);
  return unsignedKey(major_, minor_, build_) < otherKey;
}

bool isKnownVersionNumber(int32_t n) {
  return std::find(std::begin(kKnownVersionNumbers), std::end(kKnownVersionNumbers), n) !=
         std::end(kKnownVersionNumbers);
}

}  // namespace nolt
