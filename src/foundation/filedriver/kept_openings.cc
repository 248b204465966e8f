#include "foundation/filedriver/kept_openings.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/filedriver/kept_mappings.h"

namespace filedriver {
namespace {

// The list (oldest first) and its lock are never destroyed: drivers that
// static objects close at exit still hand their files here, whatever the
// order in which the statics go.
std::mutex& openingsMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::vector<KeptOpening>& openingsList() {
  static auto* list = new std::vector<KeptOpening>();
  return *list;
}

}  // namespace

void keepOpening(KeptOpening opening) {
  KeptOpening dropped;
  {
    std::lock_guard<std::mutex> lock(openingsMutex());
    openingsList().push_back(std::move(opening));
    if (openingsList().size() <= kKeptOpenings) return;
    dropped = std::move(openingsList().front());
    openingsList().erase(openingsList().begin());
  }
  // The file may be opened again by another path or mapped again later.
  if (dropped.mapped != nullptr) keepMapping(dropped.file, dropped.mapped, dropped.mappedSize);
  platform::closeFile(dropped.handle);
}

bool takeOpening(const std::string& path, KeptOpening& taken) {
  {
    std::lock_guard<std::mutex> lock(openingsMutex());
    if (std::none_of(openingsList().begin(), openingsList().end(), [&](const KeptOpening& kept) { return kept.path == path; })) {
      return false;
    }
  }
  platform::FileIdentity file;
  std::int64_t size = 0;
  const bool named = platform::pathIdentity(path, file, size);
  std::vector<KeptOpening> stale;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(openingsMutex());
    // The most recently kept first: the likeliest to be warm. Further
    // openings of the same file stay kept.
    for (std::size_t i = openingsList().size(); i-- > 0;) {
      KeptOpening& kept = openingsList()[i];
      if (kept.path != path || (named && kept.file == file && found)) continue;
      if (named && kept.file == file) {
        taken = std::move(kept);
        found = true;
      } else {
        stale.push_back(std::move(kept));
      }
      openingsList().erase(openingsList().begin() + static_cast<std::ptrdiff_t>(i));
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
