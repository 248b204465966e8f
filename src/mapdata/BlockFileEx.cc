/*
 * Finds a block file's members by name with a linear search in which the first match wins.
 */
#include "mapdata/BlockFileEx.h"

#include <cstring>

#include "mapdata/MefFormat.h"

namespace magma {

const BlockFileMember* BlockFileEx::lookup(std::string_view name) const {
  // The array may hold records left from a larger read, so the search stops at the header's count.
  uint32_t n = count() < members.size() ? count() : static_cast<uint32_t>(members.size());
  for (uint32_t i = 0; i < n; ++i) {
    const BlockFileMember& member = members[i];
    if (std::string_view(member.name, strnlen(member.name, mef::kMemberNameSize)) == name) return &member;
  }
  return nullptr;
}

BlockFileMember BlockFileEx::find(std::string_view name) const {
  const BlockFileMember* member = lookup(name);
  return member != nullptr ? *member : BlockFileMember{};
}

bool BlockFileEx::has(std::string_view name) const { return lookup(name) != nullptr; }

}  // namespace magma
