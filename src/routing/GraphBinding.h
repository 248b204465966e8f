// The border binding table of one map ("maptie.bin" for the basic graph,
// "transit_maptie.bin" for the transit graph): for every node of the map
// that arrives at a map border point, the point's key of three words.
//
// Layout (little-endian): u32 magic 0xABCD0574, u32 version 1, u32 record
// count n, then n records {u32 local node, u32 key word 0, 1, 2}.
#ifndef AMBREL_ROUTING_GRAPHBINDING_H_
#define AMBREL_ROUTING_GRAPHBINDING_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct NodeList;

struct BorderKey {
  uint32_t words[3] = {0, 0, 0};
  bool operator==(const BorderKey&) const = default;
};

class AGraphBinding {
 public:
  virtual ~AGraphBinding() = default;
  // Every record node with this key, XOR 1 (the node leaving the border
  // point), each once, in record order.
  virtual void nodesForKey(const BorderKey& key, NodeList& out) const = 0;
  // The key of the first record of `node`; false when none.
  virtual bool lookupKey(uint32_t node, BorderKey& key) const = 0;
  // Appends the records of a table file; false when it is missing, not a
  // table or holds fewer records than it counts.
  virtual bool load(const std::u16string& path) = 0;
  virtual int32_t memoryUsage() const = 0;
};

class GraphBinding : public AGraphBinding {
 public:
  static constexpr uint32_t kMagic = 0xABCD0574;

  void nodesForKey(const BorderKey& key, NodeList& out) const override;
  bool lookupKey(uint32_t node, BorderKey& key) const override;
  bool load(const std::u16string& path) override;
  int32_t memoryUsage() const override;

 private:
  struct Record {
    uint32_t node;
    BorderKey key;
  };
  std::vector<Record> records_;
  // The first two words of every key, to turn away keys of no record.
  std::set<std::pair<uint32_t, uint32_t>> known_;
};

#endif  // AMBREL_ROUTING_GRAPHBINDING_H_
