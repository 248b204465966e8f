#include "foundation/filedriver/kept_openings.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/filedriver/kept_mappings.h"

namespace filedriver {
namespace {

std::mutex g_keptMutex;
// Oldest first.
std::vector<KeptOpening> g_kept;


}  // namespace

void keepOpening(KeptOpening opening) {
  KeptOpening dropped;
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    g_kept.push_back(std::move(opening));
    if (g_kept.size() <= kKeptOpenings) return;
    dropped = std::move(g_kept.front());
    g_kept.erase(g_kept.begin());
  }
  // The file may be opened again by another path or mapped again later.
  if (dropped.mapped != nullptr) keepMapping(dropped.file, dropped.mapped, dropped.mappedSize);
  platform::closeFile(dropped.handle);
}

bool takeOpening(const std::string& path, KeptOpening& taken) {
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (std::none_of(g_kept.begin(), g_kept.end(), [&](const KeptOpening& kept) { return kept.path == path; })) {
      return false;
    }
  }
  platform::FileIdentity file;
  std::int64_t size = 0;
  const bool named = platform::pathIdentity(path, file, size);
  std::vector<KeptOpening> stale;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    // The most recently kept first: the likeliest to be warm. Further
    // openings of the same file stay kept.
    for (std::size_t i = g_kept.size(); i-- > 0;) {
      KeptOpening& kept = g_kept[i];
      if (kept.path != path || (named && kept.file == file && found)) continue;
      if (named && kept.file == file) {
        taken = std::move(kept);
        found = true;
      } else {
        stale.push_back(std::move(kept));
      }
      g_kept.erase(g_kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const KeptOpening& opening : stale) {
    platform::unmapFile(opening.mapped, static_cast<std::size_t>(opening.mappedSize));
    platform::closeFile(opening.handle);
  }
  if (found && taken.mapped != nullptr && taken.mappedSize != static_cast<std::uint64_t>(size)) {
    platform::unmapFile(taken.mapped, static_cast<std::size_t>(taken.mappedSize));
    taken.mapped = nullptr;
    taken.mappedSize = 0;
  }
  return found;
}

}  // namespace filedriver
