#include "foundation/filedriver/damaged_file.h"

#include <string>

#include "foundation/filedriver/file_operations.h"

namespace {

// Copies numbered beyond this are not made: a folder that full of damaged
// copies is itself a fault to look at.
constexpr int kLastCopy = 999;

std::u16string copyName(const std::u16string& path, int number) {
  std::u16string name = path + u".damaged";
  if (number == 1) return name;
  const std::string digits = std::to_string(number);
  return name + u"." + std::u16string(digits.begin(), digits.end());
}

}  // namespace

// The rename never replaces (moveFile): a name taken between the look and
// the rename is passed over like one taken before.
std::optional<std::u16string> moveDamagedAside(const std::u16string& path) {
  for (int number = 1; number <= kLastCopy; ++number) {
    std::u16string aside = copyName(path, number);
    if (fileExists(aside, false)) continue;
    if (moveFile(path, aside)) return aside;
    if (!fileExists(aside, false)) return std::nullopt;
  }
  return std::nullopt;
}
