#include "platform/memory_status.h"

#include <sys/resource.h>

#include <fstream>
#include <limits>
#include <string>

namespace platform {
namespace {

constexpr uint64_t kUnlimitedAddressSpace = uint64_t{1} << 47;

// The value in bytes of the "<name>: <n> kB" line of a /proc status file;
// 0 when the file or the line is missing.
uint64_t procKilobytes(const char* path, const std::string& name) {
  std::ifstream in(path);
  std::string label;
  uint64_t kilobytes = 0;
  while (in >> label) {
    if (label == name + ":" && in >> kilobytes) return kilobytes * 1024;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

uint64_t addressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimitedAddressSpace;
  return limit.rlim_cur;
}

}  // namespace

MemoryStatus memoryStatus() {
  MemoryStatus status;
  status.availablePhysical = procKilobytes("/proc/meminfo", "MemAvailable");
  const uint64_t limit = addressSpaceLimit();
  const uint64_t used = procKilobytes("/proc/self/status", "VmSize");
  status.availableVirtual = used < limit ? limit - used : 0;
  return status;
}

}  // namespace platform
