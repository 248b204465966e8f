#include "foundation/filedriver/kept_mappings.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace filedriver {
namespace {

struct KeptMapping {
  platform::FileIdentity file;
  const unsigned char* address;
  std::uint64_t size;
};

std::mutex g_keptMutex;
// Oldest first.
std::vector<KeptMapping> g_kept;

}  // namespace

void keepMapping(const platform::FileIdentity& file, const unsigned char* address, std::uint64_t size) {
  KeptMapping dropped{};
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    g_kept.push_back(KeptMapping{file, address, size});
    if (g_kept.size() <= kKeptMappings) return;
    dropped = g_kept.front();
    g_kept.erase(g_kept.begin());
  }
  platform::unmapFile(dropped.address, static_cast<std::size_t>(dropped.size));
}

const unsigned char* takeMapping(const platform::FileIdentity& file, std::uint64_t size) {
  std::lock_guard<std::mutex> lock(g_keptMutex);
  // The most recently kept first: the likeliest to be warm.
  auto found = std::find_if(g_kept.rbegin(), g_kept.rend(), [&](const KeptMapping& kept) {
    return kept.file == file && kept.size == size;
  });
  if (found == g_kept.rend()) return nullptr;
  const unsigned char* address = found->address;
  g_kept.erase(std::next(found).base());
  return address;
}

}  // namespace filedriver
