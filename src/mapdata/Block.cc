/*
 * Converts the records of sheet block files between their stored layout and structs, and reads or
 * writes a header with its members through Block. The header always goes first, because its count
 * decides how many members follow. The parse methods decode from memory the same layouts that the
 * matching read methods take from a stream, so the two must change together.
 */
#include "mapdata/Block.h"

#include <cstring>

#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/filedriver/file_stream_writer.h"
#include "mapdata/MefFormat.h"
#include "mapdata/PointCodings.h"

namespace magma {

void BlockFileHeader::read(filedriver::FileStreamReader& in) {
  headerWord = static_cast<int32_t>(in.readU32());
  geometryKind = in.readU8();
  memberCount = in.readU8();
}

void BlockFileHeader::write(filedriver::FileStreamWriter& out) const {
  out.writeU32(static_cast<uint32_t>(headerWord));
  out.writeU8(geometryKind);
  out.writeU8(memberCount);
}

void BlockFileMember::read(filedriver::FileStreamReader& in) {
  // Clearing the whole array keeps a terminator behind a name that fills its stored field.
  std::memset(name, 0, sizeof name);
  in.read(name, mef::kMemberNameSize);
  offset = static_cast<int32_t>(in.readU32());
}

void BlockFileMember::write(filedriver::FileStreamWriter& out) const {
  char field[mef::kMemberNameSize] = {};
  // Shorter names are padded with zeros; a name of full length is stored without a terminator.
  std::memcpy(field, name, strnlen(name, mef::kMemberNameSize));
  out.write(field, mef::kMemberNameSize);
  out.writeU32(static_cast<uint32_t>(offset));
}

void BlockPlotHeader::read(filedriver::FileStreamReader& in) { plotCount = in.readU16(); }

void BlockPlotHeader::write(filedriver::FileStreamWriter& out) const {
  out.writeU16(static_cast<uint16_t>(plotCount));
}

void BlockPlotMember::read(filedriver::FileStreamReader& in) {
  minX = static_cast<int16_t>(in.readU16());
  minY = static_cast<int16_t>(in.readU16());
  maxX = static_cast<int16_t>(in.readU16());
  maxY = static_cast<int16_t>(in.readU16());
  uint8_t level = in.readU8();
  // A plot without data has no offset field, so it takes 9 bytes instead of 13 and records cannot
  // be found by a fixed stride.
  if (level == mef::kNoDataLevel) {
    packed = mef::kNoDataPacked;
  } else {
    packed = uint32_t{level} << mef::kLevelShift | (in.readU32() & mef::kOffsetMask);
  }
}

void BlockPlotMember::write(filedriver::FileStreamWriter& out) const {
  out.writeU16(static_cast<uint16_t>(minX));
  out.writeU16(static_cast<uint16_t>(minY));
  out.writeU16(static_cast<uint16_t>(maxX));
  out.writeU16(static_cast<uint16_t>(maxY));
  // Values above this have 15 in the top four bits, the same test as hasData().
  if (packed > 0xEFFFFFFFu) {
    out.writeU8(mef::kNoDataLevel);
  } else {
    out.writeU8(static_cast<uint8_t>(packed >> mef::kLevelShift));
    out.writeU32(packed & mef::kOffsetMask);
  }
}

void PlotInfoHeader::read(filedriver::FileStreamReader& in) {
  const nolt::TmPoint<int>& origin = in.readShortPair();
  originX = origin.x * mef::kOriginUnit;
  originY = origin.y * mef::kOriginUnit;
  uint8_t counts = in.readU8();
  // One byte carries both numbers: 0x53 means 3 groups and a shift of 5.
  groupCount = counts & 0x0F;
  shift = counts >> 4;
}

void PlotInfoHeader::write(filedriver::FileStreamWriter& out) const {
  // The division drops any remainder, so only origins that are multiples of the unit survive a
  // round trip.
  out.writeShortPair(originX / mef::kOriginUnit, originY / mef::kOriginUnit);
  out.writeU8(static_cast<uint8_t>(shift << 4 | (groupCount & 0x0F)));
}

void PlotInfoHeader::parse(const uint8_t* bytes) {
  // The cast to 16 bits comes before the multiplication to keep the sign: bytes FF FF give -1 and
  // so -32768.
  originX = static_cast<int16_t>(bytes[0] | bytes[1] << 8) * mef::kOriginUnit;
  originY = static_cast<int16_t>(bytes[2] | bytes[3] << 8) * mef::kOriginUnit;
  groupCount = bytes[4] & 0x0F;
  shift = bytes[4] >> 4;
}

namespace {

// Splits the byte into 2, 3 and 3 bits: 0x4B gives fixedExtra 1, deltaCoding 1 and firstCoding 3,
// hence a record of 1 + 3 + 1 * 1 = 5 bytes. The size comes last because isVariable() reads the
// fields set above it.
void setShape(PlotInfoMember& group, uint8_t shape) {
  group.firstCoding = shape & 7;
  group.deltaCoding = shape >> 3 & 7;
  group.fixedExtra = shape >> 6 & 3;
  group.recordSize = group.isVariable() ? 0 : 1 + group.firstCoding + group.fixedExtra * group.deltaCoding;
}

}  // namespace

bool PlotInfoMember::isDecodable() const {
  if (entityCount == 0) return true;
  if (pairDecoder(firstCoding) == nullptr) return false;
  // A delta coding without a decoder does not matter when the group's entities hold no deltas.
  bool hasDeltas = isVariable() || fixedExtra > 0;
  return !hasDeltas || pairDecoder(deltaCoding) != nullptr;
}

void PlotInfoMember::read(filedriver::FileStreamReader& in) {
  entityCount = in.readU16();
  setShape(*this, in.readU8());
}

void PlotInfoMember::write(filedriver::FileStreamWriter& out) const {
  out.writeU16(static_cast<uint16_t>(entityCount));
  out.writeU8(static_cast<uint8_t>(fixedExtra << 6 | deltaCoding << 3 | firstCoding));
}

void PlotInfoMember::parse(const uint8_t* bytes) {
  entityCount = bytes[0] | bytes[1] << 8;
  setShape(*this, bytes[2]);
}

template <typename Header, typename Member>
bool Block<Header, Member>::read(filedriver::FileStreamReader& in) {
  header.read(in);
  // Checked before the members, so a count from a truncated header is not used.
  if (!withinFile(in)) return false;
  readMembers(in, count());
  return withinFile(in);
}

template <typename Header, typename Member>
void Block<Header, Member>::readMembers(filedriver::FileStreamReader& in, uint32_t n) {
  if (n == 0) return;
  if (members.size() < n) members.resize(n);
  // Stops at the first member that ran past the end; the remaining records keep their earlier
  // contents.
  for (uint32_t i = 0; i < n && withinFile(in); ++i) members[i].read(in);
}

template <typename Header, typename Member>
void Block<Header, Member>::write(filedriver::FileStreamWriter& out) const {
  header.write(out);
  // Counted members missing from the array are written as defaults, so the file holds as many
  // records as its header says.
  for (uint32_t i = 0; i < count(); ++i) (i < members.size() ? members[i] : Member{}).write(out);
}

template <typename Header, typename Member>
bool Block<Header, Member>::withinFile(filedriver::FileStreamReader& in) {
  // A position equal to the size is still inside, so a block may end exactly at the end of the
  // file.
  return in.position() <= in.fileSize();
}

// The template bodies are visible only here, so a new header and member pair needs its own
// instantiation.
template class Block<BlockFileHeader, BlockFileMember>;
template class Block<BlockPlotHeader, BlockPlotMember>;
template class Block<PlotInfoHeader, PlotInfoMember>;

}  // namespace magma
