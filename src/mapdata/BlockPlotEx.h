// The plot table of a sheet block file (the "PLOT" member) and the size of
// the file it was read from, which bounds every plot's data.
#ifndef AMBREL_MAPDATA_BLOCKPLOTEX_H_
#define AMBREL_MAPDATA_BLOCKPLOTEX_H_

#include <cstdint>

#include "mapdata/Block.h"

namespace magma {

class BlockPlotEx : public Block<BlockPlotHeader, BlockPlotMember> {
 public:
  // The whole table; the reader stands at the "PLOT" member. Keeps the
  // file's size. False when the table reaches past the end of the file.
  bool read(filedriver::FileStreamReader& in) override;
  // Only the root: reads the plot count and, when it is not 0, keeps a count
  // of 1 and reads the first record. False past the end of the file.
  bool readRoot(filedriver::FileStreamReader& in);

  // Plot i; an index at or beyond the count grows the table to i + 1 with
  // empty plots (box 0, no data).
  BlockPlotMember& at(uint32_t i);

  // The data of plot i: from its offset to the offset of the first later
  // plot with data at a different offset, or to the end of the file. A plot
  // without data answers its offset and length 0. False when i is beyond
  // the count, or when the range does not lie within the file (an offset
  // at or past the end, or a following offset below this one).
  bool dataRange(uint32_t i, uint32_t& offset, uint32_t& length) const;

  uint32_t fileSize() const { return fileSize_; }

 private:
  uint32_t fileSize_ = 0;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_BLOCKPLOTEX_H_
