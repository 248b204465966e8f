// The wave player on SDL's "disk" audio driver, which writes what it plays
// (with silence around it) to SDL_DISKAUDIOFILE in real time. The WAV files
// come from tools/fixtures/mkwav.py; soxi checks their headers as read here.
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "foundation/text_conversion.h"
#include "routing/Player.h"
#include "routing/WaveFile.h"
#include "support/test_support.h"

namespace {

using testsupport::wide;

class WavePlayerTest : public ::testing::Test {
 protected:
  WavePlayerTest() : output_(dir_.file("played.raw")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }

  // Writes `name` with mkwav.py and the given arguments; answers its path.
  std::string makeWav(const std::string& name, const std::string& arguments) {
    std::string path = dir_.file(name);
    std::string command = testsupport::pythonCommand(AMBREL_SOURCE_DIR "/tools/fixtures/mkwav.py") + " " +
                          testsupport::shellQuote(path) + " " + arguments;
    EXPECT_EQ(testsupport::runCommand(command).exitCode, 0) << command;
    return path;
  }
  // The bytes after the 44-byte header.
  static std::string samplesOf(const std::string& path) { return testsupport::readFile(path).substr(44); }
  std::string played() const { return testsupport::readFile(output_); }

  testsupport::TempDir dir_;
  std::string output_;
};

TEST_F(WavePlayerTest, HeadersReadAsSoxiReportsThem) {
  const char* formats[] = {"--rate 8000 --channels 1 --bits 16", "--rate 11025 --channels 2 --bits 8",
                           "--rate 44100 --channels 2 --bits 16 --frames 441", "--rate 22050 --channels 1 --bits 8"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    std::string path = makeWav("f.wav", format);
    std::string bytes = testsupport::readFile(path);
    sound::WaveFileHeader header;
    ASSERT_TRUE(sound::readWaveHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header));
    // soxi's rate, channels, bits and samples per channel, one a line.
    std::string quoted = testsupport::shellQuote(path);
    std::istringstream soxi(testsupport::runCommand("soxi -r " + quoted + " && soxi -c " + quoted +
                                                    " && soxi -b " + quoted + " && soxi -s " + quoted)
                                .output);
    uint32_t rate = 0, channels = 0, bits = 0, samples = 0;
    ASSERT_TRUE(soxi >> rate >> channels >> bits >> samples);
    EXPECT_EQ(header.format.formatTag, 1);
    EXPECT_EQ(header.format.samplesPerSecond, rate);
    EXPECT_EQ(header.format.channels, channels);
    EXPECT_EQ(header.format.bitsPerSample, bits);
    EXPECT_EQ(header.dataSize, samples * channels * bits / 8);
    EXPECT_EQ(header.format.blockAlign, header.format.channels * header.format.bitsPerSample / 8);
    EXPECT_EQ(header.format.averageBytesPerSecond, header.format.samplesPerSecond * header.format.blockAlign);
  }
}

TEST_F(WavePlayerTest, FullVolumePlaysTheSamplesUnchanged) {
  std::string wav = makeWav("tone.wav", "--rate 8000 --channels 2 --bits 16 --frames 600");
  {
    sound::Player player;
    player.setVolume(100);
    EXPECT_TRUE(player.playFile(wide(wav)));
  }
  // python reads the file's frames and the output, and finds the one run.
  std::string found = testsupport::runPython(
      "import sys, wave\n"
      "wav, raw = sys.stdin.read().split('\\n')[:2]\n"
      "with wave.open(wav, 'rb') as f:\n"
      "    frames = f.readframes(f.getnframes())\n"
      "out = open(raw, 'rb').read()\n"
      "first = out.find(frames)\n"
      "print(first >= 0 and out.find(frames, first + 1) < 0 and len(frames) == 2400)\n",
      wav + "\n" + output_ + "\n");
  EXPECT_EQ(found, "True\n");
}

