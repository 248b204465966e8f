// The basic-to-transit tables of all maps: per map index the path of its
// "bas2tra.bin", loaded the first time a node of that map is asked for.
#ifndef AMBREL_ROUTING_MULTIBASICTOTRANSIT_H_
#define AMBREL_ROUTING_MULTIBASICTOTRANSIT_H_

#include <memory>
#include <string>
#include <vector>

#include "routing/BasicToTransitPacked.h"

class MultiBasicToTransit : public ABasicToTransit {
 public:
  // The pool (not owned) pages the tables' values; null keeps them in
  // memory.
  explicit MultiBasicToTransit(AMemPool* pool) : pool_(pool) {}

  // False (nothing recorded) when the file does not exist.
  bool setFile(uint32_t mapIndex, const std::u16string& path);
  // Loads the map's table on first use; whether it is usable.
  bool ensureLoaded(uint32_t mapIndex);

  // -1 / empty when the node's map has no usable table.
  int32_t basicToTransit(uint32_t basicNode) override;
  std::vector<uint32_t> transitToBasic(uint32_t transitNode) override;
  int32_t memoryUsage() const override;

 private:
  struct Table {
    std::u16string path;  // empty: the map has none
    std::unique_ptr<BasicToTransitPacked> table;
    bool loaded = false;  // what the load answered
  };
  std::vector<Table> tables_;
  AMemPool* pool_;
};

#endif  // AMBREL_ROUTING_MULTIBASICTOTRANSIT_H_
