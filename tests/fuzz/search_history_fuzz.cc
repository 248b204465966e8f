// The search history document: its country read, then a new one stored.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "search/SearchHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"search_history.xml"});
  fuzzfiles::expectCleanRead([] {
    const std::u16string path = fuzzfiles::pathOf("search_history.xml");
    search::searchHistoryCountry(path);
    search::searchHistorySetCountry(path, u"LI");
  });
  return 0;
}
