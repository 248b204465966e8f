// A receiver library whose tuner records the commands it is given and
// answers with a station and frequency the test sets.
#ifndef AMBREL_TESTS_SUPPORT_RECORDING_TUNER_H_
#define AMBREL_TESTS_SUPPORT_RECORDING_TUNER_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/gps_tmc_library.h"

namespace testsupport {

class RecordingTuner : public platform::GpsTmcLibrary {
 public:
  int GpsTmc_InitV4(platform::WindowHandle, int, int, uint32_t) override { return 0; }
  void GpsTmc_Uninit() override {}
  void GpsTmc_DefineValidLtns(const uint16_t*, int) override {}
  void GpsTmc_SetStationFilter(int, int) override {}
  void GpsTmc_ControlTuner(int command, int argument) override { commands.push_back({command, argument}); }
  int GpsTmc_GetTunerFrequency(int* value) override {
    ++frequencyReads;
    *value = frequency;
    return 1;
  }
  // The name is padded with zeros to the library's fixed length.
  int GpsTmc_GetRdsStation(int* value, char16_t* name) override {
    *value = 1;
    for (int i = 0; i < kStationNameLength; ++i) name[i] = i < static_cast<int>(station.size()) ? station[i] : u'\0';
    return 1;
  }
  int GpsTmc_ReadRawNMEA(unsigned char*, int) override { return 0; }

  std::vector<std::pair<int, int>> commands;
  int frequency = 1017;  // tenths of MHz: 101.7 MHz
  int frequencyReads = 0;
  std::u16string station = u"RADIO 1";
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_RECORDING_TUNER_H_
