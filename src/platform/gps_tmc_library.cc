#include "platform/gps_tmc_library.h"

#include <atomic>

namespace platform {
namespace {

// What the process has without a receiver library.
class MissingGpsTmcLibrary : public GpsTmcLibrary {
 public:
  int GpsTmc_InitV4(WindowHandle, int, int, uint32_t) override { return 1; }
  void GpsTmc_Uninit() override {}
  void GpsTmc_DefineValidLtns(const uint16_t*, int) override {}
  void GpsTmc_SetStationFilter(int, int) override {}
  void GpsTmc_ControlTuner(int, int) override {}
  int GpsTmc_GetTunerFrequency(int*) override { return 0; }
  int GpsTmc_GetRdsStation(int*, char16_t*) override { return 0; }
  int GpsTmc_ReadRawNMEA(unsigned char*, int) override { return 0; }
};

MissingGpsTmcLibrary g_missing;
// Not owned. The atomic makes the switch of pointers visible across threads but does not keep a
// replaced library alive for callers still holding its reference.
std::atomic<GpsTmcLibrary*> g_library{nullptr};

}  // namespace

void setGpsTmcLibrary(GpsTmcLibrary* library) { g_library.store(library); }

GpsTmcLibrary& gpsTmcLibrary() {
  GpsTmcLibrary* library = g_library.load();
  return library != nullptr ? *library : g_missing;
}

}  // namespace platform
