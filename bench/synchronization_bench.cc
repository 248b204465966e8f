// Hot paths of the concurrency layer: the uncontended mutex, and messages
// posted by a worker and dispatched on the GUI thread.
#include <benchmark/benchmark.h>

#include <thread>

#include "foundation/synchronization/mutex.h"
#include "platform/window.h"

namespace {

void BM_MutexLockUnlock(benchmark::State& state) {
  synchronization::Mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexLockUnlock);

intptr_t countingProc(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == platform::kWmUser) benchmark::DoNotOptimize(lParam);
  return 0;
}

// Each iteration: a worker posts a batch, the benchmark thread takes and
// dispatches it as it arrives.
void BM_PostAndDispatch(benchmark::State& state) {
  constexpr int kBatch = 10000;
  platform::registerClass(u"bench_cls", countingProc);
  platform::WindowHandle window = platform::createWindow(u"bench_cls", u"bench", nullptr);
  for (auto _ : state) {
    std::thread worker([window] {
      for (int i = 0; i < kBatch; ++i) platform::postMessage(window, platform::kWmUser, 0, i);
    });
    platform::Message m;
    for (int i = 0; i < kBatch && platform::getMessage(m); ++i) platform::dispatchMessage(m);
    worker.join();
  }
  platform::destroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PostAndDispatch)->UseRealTime();

}  // namespace
