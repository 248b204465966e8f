// Hot paths of the storage engine: the canonical Huffman text codec and the
// coded values of a record (compose and parse through the variable area).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "storage/codebook_source.h"
#include "storage/compress.h"
#include "storage/helpers_ttr.h"

namespace {

using tie_engine::CodeBuffer;

// Words of 12 letters with Zipf-like letter frequencies.
std::vector<std::u16string> makeWords(std::size_t count) {
  std::mt19937 random(7);
  std::vector<double> weights;
  for (int i = 0; i < 26; ++i) weights.push_back(1.0 / (i + 1));
  std::discrete_distribution<int> letter(weights.begin(), weights.end());
  std::vector<std::u16string> words(count);
  for (std::u16string& w : words) {
    for (int i = 0; i < 12; ++i) w.push_back(static_cast<char16_t>(u'a' + letter(random)));
  }
  return words;
}

// Writes a codebook file of the symbols with those code lengths (canonical
// codes, longest first); answers its path.
std::string writeBook(const std::vector<std::u16string>& symbols, const std::vector<unsigned>& length) {
  unsigned longest = *std::max_element(length.begin(), length.end());
  std::string bytes;
  auto put = [&](std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(0x424200CB, 4);
  put(longest, 1);
  put(symbols.size(), 4);
  for (unsigned n = 0; n < 32; ++n) put(std::count(length.begin(), length.end(), n) * (n > 0), 2);
  for (unsigned n = longest; n >= 1; --n) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      if (length[i] != n) continue;
      for (char16_t c : symbols[i]) put(c, 2);
      put(0, 2);
    }
  }
  char path[] = "/tmp/ambrel-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(fd);
  return path;
}

// Writes a codebook of the letters, their 200 most frequent bigrams and the
// end symbol, with Huffman code lengths from the words' greedy parse.
std::string writeCodebook(const std::vector<std::u16string>& words) {
  std::map<std::u16string, std::uint64_t> bigrams;
  for (const auto& w : words) {
    for (std::size_t i = 0; i + 1 < w.size(); ++i) ++bigrams[w.substr(i, 2)];
  }
  std::vector<std::pair<std::uint64_t, std::u16string>> ranked;
  for (const auto& [b, n] : bigrams) ranked.push_back({n, b});
  std::sort(ranked.rbegin(), ranked.rend());
  std::map<std::u16string, std::uint64_t> freq;
  for (int i = 0; i < 26; ++i) freq[std::u16string(1, static_cast<char16_t>(u'a' + i))] = 1;
  for (std::size_t i = 0; i < std::min<std::size_t>(200, ranked.size()); ++i) freq[ranked[i].second] = 1;
  for (const auto& w : words) {
    for (std::size_t i = 0; i < w.size();) {
      std::size_t k = i + 1 < w.size() && freq.count(w.substr(i, 2)) ? 2 : 1;
      ++freq[w.substr(i, k)];
      i += k;
    }
  }
  freq[u""] = words.size();

  std::vector<std::u16string> symbols;
  std::vector<std::uint64_t> weight;
  for (const auto& [s, n] : freq) {
    symbols.push_back(s);
    weight.push_back(n);
  }
  // Huffman code lengths.
  using Node = std::pair<std::uint64_t, std::vector<std::size_t>>;
  auto later = [](const Node& a, const Node& b) { return a.first > b.first; };
  std::priority_queue<Node, std::vector<Node>, decltype(later)> heap(later);
  for (std::size_t i = 0; i < symbols.size(); ++i) heap.push({weight[i], {i}});
  std::vector<unsigned> length(symbols.size(), 0);
  while (heap.size() > 1) {
    Node a = heap.top();
    heap.pop();
    Node b = heap.top();
    heap.pop();
    for (std::size_t i : a.second) ++length[i];
    for (std::size_t i : b.second) ++length[i];
    a.second.insert(a.second.end(), b.second.begin(), b.second.end());
    heap.push({a.first + b.first, a.second});
  }
  return writeBook(symbols, length);
}