TEST_F(WavePlayerTest, AVolumeScalesEverySample) {
  // python scales each sample by level / 65535 (level 32767 for 50 %),
  // truncating toward zero around the format's silence, and finds the run.
  const char* script =
      "import struct, sys, wave\n"
      "wav, raw = sys.stdin.read().split('\\n')[:2]\n"
      "with wave.open(wav, 'rb') as f:\n"
      "    width, frames = f.getsampwidth(), f.readframes(f.getnframes())\n"
      "def scale(v):\n"
      "    return (abs(v) * 32767 // 65535) * (1 if v >= 0 else -1)\n"
      "if width == 1:\n"
      "    want = bytes(scale(b - 128) + 128 for b in frames)\n"
      "else:\n"
      "    n = len(frames) // 2\n"
      "    want = struct.pack('<%dh' % n, *(scale(v) for v in struct.unpack('<%dh' % n, frames)))\n"
      "print(open(raw, 'rb').read().find(want) >= 0)\n";
  for (const char* format : {"--channels 2 --bits 16", "--channels 1 --bits 8"}) {
    SCOPED_TRACE(format);
    std::string wav = makeWav("half.wav", format + std::string(" --frames 400"));
    {
      sound::Player player;
      player.setVolume(50);
      EXPECT_TRUE(player.playFile(wide(wav)));
      player.setVolume(100);
    }
    EXPECT_EQ(testsupport::runPython(script, wav + "\n" + output_ + "\n"), "True\n");
  }
}

TEST_F(WavePlayerTest, OneFormatKeepsTheDeviceAnotherReopensIt) {
  std::string a = makeWav("a.wav", "--rate 8000 --seed 1");
  std::string b = makeWav("b.wav", "--rate 8000 --seed 2");
  std::string c = makeWav("c.wav", "--rate 11025 --seed 3");
  {
    sound::Player player;
    player.setVolume(100);
    EXPECT_TRUE(player.playFile(wide(a)));
    EXPECT_TRUE(player.playFile(wide(b)));
  }
  // One device wrote both files into one output.
  std::string out = played();
  size_t first = out.find(samplesOf(a));
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find(samplesOf(b), first), std::string::npos);
  {
    sound::Player player;
    EXPECT_TRUE(player.playFile(wide(a)));
    EXPECT_TRUE(player.playFile(wide(c)));
  }
  // Opening the device again started the output afresh.
  out = played();
  EXPECT_EQ(out.find(samplesOf(a)), std::string::npos);
  EXPECT_NE(out.find(samplesOf(c)), std::string::npos);
}

TEST_F(WavePlayerTest, UnplayableFilesAnswerFalseQuietly) {
  std::string log = dir_.file("log.txt");
  std::string shortFile = makeWav("short.wav", "--truncate 43");
  std::string overlong = makeWav("overlong.wav", "--frames 500 --data-size 100000");
  std::string odd = makeWav("odd.wav", "--bits 16 --frames 10");
  testsupport::writeFile(odd, testsupport::readFile(odd).substr(0, 44) + "xyz");  // 3 data bytes, 20 announced
  ASSERT_TRUE(Logger::instance().openFile(wide(log)));
  {
    sound::Player player;
    player.setVolume(100);
    EXPECT_FALSE(player.playFile(wide(dir_.file("missing.wav"))));
    EXPECT_FALSE(player.playFile(wide(dir_.path())));
    EXPECT_FALSE(player.playFile(wide(shortFile)));
    EXPECT_TRUE(player.playFile(wide(overlong)));
    EXPECT_TRUE(player.playFile(wide(odd)));
  }
  Logger::instance().useStandardError();
  EXPECT_EQ(testsupport::readFile(log), "");
  // A data size beyond the file plays the bytes that are there.
  EXPECT_NE(played().find(samplesOf(overlong)), std::string::npos);
}

// Every RIFF layout of PCM plays its samples and nothing else; the others
// are refused before the device opens. The samples expected are python's
// wave module's, or sox's raw output for WAVE_FORMAT_EXTENSIBLE, which the
// module cannot read.
TEST_F(WavePlayerTest, ChunkLayouts) {
  struct Case {
    const char* layout;
    bool plays;
  };
  const Case cases[] = {{"canonical", true}, {"list", true},     {"fmt18", true},   {"junk", true},
                        {"extensible", true}, {"no-data", false}, {"no-fmt", false}, {"rifx", false},
                        {"no-wave", false},   {"overrun", false}, {"float", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::string wav = makeWav(std::string(c.layout) + ".wav",
                              std::string("--channels 2 --bits 16 --frames 400 --layout ") + c.layout);
    std::remove(output_.c_str());
    {
      sound::Player player;
      player.setVolume(100);
      EXPECT_EQ(player.playFile(wide(wav)), c.plays);
    }
    std::string out = access(output_.c_str(), F_OK) == 0 ? played() : "";
    if (!c.plays) {
      EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
      continue;
    }
    std::string expected;
    if (std::string(c.layout) == "extensible") {
      std::string raw = dir_.file("sox.raw");
      ASSERT_EQ(testsupport::runCommand("sox " + testsupport::shellQuote(wav) + " -t raw " +
                                        testsupport::shellQuote(raw)).exitCode, 0);
      expected = testsupport::readFile(raw);
    } else {
      expected = testsupport::runPython(
          "import sys, wave\n"
          "with wave.open(sys.stdin.read().strip(), 'rb') as f:\n"
          "    sys.stdout.write(f.readframes(f.getnframes()).hex())\n",
          wav);
      std::string bytes;
      for (size_t i = 0; i + 1 < expected.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(expected.substr(i, 2), nullptr, 16));
      }
      expected = bytes;
    }
    ASSERT_EQ(expected.size(), 1600u);
    size_t first = out.find(expected);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(out.find(expected, first + 1), std::string::npos);
    EXPECT_EQ(out.find("Lavf"), std::string::npos);
    EXPECT_EQ(out.find("INFO"), std::string::npos);
  }
}

