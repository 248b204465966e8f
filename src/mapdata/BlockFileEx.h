// The directory of a sheet block file: its header and named members.
#ifndef AMBREL_MAPDATA_BLOCKFILEEX_H_
#define AMBREL_MAPDATA_BLOCKFILEEX_H_

#include <string_view>

#include "mapdata/Block.h"

namespace magma {

class BlockFileEx : public Block<BlockFileHeader, BlockFileMember> {
 public:
  // The member whose name equals `name` exactly; a member with offset 0 when
  // none does.
  BlockFileMember find(std::string_view name) const;
  bool has(std::string_view name) const;

 private:
  const BlockFileMember* lookup(std::string_view name) const;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_BLOCKFILEEX_H_
