// Version numbers major.minor.build, as firmware and file formats report
// them. The fields are compared as unsigned numbers, so a triple that failed
// to parse (all -1) counts as newer than every real version.
#ifndef AMBREL_FOUNDATION_VERSION_TRIPLE_H_
#define AMBREL_FOUNDATION_VERSION_TRIPLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace nolt {

class VersionTriple {
 public:
  VersionTriple() = default;
  VersionTriple(int32_t major, int32_t minor, int32_t build);

  void set(int32_t major, int32_t minor, int32_t build);
  // Reads "%d.%d.%d"; when fewer than three numbers are read, all three
  // fields become -1.
  void parse(std::string_view text);
  // "%d.%d.%d".
  std::string toText() const;

  int32_t majorPart() const { return major_; }
  int32_t minorPart() const { return minor_; }
  int32_t buildPart() const { return build_; }

  bool equals(const VersionTriple& other) const;
  // Compares major, then minor, then build, each as unsigned.
  bool isNewer(const VersionTriple& other) const;
  bool isOlder(const VersionTriple& other) const;

 private:
  int32_t major_ = 0;
  int32_t minor_ = 0;
  int32_t build_ = 0;
};

// True for the format versions of user-import files that are understood:
// 9 to 18.
bool isKnownVersionNumber(int32_t n);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_VERSION_TRIPLE_H_
