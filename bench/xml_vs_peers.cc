// Parsing XML into a tree: ours against libxml2 and pugixml in one run.
//
// The program reads each of its own documents (the style, the settings
// definition, the user's settings) once, at its start, so the first
// benchmarks time exactly that: one parse of the file, reading it from disk
// included, in a process started for it (fresh_process.h), each side in
// turn. Such a parse pays for every new page it touches with a fault and
// for code never run before, which a loop of parses in one process hides;
// each side's page faults during the parse are reported beside its time.
// The memory benchmark reads a 5.1 MB document the same way and reports
// the growth of the process's resident memory: at its peak during the
// parse, and with the tree kept after it.
//
// The in-memory benchmarks parse a document from memory again and again
// (UTF-8 in, a tree out and freed).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "foundation/xml/xml_node.h"
#include "fresh_process.h"
#include "large_xml_document.h"
#include "platform/text_codec.h"
#include "scratch_folder.h"
#include "side_by_side.h"

namespace {

// About 6.5 MB: 30,000 elements of 9 attributes each under one root, with an
// entity and a non-ASCII character now and then.
const std::string& mostlyAsciiDocument() {
  static const std::string text = [] {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<atlas name=\"glenmoor\">\n";
    char line[512];
    for (int i = 0; i < 30000; ++i) {
      std::snprintf(line, sizeof line,
                    " <sheet id=\"%d\" name=\"sheet %05d of the atlas\" kind=\"vector\" scale=\"%d\" "
                    "folder=\"maps/glenmoor/part_%05d/\" west=\"-%d\" east=\"%d\" owner=\"%s\" "
                    "note=\"a note of some words %d\"/>\n",
                    i, i, 1000 + i % 97, i, 123456789 + i, 987654321 - i,
                    i % 50 == 0 ? "Montr\xC3\xA9" "al &amp; Qu\xC3\xA9" "bec" : "Glenmoor Transport Office", i);
      out += line;
    }
    return out + "</atlas>\n";
  }();
  return text;
}

// As many bytes as mostlyAsciiDocument(), in elements of a few attributes
// and a text, every one of which has non-ASCII characters (two- and
// three-byte ones) and an entity in its attributes and in its text.
const std::string& accentedDocument() {
  static const std::string text = [] {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<atlas name=\"glenmoor\">\n";
    char line[512];
    for (int i = 0; out.size() + 10 < mostlyAsciiDocument().size(); ++i) {
      std::snprintf(line, sizeof line,
                    " <place id=\"%d\" name=\"Z\xC3\xBCrich &amp; M\xC3\xBCnchen %05d\" kind=\"stra\xC3\x9F" "e\" "
                    "scale=\"%d\">Montr\xC3\xA9" "al &amp; Qu\xC3\xA9" "bec \xE2\x80\x94 \xC3\x85lesund "
                    "&lt;%d&gt; Troms\xC3\xB8 \xE2\x82\xAC</place>\n",
                    i, i, 1000 + i % 97, i);
      out += line;
    }
    return out + "</atlas>\n";
  }();
  return text;
}

template <const std::string& (*Document)()>
double oursOnce() {
  const std::string& bytes = Document();
  return side_by_side::secondsOf([&] {
    XmlParseResult result = XmlNode::parseUtf8(bytes);
    if (result.failure != XmlLoadFailure::kNone) std::abort();
    benchmark::DoNotOptimize(result.tree);
  });
}

template <const std::string& (*Document)()>
double libxml2Once() {
  const std::string& bytes = Document();
  return side_by_side::secondsOf([&] {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (doc == nullptr) std::abort();
    xmlFreeDoc(doc);
  });
}

template <const std::string& (*Document)()>
double pugixmlOnce() {
  const std::string& bytes = Document();
  return side_by_side::secondsOf([&] {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
    benchmark::DoNotOptimize(doc.first_child());
  });
}

template <double (*Once)(), const std::string& (*Document)()>
void BM_Parse(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(Once());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Document().size()));
}

template <double (*Ours)(), double (*Peer)(), const std::string& (*Document)()>
void BM_Ratio(benchmark::State& state) {
  state.counters["bytes"] = static_cast<double>(Document().size());
  side_by_side::compare(state, Ours, Peer);
}

