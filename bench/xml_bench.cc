// XML documents: parsing and saving a large settings-like document, and
// selecting one name among many children.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "foundation/xml/xml_node.h"
#include "large_xml_document.h"
#include "platform/text_codec.h"

namespace {

// Falls back to /tmp when TMPDIR is not set. The process id at the end keeps parallel runs from
// overwriting each other's file.
std::string temporaryPath(const char* name) {
  const char* folder = getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name + "." +
         std::to_string(getpid());
}

void BM_ParseLargeDocument(benchmark::State& state) {
  const std::string bytes = benchsupport::largeXmlDocument();
  const std::string path = temporaryPath("ambrel-xml-bench");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // The file is closed, and so flushed, before the first parse reads it. It is deleted only after
  // the loop, as every pass reads it again.
  std::fclose(file);
  for (auto _ : state) {
    XmlParseResult result = XmlNode::parseFile(platform::utf8ToUtf16(path));
    if (result.failure != XmlLoadFailure::kNone) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result.tree);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseLargeDocument)->Unit(benchmark::kMillisecond);

void BM_SaveLargeDocument(benchmark::State& state) {
  const std::string bytes = benchsupport::largeXmlDocument();
  // The first three bytes, the length of a UTF-8 byte-order mark, are dropped before the text is
  // converted; the parsing benchmark keeps them in its file.
  XmlNode doc = XmlNode::parseText(platform::utf8ToUtf16(bytes.substr(3))).tree;
  const std::u16string path = platform::utf8ToUtf16(temporaryPath("ambrel-xml-bench-save"));
  for (auto _ : state) {
    if (!doc.saveToFile(path)) state.SkipWithError("save failed");
  }
  std::remove(platform::utf16ToUtf8(path).c_str());
}
BENCHMARK(BM_SaveLargeDocument)->Unit(benchmark::kMillisecond);

void BM_SelectAmongManyChildren(benchmark::State& state) {
  XmlNode doc = XmlNode::newDocument(u"root", true);
  // `root` is a handle into the same tree as `doc`, so children added through it are found by
  // selecting from `doc`.
  XmlNode root = doc.childAt(0);
  for (int i = 0; i < 10000; ++i) {
    // Child 7000 is the only match among 10,000, with thousands of other names before and after
    // it.
    root.addChild(i == 7000 ? std::u16string(u"wanted") : u"item" + platform::widenAscii(std::to_string(i)));
  }
  for (auto _ : state) {
    // The upper-case path has to find the lower-case name, so this also relies on select ignoring
    // case.
    std::vector<XmlNode> found = doc.select(u"/root/WANTED");
    if (found.size() != 1) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectAmongManyChildren);

}  // namespace
