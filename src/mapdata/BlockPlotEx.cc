/*
 * Reads a plot directory whole or only its first record, and works out where each plot's data
 * ends. Both readers record the file size, which dataRange needs as its upper limit.
 */
#include "mapdata/BlockPlotEx.h"

#include "foundation/filedriver/file_stream_reader.h"

namespace magma {

bool BlockPlotEx::read(filedriver::FileStreamReader& in) {
  fileSize_ = in.fileSize();
  return Block::read(in);
}

bool BlockPlotEx::readRoot(filedriver::FileStreamReader& in) {
  fileSize_ = in.fileSize();
  header.read(in);
  if (!withinFile(in)) return false;
  if (header.plotCount == 0) return true;
  // Lowering the count hides the other plots from count() and dataRange.
  header.plotCount = 1;
  readMembers(in, 1);
  return withinFile(in);
}

BlockPlotMember& BlockPlotEx::at(uint32_t i) {
  if (i >= count()) {
    header.plotCount = i + 1;
    if (members.size() < i + 1) members.resize(i + 1);
  }
  return members[i];
}

bool BlockPlotEx::dataRange(uint32_t i, uint32_t& offset, uint32_t& length) const {
  if (i >= count() || i >= members.size()) return false;
  const BlockPlotMember& plot = members[i];
  offset = plot.offset();
  length = 0;
  if (!plot.hasData()) return true;
  if (offset >= fileSize_) return false;
  uint32_t end = fileSize_;
  uint32_t n = count() < members.size() ? count() : static_cast<uint32_t>(members.size());
  // Plots sharing an offset are passed over: offsets 100, 100, 250 give the first two plots 150
  // bytes each.
  for (uint32_t j = i + 1; j < n; ++j) {
    if (members[j].hasData() && members[j].offset() != offset) {
      end = members[j].offset();
      break;
    }
  }
  if (end < offset || end > fileSize_) return false;
  length = end - offset;
  return true;
}

}  // namespace magma
