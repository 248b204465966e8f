// Parsing a document from memory, UTF-8 in and a tree out (then freed): ours
// against libxml2 and pugixml on the same bytes in one run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <pugixml.hpp>
#include <string>

#include "foundation/xml/xml_node.h"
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

}  // namespace
