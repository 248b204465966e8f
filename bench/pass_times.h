// Processor time of passes over a benchmark's work, on this thread only: on a
// shared machine the time slices given to other processes are not counted.
#ifndef AMBREL_BENCH_PASS_TIMES_H_
#define AMBREL_BENCH_PASS_TIMES_H_

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pass_times {

// Processor seconds that this thread spent in `work()`: on a shared machine
// the time slices given to other processes are not counted against a side.
template <typename Work>
double secondsOf(Work&& work) {
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  work();
  return now() - start;
}

// The pass times of one side.
class Samples {
 public:
  void add(double seconds) { seconds_.push_back(seconds); }
  double min() const { return *std::min_element(seconds_.begin(), seconds_.end()); }
  double median() const {
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  bool empty() const { return seconds_.empty(); }

 private:
  std::vector<double> seconds_;
};

}  // namespace pass_times

#endif  // AMBREL_BENCH_PASS_TIMES_H_
