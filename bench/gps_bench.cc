// The GPS decoders: NMEA sentences per second (lines ended by CR LF or LF
// alone), with pynmea2 and gpsd's gpsdecode timed beside them over the same
// sentences, one decoder-set pass over a full buffer, and one reader pass
// draining what a fast receiver left ready.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gps/ComSourceThread.h"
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

// The 15 sentences with LF alone ending their lines.
std::string lfOnly(std::string text) {
  std::erase(text, '\r');
  return text;
}

void BM_NmeaDecode(benchmark::State& state) {
  std::string buffer = state.range(0) != 0 ? lfOnly(mixedSentences()) : mixedSentences();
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
BENCHMARK(BM_NmeaDecode)->ArgName("lf_only")->Arg(0)->Arg(1);

// The seconds that a peer's timing script prints.
double printedSeconds(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  double seconds = 0;
  if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) std::abort();
  pclose(pipe);
  return seconds;
}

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
    state.SetIterationTime(printedSeconds("/usr/bin/python3 /tmp/ambrel_gps_bench.py " + std::to_string(rounds)) /
                           rounds);
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_Pynmea2Parse)->UseManualTime()->Iterations(3);

// gpsd's decoder (gpsdecode, of gpsd-clients) over 300,000 of the same
// sentences piped in, its JSON thrown away: its CPU time per 15 sentences,
// so the rates stand side by side.
void BM_GpsdDecode(benchmark::State& state) {
  if (std::system("command -v gpsdecode > /dev/null") != 0) {
    state.SkipWithError("gpsdecode is missing: scripts/setup --bench installs gpsd-clients");
    return;
  }
  const int rounds = 20000;
  {
    std::ofstream out("/tmp/ambrel_gps_bench_300k.nmea", std::ios::binary);
    for (int i = 0; i < rounds; ++i) out << mixedSentences();
  }
  const char* script =
      "import resource, subprocess\n"
      "with open('/tmp/ambrel_gps_bench_300k.nmea', 'rb') as f:\n"
      "    subprocess.run(['gpsdecode'], stdin=f, stdout=subprocess.DEVNULL, check=True)\n"
      "r = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
      "print(r.ru_utime + r.ru_stime)\n";
  std::ofstream("/tmp/ambrel_gps_bench_gpsd.py") << script;
  for (auto _ : state) {
    state.SetIterationTime(printedSeconds("/usr/bin/python3 /tmp/ambrel_gps_bench_gpsd.py") / rounds);
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_GpsdDecode)->UseManualTime()->Iterations(3);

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

// A device holding what a receiver sent since the last pass: each read
// takes from it until it is empty.
class ReadyBytes : public device::ADevice {
 public:
  int deviceType() override { return 0; }
  bool isOpen() override { return true; }
  void close() override {}
  uint32_t read(void* bytes, uint32_t length, uint32_t) override {
    uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(ready.size() - taken));
    std::memcpy(bytes, ready.data() + taken, count);
    taken += count;
    return count;
  }
  uint32_t write(const void*, uint32_t length, uint32_t) override { return length; }

  std::string ready;
  size_t taken = 0;
};

// One reader pass over 8 KB of sentences ready at once, through the NMEA
// and GSat decoders, fill after fill until nothing more is ready.
void BM_ReaderPassDrains8K(benchmark::State& state) {
  ReadyBytes device;
  while (device.ready.size() < 8 * 1024) device.ready += mixedSentences();
  device.taken = device.ready.size();
  protocol::NmeaDecoder nmea(true);
  protocol::GSatDecoder gsat;
  protocol::ProtocolsDecoder set(&device);
  set.addDecoder(&nmea);
  set.addDecoder(&gsat);
  for (auto _ : state) {
    device.taken = 0;
    gpstmc::readerPass(set, nullptr, &gsat, nullptr);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(device.ready.size()));
}
BENCHMARK(BM_ReaderPassDrains8K);

}  // namespace
