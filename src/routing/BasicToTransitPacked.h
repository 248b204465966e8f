// The table between the basic and the transit graph of one map
// ("bas2tra.bin"): for every transit edge, the chain of basic nodes that
// make up its direction 0, in travel order.
//
// Layout (little-endian): u32 magic 0xABCD0672, u32 version (2 or 3), u32
// transit edge count n, then
//   version 3: n u32 cumulative end offsets, then (last end offset) u32
//              local basic nodes;
//   version 2: n records in transit edge order {u32 transit node (2 x the
//              transit edge's index), u32 chain length m >= 1, m u32 local
//              basic nodes}.
// Version 3 can leave its values in the file, read through the page pool;
// version 2 always stays in memory.
#ifndef AMBREL_ROUTING_BASICTOTRANSITPACKED_H_
#define AMBREL_ROUTING_BASICTOTRANSITPACKED_H_

#include <cstdint>
#include <string>
#include <vector>

class AMemPool;

class ABasicToTransit {
 public:
  virtual ~ABasicToTransit() = default;
  // The transit node whose chain holds the basic node (global nodes, taken
  // back as unsigned), -1 when none does.
  virtual int32_t basicToTransit(uint32_t basicNode) = 0;
  // The basic nodes of a transit node, in travel order.
  virtual std::vector<uint32_t> transitToBasic(uint32_t transitNode) = 0;
  virtual int32_t memoryUsage() const = 0;
};

class BasicToTransitPacked : public ABasicToTransit {
 public:
  static constexpr uint32_t kMagic = 0xABCD0672;

  explicit BasicToTransitPacked(uint32_t mapIndex) : mapIndex_(mapIndex) {}

  // Null keeps the values in memory; either way the in-memory values are
  // emptied. The pool is not owned.
  void setPool(AMemPool* pool);
  // False when the file is missing, of another kind or version, holds fewer
  // records than it counts, has decreasing end offsets or a malformed or
  // out-of-order version-2 record.
  bool load(uint32_t mapIndex, const std::u16string& path);

  int32_t basicToTransit(uint32_t basicNode) override;
  std::vector<uint32_t> transitToBasic(uint32_t transitNode) override;
  int32_t memoryUsage() const override;

 private:
  // Value k, from memory or through the pool.
  uint32_t valueAt(uint32_t k);
  int64_t positionOf(uint32_t localNode);
  uint32_t transitEdgeAt(uint32_t position) const;

  uint32_t mapIndex_;
  std::vector<uint32_t> ends_;
  std::vector<uint32_t> values_;
  AMemPool* pool_ = nullptr;
  int32_t fileNumber_ = -1;
};

#endif  // AMBREL_ROUTING_BASICTOTRANSITPACKED_H_