#define AMBREL_XML_SIDE_BY_SIDE(Suffix, Document)                                                                  \
  BENCHMARK_TEMPLATE(BM_Parse, oursOnce<Document>, Document)                                                       \
      ->Name("BM_OursParse" Suffix)                                                                                \
      ->UseManualTime()                                                                                            \
      ->Unit(benchmark::kMillisecond);                                                                             \
  BENCHMARK_TEMPLATE(BM_Parse, libxml2Once<Document>, Document)                                                    \
      ->Name("BM_Libxml2Parse" Suffix)                                                                             \
      ->UseManualTime()                                                                                            \
      ->Unit(benchmark::kMillisecond);                                                                             \
  BENCHMARK_TEMPLATE(BM_Parse, pugixmlOnce<Document>, Document)                                                    \
      ->Name("BM_PugixmlParse" Suffix)                                                                             \
      ->UseManualTime()                                                                                            \
      ->Unit(benchmark::kMillisecond);                                                                             \
  BENCHMARK_TEMPLATE(BM_Ratio, oursOnce<Document>, libxml2Once<Document>, Document)                                \
      ->Name("BM_RatioLibxml2" Suffix)                                                                             \
      ->Iterations(9)                                                                                              \
      ->Unit(benchmark::kMillisecond);                                                                             \
  BENCHMARK_TEMPLATE(BM_Ratio, oursOnce<Document>, pugixmlOnce<Document>, Document)                                \
      ->Name("BM_RatioPugixml" Suffix)                                                                             \
      ->Iterations(9)                                                                                              \
      ->Unit(benchmark::kMillisecond)

// The program's own kind of document, and one that leaves no fast path to
// plain ASCII.
AMBREL_XML_SIDE_BY_SIDE("", mostlyAsciiDocument);
AMBREL_XML_SIDE_BY_SIDE("Accented", accentedDocument);

// --- One parse per process ---

constexpr char kParseOnceFlag[] = "--parse-once";

// This process's resident memory now and at its peak (since its start: a
// program started has its own peak, where getrusage's would count the
// memory of the process it was started from), in bytes.
struct Resident {
  double now = 0, peak = 0;
};

Resident resident() {
  Resident bytes;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return bytes;
  char line[256];
  double kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1) bytes.peak = 1024 * kilobytes;
    if (std::sscanf(line, "VmRSS: %lf kB", &kilobytes) == 1) bytes.now = 1024 * kilobytes;
  }
  std::fclose(status);
  return bytes;
}

// The page faults of this thread so far.
double faultsNow() {
  rusage thread;
  getrusage(RUSAGE_THREAD, &thread);
  return static_cast<double>(thread.ru_minflt + thread.ru_majflt);
}

// The trees of the three sides, kept until the memory is measured.
struct Trees {
  XmlNode ours;
  pugi::xml_document pugixml;
  xmlDocPtr libxml2 = nullptr;
  ~Trees() { xmlFreeDoc(libxml2); }
};

// One parse of the file at `path` (`widePath` as the program holds it) by
// `side` into `trees`; false when it fails.
bool parseFileInto(const std::string& side, const char* path, const std::u16string& widePath, Trees& trees) {
  if (side == "ours") {
    XmlParseResult result = XmlNode::parseFile(widePath);
    trees.ours = result.tree;
    return result.failure == XmlLoadFailure::kNone;
  }
  if (side == "pugixml") return static_cast<bool>(trees.pugixml.load_file(path));
  trees.libxml2 = xmlReadFile(path, nullptr, XML_PARSE_NONET);
  return trees.libxml2 != nullptr;
}

// argv: side, path. Reports the parse's processor seconds, page faults,
// the growth of resident memory to its peak and with the tree kept.
int parseOnceChild(int argc, char** argv) {
  if (argc != 2) return 2;
  // The heap as a program has it, not kept warm (side_by_side.h): blocks of
  // 128 KiB and more are mapped on their own.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  Trees trees;
  const std::u16string widePath = platform::utf8ToUtf16(argv[1]);
  const Resident before = resident();
  const double faultsBefore = faultsNow();
  bool parsed = false;
  const double seconds = side_by_side::secondsOf([&] { parsed = parseFileInto(argv[0], argv[1], widePath, trees); });
  const double faults = faultsNow() - faultsBefore;
  const Resident after = resident();
  if (!parsed) return 1;
  char line[128];
  std::snprintf(line, sizeof line, "%.9g %.0f %.0f %.0f", seconds, faults, after.peak - before.now,
                after.now - before.now);
  return fresh_process::report(line);
}