struct Fixture {
  std::vector<std::u16string> words = makeWords(4096);
  std::string bookPath = writeCodebook(words);
  tie_engine::CompressCanHuff codec;
  Fixture() { codec.init(platform::utf8ToUtf16(bookPath), false); }
  ~Fixture() { std::remove(bookPath.c_str()); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_CanHuffEncode(benchmark::State& state) {
  Fixture& f = fixture();
  CodeBuffer buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint32_t position = 0;
    buffer.clear();
    f.codec.encode(buffer, f.words[i++ % f.words.size()], position);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanHuffEncode);

void BM_CanHuffDecode(benchmark::State& state) {
  Fixture& f = fixture();
  CodeBuffer stream;
  std::uint32_t end = 0;
  for (const auto& w : f.words) f.codec.encode(stream, w, end);
  tie_engine::finishCodeBuffer(stream, end);
  tie_engine::prepareCodeBuffer(stream);
  std::uint32_t position = 0;
  for (auto _ : state) {
    if (position >= end) position = 0;
    benchmark::DoNotOptimize(f.codec.decode(stream, position));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanHuffDecode);

// A codebook of about 90 kB whose codes run to 31 bits (the longest a
// codebook counts): one code of each length 1 to 20 and 2048 codes of 31
// bits, symbols of 20 units. Loading it
// and decoding a string of its longest codes is what every read of a relation
// coded with such a book begins with.
void BM_CanHuffLoadDeepCodebook(benchmark::State& state) {
  std::vector<std::u16string> symbols;
  std::vector<unsigned> length;
  auto add = [&](unsigned n) {
    std::u16string symbol = u"symbol-";
    for (std::size_t v = symbols.size(); symbol.size() < 20; v /= 7) symbol.push_back(static_cast<char16_t>(u'a' + v % 7));
    symbols.push_back(symbols.empty() ? std::u16string() : symbol);
    length.push_back(n);
  };
  for (unsigned n = 1; n <= 20; ++n) add(n);
  for (int i = 0; i < 2048; ++i) add(31);
  const std::string path = writeBook(symbols, length);
  tie_engine::CompressCanHuff codec;
  codec.init(platform::utf8ToUtf16(path), false);
  CodeBuffer stream;
  std::uint32_t end = 0;
  codec.encode(stream, symbols[2000] + symbols[30] + symbols[5], end);
  tie_engine::finishCodeBuffer(stream, end);
  tie_engine::prepareCodeBuffer(stream);
  for (auto _ : state) {
    codec.init(platform::utf8ToUtf16(path), true);
    std::uint32_t position = 0;
    benchmark::DoNotOptimize(codec.decode(stream, position));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_CanHuffLoadDeepCodebook)->Unit(benchmark::kMillisecond);

class OneBook : public tie_engine::CodebookSource {
 public:
  explicit OneBook(tie_engine::ACompress& codec) : codec_(codec) {}
  tie_engine::ACompress& codebook(const std::string&, const std::string&) override { return codec_; }

 private:
  tie_engine::ACompress& codec_;
};

// The variable area in memory, so that the record benchmark can also be run
// without the system calls of a real file.
class MemoryFile : public filedriver::FileDriver {
 public:
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    std::uint32_t n = std::min<std::uint32_t>(count, bytes_.size() - std::min<std::size_t>(at_, bytes_.size()));
    std::copy_n(bytes_.data() + at_, n, static_cast<std::uint8_t*>(buffer));
    at_ += n;
    return n;
  }
  std::uint32_t write(const void* buffer, std::uint32_t count) override {
    if (bytes_.size() < at_ + count) bytes_.resize(at_ + count);
    std::copy_n(static_cast<const std::uint8_t*>(buffer), count, bytes_.data() + at_);
    at_ += count;
    return count;
  }
  std::uint32_t seek(std::int32_t offset, int origin) override {
    std::int64_t base = origin == filedriver::kFromCurrent ? at_ : origin == filedriver::kFromEnd ? bytes_.size() : 0;
    at_ = static_cast<std::size_t>(base + offset);
    return static_cast<std::uint32_t>(at_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// One record of three coded columns: compose into the variable area, then
// parse it back and fetch the three values.
template <typename File>
void BM_ComposeParseRecord(benchmark::State& state) {
  Fixture& f = fixture();
  OneBook book(f.codec);
  std::vector<tie_engine::ColumnHeader> headers(3);
  for (int c = 0; c < 3; ++c) {
    headers[c].storedType = tie_engine::kStoredWstring;
    headers[c].width = 6;
    headers[c].offset = 4 + 6 * c;
    headers[c].flags = tie_engine::kColumnCoded;
    headers[c].name = std::string(1, static_cast<char>('a' + c));
  }
  tie_engine::colTTRCommonVar manager;
  manager.init(3, book, "", headers);
  std::vector<tie::atom> inputs(3), outputs(3);
  std::vector<std::unique_ptr<tie_engine::colTTR>> codecs;
  for (int c = 0; c < 3; ++c) {
    codecs.push_back(tie_engine::colTTR::create(headers[c], nullptr, &manager));
    codecs[c]->bindInput(&inputs[c]);
    codecs[c]->bindOutput(&outputs[c]);
  }
  File file;
  if constexpr (std::is_same_v<File, filedriver::FileRandom>) {
    // As the bulk insert cursor writes its variable area.
    file.openTemporary();
    file.holdWrites(64 * 1024);
  }
  std::vector<std::uint8_t> record(22);
  std::uint32_t running = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) {
      inputs[c].setWstring(f.words[i++ % f.words.size()]);
      codecs[c]->getValue(file, running);
      codecs[c]->pack(record.data());
    }
    std::uint32_t size = manager.compose(record.data(), file, running);
    manager.parse(record.data(), file, 0, size);
    for (int c = 0; c < 3; ++c) {
      codecs[c]->unpack(record.data());
      codecs[c]->setValue(file, 0);
    }
    // Back to the stream's end for the next compose.
    file.seek(0, filedriver::kFromEnd);
    benchmark::DoNotOptimize(outputs[2].wstr.data());
  }
  state.SetItemsProcessed(state.iterations());
}
// Through a real file holding its writes (a write-out per 64 kB of codes), and
// in memory: the codec work alone.
BENCHMARK(BM_ComposeParseRecord<filedriver::FileRandom>);
BENCHMARK(BM_ComposeParseRecord<MemoryFile>);

}  // namespace
