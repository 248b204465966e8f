// The favourites of the user-object manager: groups ("categories") of named
// places. Ids number the records of one run and are never stored.
#ifndef AMBREL_USEROBJECTS_FAVOURITES_H_
#define AMBREL_USEROBJECTS_FAVOURITES_H_

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace usr {

// A favourites group; its name is unique among the groups.
struct FavouriteCategory {
  std::u16string name;
  std::uint32_t id = 0;
  bool modified = false;  // must be written at the next save
};

// A favourite place; its name is unique within its group.
struct FavouritePoint {
  static constexpr std::int32_t kMissing = std::numeric_limits<std::int32_t>::max();

  std::u16string name;
  std::uint32_t id = 0;
  std::int32_t x = kMissing;  // longitude, milliseconds of arc
  std::int32_t y = kMissing;  // latitude, milliseconds of arc
  std::uint32_t category = 0;
};

using FavouriteCategories = std::vector<FavouriteCategory>;
using FavouritePoints = std::vector<FavouritePoint>;

}  // namespace usr

#endif  // AMBREL_USEROBJECTS_FAVOURITES_H_