// What a child reports of its parse.
struct OneParse {
  double seconds = 0, faults = 0, peakGrowth = 0, keptGrowth = 0;
};

OneParse parseInFreshProcess(const char* side, const std::string& path) {
  OneParse parse;
  const std::string printed = fresh_process::outputOfChild({kParseOnceFlag, side, path});
  if (std::sscanf(printed.c_str(), "%lf %lf %lf %lf", &parse.seconds, &parse.faults, &parse.peakGrowth,
                  &parse.keptGrowth) != 4) {
    std::abort();
  }
  return parse;
}

// One parse per process of the document at `path`, ours and `peer`'s in
// turn: each side's times and the ratios (side_by_side::compare), and each
// side's median page faults.
void onceBesidePeer(benchmark::State& state, const std::string& path, const char* peer) {
  pass_times::Samples ourFaults, peerFaults;
  side_by_side::compare(
      state,
      [&] {
        const OneParse parse = parseInFreshProcess("ours", path);
        ourFaults.add(parse.faults);
        return parse.seconds;
      },
      [&] {
        const OneParse parse = parseInFreshProcess(peer, path);
        peerFaults.add(parse.faults);
        return parse.seconds;
      });
  state.counters["ours_faults_med"] = ourFaults.median();
  state.counters["peer_faults_med"] = peerFaults.median();
}

// The growth of resident memory of one parse per process of the document at
// `path`, every side in turn, in MB (medians).
void treeMemory(benchmark::State& state, const std::string& path) {
  const char* const sides[] = {"ours", "pugixml", "libxml2"};
  pass_times::Samples peak[3], kept[3];
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      const OneParse parse = parseInFreshProcess(sides[i], path);
      peak[i].add(parse.peakGrowth / 1e6);
      kept[i].add(parse.keptGrowth / 1e6);
    }
  }
  for (int i = 0; i < 3; ++i) {
    state.counters[std::string(sides[i]) + "_peak_mb"] = peak[i].median();
    state.counters[std::string(sides[i]) + "_tree_mb"] = kept[i].median();
  }
}

// The program's settings as it saves them: the definition read and written
// back, indented and with a byte-order mark.
std::string writeSavedSettings(const std::string& definition, const std::string& folder) {
  const std::string path = folder + "settings.xml";
  const XmlNode settings = XmlNode::parseFile(platform::utf8ToUtf16(definition)).tree;
  if (!settings.saveToFile(platform::utf8ToUtf16(path))) std::abort();
  return path;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
  return path;
}

void registerOneParsePerProcess(const benchsupport::ScratchFolder& scratch) {
  const std::string sample = AMBREL_SAMPLE_DIR;
  const std::string folder = platform::utf16ToUtf8(scratch.wide());
  const std::pair<const char*, std::string> documents[] = {
      {"Style", sample + "/style.xml"},
      {"SettingsDefinition", sample + "/settings_def.xml"},
      {"Settings", writeSavedSettings(sample + "/settings_def.xml", folder)},
  };
  for (const auto& [name, path] : documents) {
    for (const char* peer : {"pugixml", "libxml2"}) {
      const std::string benchmark = std::string("BM_OnceRatio") + (peer[0] == 'p' ? "Pugixml" : "Libxml2") + name;
      benchmark::RegisterBenchmark(benchmark.c_str(), [path = path, peer](benchmark::State& state) {
        onceBesidePeer(state, path, peer);
      })->Iterations(21)->Unit(benchmark::kMillisecond);
    }
  }
  const std::string large = writeFile(folder + "large.xml", benchsupport::largeXmlDocument());
  benchmark::RegisterBenchmark("BM_OnceTreeMemoryLarge", [large](benchmark::State& state) {
    treeMemory(state, large);
  })->Iterations(3)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], kParseOnceFlag) == 0) return parseOnceChild(argc - 2, argv + 2);
  benchmark::Initialize(&argc, argv);
  const benchsupport::ScratchFolder scratch;
  registerOneParsePerProcess(scratch);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
