// Parsing a document from memory, UTF-8 in and a tree out (then freed): ours
// against libxml2 and pugixml on the same bytes in one run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <pugixml.hpp>
#include <string>

#include "foundation/xml/xml_node.h"
#include "platform/text_codec.h"
#include "side_by_side.h"

namespace {

// About 5 MB: 30,000 elements of 9 attributes each under one root, with an
// entity and a non-ASCII character now and then.
const std::string& document() {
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

double oursOnce() {
  const std::string& bytes = document();
  return side_by_side::secondsOf([&] {
    XmlParseResult result = XmlNode::parseText(platform::utf8ToUtf16(bytes));
    if (result.failure != XmlLoadFailure::kNone) std::abort();
    benchmark::DoNotOptimize(result.tree);
  });
}

double libxml2Once() {
  const std::string& bytes = document();
  return side_by_side::secondsOf([&] {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (doc == nullptr) std::abort();
    xmlFreeDoc(doc);
  });
}

double pugixmlOnce() {
  const std::string& bytes = document();
  return side_by_side::secondsOf([&] {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
    benchmark::DoNotOptimize(doc.first_child());
  });
}

template <double (*Once)()>
void BM_Parse(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(Once());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document().size()));
}
BENCHMARK_TEMPLATE(BM_Parse, oursOnce)->Name("BM_OursParse")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, libxml2Once)->Name("BM_Libxml2Parse")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Parse, pugixmlOnce)->Name("BM_PugixmlParse")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RatioLibxml2(benchmark::State& state) {
  state.counters["bytes"] = static_cast<double>(document().size());
  side_by_side::compare(state, oursOnce, libxml2Once);
}
BENCHMARK(BM_RatioLibxml2)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_RatioPugixml(benchmark::State& state) { side_by_side::compare(state, oursOnce, pugixmlOnce); }
BENCHMARK(BM_RatioPugixml)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
