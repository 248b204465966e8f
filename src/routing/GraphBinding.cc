/*
 * Keeps a map's border records in memory and answers both ways by scanning them in file order:
 * from a key to the nodes leaving the point, and from a node to its key. load() adds to the
 * records and to the set of key prefixes together, so the set can rule out a key before the scan.
 */
#include "routing/GraphBinding.h"

#include <algorithm>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "routing/AbstractGraphQuery.h"

void GraphBinding::nodesForKey(const BorderKey& key, NodeList& out) const {
  out.clear();
  if (known_.count({key.words[0], key.words[1]}) == 0) return;
  for (const Record& record : records_) {
    if (!(record.key == key)) continue;
    uint32_t node = record.node ^ 1;
    if (std::find(out.nodes, out.nodes + out.count, node) == out.nodes + out.count) out.append(node);
  }
}

bool GraphBinding::lookupKey(uint32_t node, BorderKey& key) const {
  for (const Record& record : records_) {
    if (record.node == node) {
      key = record.key;
      return true;
    }
  }
  return false;
}

bool GraphBinding::load(const std::u16string& path) {
  if (!fileExists(path, false)) return false;
  filedriver::FileStreamReader in;
  in.open(path, filedriver::kModeRead);
  if (in.readU32() != kMagic || in.readU32() != 1) return false;
  uint32_t count = in.readU32();
  // Reckoned in 64 bits so that a huge count cannot wrap, and before the reserve: 3 records need
  // 48 bytes after the 12-byte header.
  if (in.position() + uint64_t{count} * 16 > in.fileSize()) return false;
  records_.reserve(records_.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    Record record;
    record.node = in.readU32();
    for (uint32_t& word : record.key.words) word = in.readU32();
    records_.push_back(record);
    known_.insert({record.key.words[0], record.key.words[1]});
  }
  return true;
}

int32_t GraphBinding::memoryUsage() const { return static_cast<int32_t>(sizeof(*this)); }
