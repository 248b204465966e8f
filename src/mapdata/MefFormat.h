// The layout of sheet block files (".mef"): one category of one sheet, all of
// one geometry kind. Every multi-byte value is little-endian.
//
// File, from offset 0:
//   int32  header word (kept as read; 5 in a new header)
//   u8     geometry kind of every entity: 2 icon, 3 line, 4 area
//   u8     member count N
//   N x 12 directory members: 8-byte name (ASCII, zero-padded), u32 offset
//
// "PLOT" member, at its offset:
//   u16    plot count P
//   P plot records, back to back:
//     int16 minX, minY, maxX, maxY  box, in units of 20000 ms of arc
//     u8    level; 255 ends the record (no data); else low 4 bits = level
//     u32   only when level != 255: low 28 bits = data offset
//   Plots form a binary tree in array order: children of i are 2i+1, 2i+2.
//   In memory level and offset share one u32 (level in the top nibble); a
//   top nibble of 15 means the plot has no data.
//
// Plot data, at the data offset:
//   int16  originX, originY  in units of 32768 ms of arc
//   u8     low nibble: group count G; high nibble: shift S
//   G x 3  groups: u16 entity count; u8 shape = C << 6 | D << 3 | F
//          (F first-point coding, D delta coding, C fixed extra points)
//   then the entities of group 0, group 1, ... with no padding.
//
// A group is of variable size when C == 0 and D != 0 (each entity carries a
// u16 point count n); otherwise each entity takes 1 + F + C x D bytes.
// Entities: a class byte (lines and areas: bits 0-4 class, 5-7 flags), [u16 n
// in a variable group], the first point in coding F, then k - 1 deltas in
// coding D (k = C + 1, or n). Icons: class byte and one point.
// A point is (v << S) + origin; each delta is added to the previous point.
// Area rings are stored open.
//
// Point codings: the coding number is the byte count of one (x, y) pair.
//   2: int8 x, int8 y
//   3: x = int8(b0) << 4 | b1 >> 4,  y = int8(b2) << 4 | b1 & 15
//   4: int16 x, int16 y
//   5: x = int16(b0..1) << 4 | b2 >> 4,  y = int16(b3..4) << 4 | b2 & 15
//   6: int24 x, int24 y
//   7: x = int24(b0..2) << 4 | b3 >> 4,  y = int24(b4..6) << 4 | b3 & 15
#ifndef AMBREL_MAPDATA_MEFFORMAT_H_
#define AMBREL_MAPDATA_MEFFORMAT_H_

#include <cstdint>

namespace magma::mef {

constexpr uint32_t kFileHeaderSize = 6;
constexpr uint32_t kMemberSize = 12;
constexpr uint32_t kMemberNameSize = 8;
constexpr char kPlotMemberName[] = "PLOT";

constexpr int32_t kBoxUnit = 20000;
constexpr int32_t kOriginUnit = 32768;

constexpr uint8_t kNoDataLevel = 255;
constexpr uint32_t kNoDataPacked = 0xF0000000u;
constexpr uint32_t kOffsetMask = 0x0FFFFFFFu;
constexpr uint32_t kLevelShift = 28;
constexpr uint32_t kPlotRecordShortSize = 9;
constexpr uint32_t kPlotRecordSize = 13;

constexpr uint32_t kPlotInfoFixedSize = 5;
constexpr uint32_t kGroupSize = 3;

// The geometry kinds of entities ("data_meaning").
constexpr int kKindText = 1;
constexpr int kKindIcon = 2;
constexpr int kKindLine = 3;
constexpr int kKindArea = 4;

// A header word of a newly built file header.
constexpr int32_t kNewHeaderWord = 5;

}  // namespace magma::mef

#endif  // AMBREL_MAPDATA_MEFFORMAT_H_
