// Decoding the text of 200,000 street names: ours through the canonical
// Huffman codec, one value at a time as the columns decode them, against
// zlib inflating one Huffman-only deflate stream of the same names (UTF-8,
// one line each) in one call.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "side_by_side.h"
#include "storage/compress.h"

namespace {

// Both decoders work from one shared Data object, which holds the names, their coded form and the
// deflated stream. oursOnce and zlibOnce each time one full decode with secondsOf, check the
// amount decoded outside the timed part, and return the seconds. Two benchmarks report those
// seconds as manual time, and BM_Ratio hands both passes to side_by_side::compare. The codebook
// file has to outlive Data's constructor, because each benchmark that decodes our form opens it
// again with its own codec.
constexpr std::size_t kNames = 200000;

// The generator has a fixed seed, so each run codes the same names and results can be compared
// between runs.
std::vector<std::u16string> streetNames() {
  std::mt19937 rng(33);
  std::vector<std::u16string> names;
  names.reserve(kNames);
  for (std::size_t i = 0; i < kNames; ++i) names.push_back(platform::utf8ToUtf16(side_by_side::streetName(rng)));
  return names;
}

// The initializer of names runs before the constructor body, which derives the other members from
// it.
struct Data {
  std::vector<std::u16string> names = streetNames();
  std::string utf8;  // the names, one line each
  std::string bookPath;
  tie_engine::CodeBuffer coded;
  std::vector<std::uint32_t> positions;
  std::vector<Bytef> deflated;
  std::size_t characters = 0;

  Data() {
    for (const std::u16string& name : names) {
      // The newline goes into utf8 but not into characters, so utf8 is larger than the name text
      // by one byte for each of the 200,000 names.
      utf8 += platform::utf16ToUtf8(name) + "\n";
      characters += name.size();
    }
    // The codebook from the project's fixture writer, trained on the names.
    char folder[] = "/tmp/ambrel-codec-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so folder has to be a writable array and not a
    // pointer to a literal.
    if (mkdtemp(folder) == nullptr) std::abort();
    const std::string input = std::string(folder) + "/names.txt";
    bookPath = std::string(folder) + "/names.tcb";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    // Closing flushes the buffered text; the script started below would otherwise read a truncated
    // list.
    std::fclose(file);
    const std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mktcb.py build " +
                                bookPath + " < " + input;
    if (std::system(command.c_str()) != 0) std::abort();
    // The folder must hold nothing but the codebook, since the destructor can remove it only when
    // it is empty.
    std::remove(input.c_str());

    tie_engine::CompressCanHuff codec;
    codec.init(platform::utf8ToUtf16(bookPath), false);
    std::uint32_t position = 0;
    for (const std::u16string& name : names) {
      // The start is stored before encode is given position, so positions[i] is where names[i]
      // begins and the first entry is 0.
      positions.push_back(position);
      codec.encode(coded, name, position);
    }
    tie_engine::finishCodeBuffer(coded, position);
    tie_engine::prepareCodeBuffer(coded);

    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_HUFFMAN_ONLY);
    // deflateBound gives the worst-case size for these settings, so the single Z_FINISH call below
    // has room to end the stream.
    deflated.resize(deflateBound(&stream, utf8.size()));
    stream.next_in = reinterpret_cast<Bytef*>(utf8.data());
    stream.avail_in = static_cast<uInt>(utf8.size());
    stream.next_out = deflated.data();
    stream.avail_out = static_cast<uInt>(deflated.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    // Cut to the bytes really produced: this size is later the input length for inflate and the
    // deflated_bytes counter.
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
  }
  // The file goes first because a folder is removed only when empty; cutting bookPath at its last
  // slash gives the folder.
  ~Data() {
    std::remove(bookPath.c_str());
    std::remove(bookPath.substr(0, bookPath.rfind('/')).c_str());
  }
};

// Built on the first call, script run included. The benchmarks call this before their timed parts,
// so that cost is not measured.
Data& data() {
  static Data instance;
  return instance;
}

// One pass of ours over every value, checked against the names.
double oursOnce(tie_engine::CompressCanHuff& codec) {
  Data& d = data();
  std::size_t decoded = 0;
  double seconds = side_by_side::secondsOf([&] {
    std::u16string text;
    for (std::uint32_t start : d.positions) {
      std::uint32_t position = start;
      codec.decodeInto(d.coded, position, text);
      decoded += text.size();
    }
  });
  // The sum matches only if decodeInto replaces text on each call; appended text would be counted
  // again and end here.
  if (decoded != d.characters) std::abort();
  return seconds;
}

// The caller must size out to at least utf8.size(), or inflate cannot reach Z_STREAM_END in one
// call and the process aborts. Setting up and ending the stream are part of the measured time.
double zlibOnce(std::vector<Bytef>& out) {
  Data& d = data();
  uLongf size = static_cast<uLongf>(out.size());
  double seconds = side_by_side::secondsOf([&] {
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = d.deflated.data();
    stream.avail_in = static_cast<uInt>(d.deflated.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    size = stream.total_out;
    inflateEnd(&stream);
  });
  if (size != d.utf8.size()) std::abort();
  return seconds;
}

void BM_OursDecode(benchmark::State& state) {
  tie_engine::CompressCanHuff codec;
  codec.init(platform::utf8ToUtf16(data().bookPath), true);
  for (auto _ : state) state.SetIterationTime(oursOnce(codec));
  // The rate is in UTF-16 units of name text. The zlib benchmark uses the same count and leaves
  // out its newlines, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data().characters));
}
BENCHMARK(BM_OursDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  std::vector<Bytef> out(data().utf8.size());
  for (auto _ : state) state.SetIterationTime(zlibOnce(out));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data().characters));
}
BENCHMARK(BM_ZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Ratio(benchmark::State& state) {
  tie_engine::CompressCanHuff codec;
  codec.init(platform::utf8ToUtf16(data().bookPath), true);
  std::vector<Bytef> out(data().utf8.size());
  state.counters["characters"] = static_cast<double>(data().characters);
  state.counters["coded_bytes"] = static_cast<double>(data().coded.size());
  state.counters["deflated_bytes"] = static_cast<double>(data().deflated.size());
  side_by_side::compare(state, [&] { return oursOnce(codec); }, [&] { return zlibOnce(out); });
}
BENCHMARK(BM_Ratio)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
