// Strings by number: each distinct string once, numbered in the order first
// seen, so that the compiler builds every repeated value ("yes",
// "residential") once.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_STRING_TABLE_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_STRING_TABLE_H

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace osmread {

class StringTable {
 public:
  // The number of `text`, adding it when new.
  std::int32_t number(std::string_view text) {
    auto found = numbers_.find(text);
    if (found != numbers_.end()) return found->second;
    auto number = static_cast<std::int32_t>(texts_.size());
    texts_.emplace_back(text);  // a deque never moves what it holds: the key below stays valid
    numbers_.emplace(std::string_view(texts_.back()), number);
    return number;
  }

  const std::deque<std::string>& texts() const { return texts_; }

 private:
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, std::int32_t> numbers_;
};

}  // namespace osmread

#endif
