// A sound service for the voice and guidance benchmarks: it plays nothing
// and only counts the jobs and files handed to it.
#ifndef AMBREL_BENCH_COUNTING_SOUNDS_H_
#define AMBREL_BENCH_COUNTING_SOUNDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "routing/ASoundsPlayer.h"

namespace benchsupport {

class CountingSounds : public sound::ASoundsPlayer {
 public:
  void enable() override {}
  void disable() override {}
  uint8_t volume() override { return 100; }
  void setVolume(uint8_t) override {}
  void play(const std::string&, const std::vector<std::u16string>& list, int) override {
    ++jobs;
    files += list.size();
  }
  void playFile(const std::string&, const std::u16string&, int) override {
    ++jobs;
    ++files;
  }

  size_t jobs = 0;
  size_t files = 0;
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_COUNTING_SOUNDS_H_
