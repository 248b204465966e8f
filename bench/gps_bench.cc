// The GPS decoders: NMEA sentences per second, with pynmea2 timed beside
// them over the same sentences, and one decoder-set pass over a full buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gps/GSatDecoder.h"
#include "gps/NmeaDecoder.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/linux_win32/Device.h"
#include "replay_device.h"

namespace {

// 15 mixed GGA, RMC and VTG sentences in one buffer of at most 1 KB.
std::string mixedSentences() {
  static const std::string text = [] {
    std::string path = "/tmp/ambrel_gps_bench.nmea";
    std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py random " + path + " 15 1";
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }();
  return text;
}

void BM_NmeaDecode(benchmark::State& state) {
  std::string buffer = mixedSentences();
  protocol::NmeaDecoder decoder(true);
  for (auto _ : state) {
    protocol::RangeList ranges;
    uint32_t done = 0;
    benchmark::DoNotOptimize(decoder.decode(reinterpret_cast<const unsigned char*>(buffer.data()),
                                            static_cast<uint32_t>(buffer.size()), ranges, done));
  }
  state.SetItemsProcessed(state.iterations() * 15);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_NmeaDecode);

// pynmea2 over the same sentences: python times its own loop and the
// benchmark reports that time, so the rates stand side by side.
void BM_Pynmea2Parse(benchmark::State& state) {
  const char* script =
      "import sys, time, pynmea2\n"
      "lines = [l for l in open('/tmp/ambrel_gps_bench.nmea', newline='').read().split('\\r\\n') if l]\n"
      "n = int(sys.argv[1])\n"
      "t = time.perf_counter()\n"
      "for _ in range(n):\n"
      "    for l in lines:\n"
      "        m = pynmea2.parse(l)\n"
      "        getattr(m, 'latitude', None); getattr(m, 'longitude', None)\n"
      "        getattr(m, 'spd_over_grnd', None) or getattr(m, 'spd_over_grnd_kts', None)\n"
      "print(time.perf_counter() - t)\n";
  mixedSentences();
  std::ofstream("/tmp/ambrel_gps_bench.py") << script;
  const int rounds = 200;
  for (auto _ : state) {
    FILE* pipe = popen(("/usr/bin/python3 /tmp/ambrel_gps_bench.py " + std::to_string(rounds)).c_str(), "r");
    double seconds = 0;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) std::abort();
    pclose(pipe);
    state.SetIterationTime(seconds / rounds);
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_Pynmea2Parse)->UseManualTime()->Iterations(3);

using benchsupport::ReplayDevice;

void BM_DecoderSetPass(benchmark::State& state) {
  std::string bytes = mixedSentences();
  while (bytes.size() < device::ADevice::kBufferSize) bytes += bytes;
  bytes.resize(device::ADevice::kBufferSize);
  ReplayDevice device(bytes);
  protocol::NmeaDecoder nmea(true);
  protocol::GSatDecoder gsat;
  protocol::ProtocolsDecoder set(&device);
  set.addDecoder(&nmea);
  set.addDecoder(&gsat);
  // Each pass tops the buffer up to full again (the device repeats its
  // bytes), decodes it and removes the finished sentences.
  for (auto _ : state) benchmark::DoNotOptimize(set.decode());
}
BENCHMARK(BM_DecoderSetPass);

}  // namespace
