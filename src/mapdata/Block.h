// The records of sheet block files (MefFormat.h) and `Block`, a header with
// its array of members, read from and written to the buffered file streams.
//
// Reads never go outside the file: the stream reader gives zeros past its end,
// and every read here answers false when it reached past the end, so a
// truncated file is reported instead of decoded from zeros.
#ifndef AMBREL_MAPDATA_BLOCK_H_
#define AMBREL_MAPDATA_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace filedriver {
class FileStreamReader;
class FileStreamWriter;
}  // namespace filedriver

namespace magma {

struct BlockFileHeader {
  int32_t headerWord = 5;
  uint8_t geometryKind = 0;
  uint8_t memberCount = 0;

  uint32_t count() const { return memberCount; }
  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
};

struct BlockFileMember {
  // Up to 8 characters and a terminator.
  char name[9] = {};
  int32_t offset = 0;

  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
};

struct BlockPlotHeader {
  uint32_t plotCount = 0;

  uint32_t count() const { return plotCount; }
  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
};

struct BlockPlotMember {
  int16_t minX = 0;
  int16_t minY = 0;
  int16_t maxX = 0;
  int16_t maxY = 0;
  // Level in the top 4 bits, data offset in the low 28.
  uint32_t packed = 0xF0000000u;

  bool hasData() const { return (packed >> 28) != 15; }
  int level() const { return static_cast<int>(packed >> 28); }
  uint32_t offset() const { return packed & 0x0FFFFFFFu; }
  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
};

struct PlotInfoHeader {
  // Already multiplied by 32768.
  int32_t originX = 0;
  int32_t originY = 0;
  uint8_t shift = 0;
  uint8_t groupCount = 0;

  uint32_t count() const { return groupCount; }
  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
  // Sets the fields from the 5 bytes of a plot-info header.
  void parse(const uint8_t* bytes);
};

struct PlotInfoMember {
  int32_t entityCount = 0;
  int32_t firstCoding = 0;
  int32_t deltaCoding = 0;
  int32_t fixedExtra = 0;
  // Bytes per entity, 0 for a variable-size group.
  int32_t recordSize = 0;

  bool isVariable() const { return fixedExtra == 0 && deltaCoding != 0; }
  // True when every coding the group's entities use has a point decoder
  // (an empty group needs none).
  bool isDecodable() const;
  void read(filedriver::FileStreamReader& in);
  void write(filedriver::FileStreamWriter& out) const;
  // Sets the fields from the 3 bytes of a group descriptor.
  void parse(const uint8_t* bytes);
};

// A header and its members. `members` only grows: reading a larger count
// grows it, a smaller one leaves the extra records in place, a count of 0
// leaves them untouched.
template <typename Header, typename Member>
class Block {
 public:
  virtual ~Block() = default;

  // Reads the header, then as many members as it counts. False when the
  // reads reached past the end of the file (the values are then partly
  // zeros and must not be used).
  virtual bool read(filedriver::FileStreamReader& in);
  // Writes the header, then every member the header counts.
  virtual void write(filedriver::FileStreamWriter& out) const;

  uint32_t count() const { return header.count(); }
  size_t capacity() const { return members.size(); }

  Header header;
  std::vector<Member> members;

 protected:
  // Reads `count` members, growing the array when needed.
  void readMembers(filedriver::FileStreamReader& in, uint32_t count);
  // True while the reader has not passed the end of its file.
  static bool withinFile(filedriver::FileStreamReader& in);
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_BLOCK_H_
