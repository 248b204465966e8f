// Numbered tag lists: each distinct list of (key, value) string numbers
// once, so that elements tagged alike (most buildings have building=yes
// only) share one list, and the compiler one dictionary.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_TAG_SETS_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_TAG_SETS_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace osmread {

class TagSets {
 public:
  static constexpr std::int32_t kNone = -1;  // the number of the empty list

  // The number of the list `items` (key, value, key, value, ...), adding it
  // when new; kNone when it is empty.
  std::int32_t number(const std::vector<std::int32_t>& items);

  // List i is items()[offsets()[i] .. offsets()[i + 1]).
  const std::vector<std::int32_t>& offsets() const { return offsets_; }
  const std::vector<std::int32_t>& items() const { return items_; }

 private:
  struct Hash {
    std::size_t operator()(const std::vector<std::int32_t>& items) const;
  };
  std::vector<std::int32_t> offsets_{0};
  std::vector<std::int32_t> items_;
  std::unordered_map<std::vector<std::int32_t>, std::int32_t, Hash> numbers_;
};

}  // namespace osmread

#endif
