// The serial source's two sides: one reader pass of a GSat receiver's full
// buffer through a locked tuner, and the GUI thread's handling of posted
// groups and of a burst of queued fixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gps/GSatDecoder.h"
#include "gps/GenericComSource.h"
#include "gps/GsatTuner.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/SourceMessages.h"
#include "gps/linux_win32/Device.h"
#include "replay_device.h"
#include "gps_core/GpsFixRecord.h"

namespace {

using benchsupport::ReplayDevice;

std::string blkLine(const RdsGroup& g) {
  std::string line = "%BLK";
  for (uint16_t word : {g.a, g.b, g.c, g.d}) {
    line += static_cast<char>(word >> 8);
    line += static_cast<char>(word & 0xFF);
  }
  return line + std::string(1, '\0') + "#\r\n";
}

class CountingListener : public rdstmc::ARdsTmcSource::ATmcEvent {
 public:
  void onGroup(const RdsGroup* group) override { sum += group->c; }
  uint64_t sum = 0;
};

class CountingSink : public gpstmc::ComSource::AGpsEvent {
 public:
  void onGpsData(const GpsFixRecord* fix) override { sum += fix->speed; }
  int64_t sum = 0;
};

void drain() {
  platform::Message m;
  while (platform::peekMessage(m)) platform::dispatchMessage(m);
}

// 64 "%BLK" lines fill the 1024-byte buffer; the tuner has accepted the
// station, so every group is posted (and taken off the queue untimed).
void BM_ReaderPassLockedGsat(benchmark::State& state) {
  std::string bytes;
  for (uint16_t i = 0; bytes.size() < device::ADevice::kBufferSize; ++i) {
    bytes += blkLine(RdsGroup{0x8405, static_cast<uint16_t>(0x1100 + i), 0x3039, 0x9602});
  }
  ReplayDevice device(bytes);
  protocol::GSatDecoder gsat;
  protocol::ProtocolsDecoder set(&device);
  set.addDecoder(&gsat);
  gpstmc::GenericComSource source(SourceSettings{});
  gpstmc::GsatTuner tuner(&set, source.window(), 0, u"");
  TunerRecord system;
  system.kind = TunerRecord::kGroup;
  system.group = RdsGroup{0x3410, 0x0267, 0xCD46, 0x9602};
  tuner.onDecoded(&system);
  for (auto _ : state) {
    protocol::DecodeResults results = set.decode();
    const auto* records = static_cast<const protocol::TunerRecordList*>(results["GSAT"]);
    if (records != nullptr) {
      for (const TunerRecord& record : *records) tuner.onDecoded(&record);
    }
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReaderPassLockedGsat);

// A group posted to the source window and handed to the TMC listener.
void BM_PostedGroupToListener(benchmark::State& state) {
  gpstmc::GenericComSource source(SourceSettings{});
  CountingListener listener;
  source.setTmcListener(&listener);
  RdsGroup group{0x8405, 0x1191, 0x3039, 0x9602};
  for (auto _ : state) {
    gpstmc::postRdsGroup(source.window(), group);
    drain();
  }
  benchmark::DoNotOptimize(listener.sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedGroupToListener);

// Ten queued fixes folded into one event.
void BM_QueuedFixBurst(benchmark::State& state) {
  gpstmc::GenericComSource source(SourceSettings{});
  CountingSink sink;
  source.setGpsEventSink(&sink);
  GpsFixRecord fix = clearedGpsFix();
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t i = 0; i < 10; ++i) {
      fix.speed = i;
      gpstmc::postGpsFix(source.window(), fix);
    }
    state.ResumeTiming();
    drain();
  }
  benchmark::DoNotOptimize(sink.sum);
}
BENCHMARK(BM_QueuedFixBurst);

}  // namespace