TEST_F(WavePlayerTest, VolumeTruncatesBothWays) {
  {
    sound::Player player;
    const std::pair<int, int> cases[] = {{50, 49}, {10, 9}, {100, 100}, {150, 100}, {0, 0}};
    for (auto [set, got] : cases) {
      player.setVolume(static_cast<uint8_t>(set));
      EXPECT_EQ(player.getVolume(), got) << set;
    }
    player.setVolume(100);
  }
  // Without an audio system the query fails and nothing plays.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  sound::Player silent;
  EXPECT_EQ(silent.getVolume(), 255);
  EXPECT_FALSE(silent.playFile(wide(makeWav("a.wav", ""))));
}

TEST_F(WavePlayerTest, StopEndsAPlayingFileAtOnce) {
  std::string longFile = makeWav("long.wav", "--rate 8000 --bits 8 --frames 480000");  // 60 s
  sound::Player player;
  EXPECT_FALSE(player.isPlaying());
  std::atomic<bool> result{false};
  std::thread worker([&] { result = player.playFile(wide(longFile)); });
  auto start = std::chrono::steady_clock::now();
  const auto patience = std::chrono::milliseconds(testsupport::kPatienceMilliseconds);
  while (!player.isPlaying() && std::chrono::steady_clock::now() - start < patience) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(player.isPlaying());
  // The file is being played once its samples (never the silence 0x80)
  // reach the output.
  while (played().find_first_not_of('\x80') == std::string::npos &&
         std::chrono::steady_clock::now() - start < patience) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(played().find_first_not_of('\x80'), std::string::npos);
  auto stopped = std::chrono::steady_clock::now();
  player.stop();
  worker.join();
  // A third of the file: a stop that waited for its end would take the rest.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(20));
  EXPECT_TRUE(result);
  EXPECT_FALSE(player.isPlaying());
}

// The context switches of this process's SDL playback thread ("SDLAudioP"
// and the device number); -1 when there is none.
long audioThreadSwitches() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  long switches = -1;
  while (dirent* task = readdir(tasks)) {
    const std::string folder = std::string("/proc/self/task/") + task->d_name;
    if (testsupport::readFile(folder + "/comm").rfind("SDLAudioP", 0) != 0) continue;
    std::istringstream status(testsupport::readFile(folder + "/status"));
    switches = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  closedir(tasks);
  return switches;
}

// An open device with nothing to play: its audio thread sleeps (SDL's dummy
// driver would otherwise wake it every buffer's time, about 20 times a
// second here), and wakes for the next file.
TEST_F(WavePlayerTest, AnIdleDeviceSleepsUntilAFileComes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string wav = makeWav("a.wav", "--rate 22050 --channels 1 --bits 16 --frames 2205");
  sound::Player player;
  ASSERT_TRUE(player.playFile(wide(wav)));
  ASSERT_GE(audioThreadSwitches(), 0) << "no SDL playback thread";
  // Once the silence after the file has gone out, no wake-up within half a
  // second; the wait for that is bounded.
  bool asleep = false;
  const auto start = std::chrono::steady_clock::now();
  while (!asleep && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    const long before = audioThreadSwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    asleep = audioThreadSwitches() == before;
  }
  EXPECT_TRUE(asleep);
  EXPECT_TRUE(player.playFile(wide(wav)));
}

}  // namespace
