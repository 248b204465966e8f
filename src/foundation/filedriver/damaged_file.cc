#include "foundation/filedriver/damaged_file.h"

#include "foundation/filedriver/file_operations.h"

std::optional<std::u16string> moveDamagedAside(const std::u16string& path) {
  std::u16string aside = path + u".damaged";
  if (fileExists(aside, false)) deleteFile(aside);
  if (!moveFile(path, aside)) return std::nullopt;
  return aside;
}
