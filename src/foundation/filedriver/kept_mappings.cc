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

// The list (oldest first) and its lock are never destroyed: drivers that
// static objects close at exit still hand their files here, whatever the
// order in which the statics go.
std::mutex& keptMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::vector<KeptMapping>& keptList() {
  static auto* list = new std::vector<KeptMapping>();
  return *list;
}

}  // namespace

void keepMapping(const platform::FileIdentity& file, const unsigned char* address, std::uint64_t size) {
  KeptMapping dropped{};
  {
    std::lock_guard<std::mutex> lock(keptMutex());
    keptList().push_back(KeptMapping{file, address, size});
    if (keptList().size() <= kKeptMappings) return;
    dropped = keptList().front();
    keptList().erase(keptList().begin());
  }
  platform::unmapFile(dropped.address, static_cast<std::size_t>(dropped.size));
}

const unsigned char* takeMapping(const platform::FileIdentity& file, std::uint64_t size) {
  std::lock_guard<std::mutex> lock(keptMutex());
  // The most recently kept first: the likeliest to be warm.
  auto found = std::find_if(keptList().rbegin(), keptList().rend(), [&](const KeptMapping& kept) {
    return kept.file == file && kept.size == size;
  });
  if (found == keptList().rend()) return nullptr;
  const unsigned char* address = found->address;
  keptList().erase(std::next(found).base());
  return address;
}

}  // namespace filedriver
