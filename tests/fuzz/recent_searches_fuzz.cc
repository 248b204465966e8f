// The search screen's recent searches in search_history.xml, as one search
// uses them: read (a damaged document moved aside), a found object put in
// front, saved, read again. The saved file must read back to the records
// kept, with their names, texts and positions; from then on a save and a
// read change nothing (the first save may drop ids of data sets this
// program does not know, which it cannot show again). Whitespace beside
// tags aside: a text of the list that runs up to its end tag keeps its
// leading whitespace when read, but once results are saved after it, it is
// read without.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "foundation/xml/xml_format.h"
#include "fuzz_files.h"
#include "screens/SearchScreenHistory.h"

namespace {

bool sameShown(const std::deque<SearchResult>& a, const std::deque<SearchResult>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].title != b[i].title || a[i].text != b[i].text || a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

bool sameIds(const std::deque<SearchResult>& a, const std::deque<SearchResult>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].ids.size() != b[i].ids.size()) return false;
    for (size_t j = 0; j < a[i].ids.size(); ++j) {
      if (!magma::sameIds(a[i].ids[j], b[i].ids[j])) return false;
    }
  }
  return true;
}

// The document without the whitespace (the reader's) that follows a ">" or
// precedes a "<".
std::string withoutSpaceBesideTags(const std::string& bytes) {
  auto isSpace = [](char c) { return xml_format::isWhitespace(static_cast<unsigned char>(c)); };
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t end = i;
    while (end < bytes.size() && isSpace(bytes[end])) ++end;
    if (end == i) {
      out += bytes[i++];
      continue;
    }
    const bool besideTag = (!out.empty() && out.back() == '>') || end == bytes.size() || bytes[end] == '<';
    if (!besideTag) out.append(bytes, i, end - i);
    i = end;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"search_history.xml", "search_history.xml.damaged"});
  const std::u16string path = fuzzfiles::pathOf("search_history.xml");
  SearchResult found;
  found.title = u"Vaduz";
  found.text = u"Städtle 1";
  found.x = 9521000;
  found.y = 47141000;

  korvane::SearchHistory first(path);
  first.add(found);
  first.save();
  korvane::SearchHistory second(path);
  if (!sameShown(second.records(), first.records())) fuzzfiles::fail("the saved history reads other records");
  const std::string saved = fuzzfiles::bytesOf("search_history.xml");
  second.save();
  korvane::SearchHistory third(path);
  if (!sameShown(third.records(), second.records()) || !sameIds(third.records(), second.records())) {
    fuzzfiles::fail("a saved history changes when saved again");
  }
  if (withoutSpaceBesideTags(fuzzfiles::bytesOf("search_history.xml")) != withoutSpaceBesideTags(saved)) {
    fuzzfiles::fail("a saved history saves differently");
  }
  fuzzfiles::takeDamagedCopy("search_history.xml");
  return 0;
}
