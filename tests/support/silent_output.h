// An audio output that plays nothing: the output under a sound player whose
// jobs a test records instead of queueing.
#ifndef AMBREL_TESTS_SUPPORT_SILENT_OUTPUT_H_
#define AMBREL_TESTS_SUPPORT_SILENT_OUTPUT_H_

#include <cstdint>
#include <string>

#include "routing/APlayer.h"

namespace testsupport {

class SilentOutput : public sound::APlayer {
 public:
  uint8_t getVolume() override { return 0; }
  void setVolume(uint8_t) override {}
  bool playFile(const std::u16string&) override { return true; }
  bool isPlaying() override { return false; }
  void stop() override {}
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_SILENT_OUTPUT_H_
