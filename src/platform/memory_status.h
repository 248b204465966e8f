// How much memory the program could still use, as the about screen shows it.
#ifndef AMBREL_PLATFORM_MEMORY_STATUS_H_
#define AMBREL_PLATFORM_MEMORY_STATUS_H_

#include <cstdint>

namespace platform {

struct MemoryStatus {
  // MemAvailable of /proc/meminfo; 0 when it cannot be read.
  uint64_t availablePhysical = 0;
  // The address-space limit (RLIMIT_AS, or 2^47 bytes without one) less
  // the process's VmSize of /proc/self/status; never below 0.
  uint64_t availableVirtual = 0;
};

MemoryStatus memoryStatus();

}  // namespace platform

#endif  // AMBREL_PLATFORM_MEMORY_STATUS_H_
