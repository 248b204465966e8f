// Two favourites tables in the favourites folder, loaded as the user-object
// manager loads them at start.
#include <cstddef>
#include <cstdint>

#include "foundation/filedriver/file_path.h"
#include "fuzz_files.h"
#include "query_core/base.h"
#include "userobjects/favourites.h"
#include "userobjects/serializator_simple.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"home.ttr", "work.ttr"});
  fuzzfiles::expectCleanRead([] {
    tie::base programBase;
    usr::SerializatorSimple storage(programBase);
    usr::FavouriteCategories categories;
    usr::FavouritePoints points;
    std::vector<std::u16string> unreadable;
    storage.load(filedriver::FilePath(fuzzfiles::pathOf("")), categories, points, unreadable);
  });
  return 0;
}
