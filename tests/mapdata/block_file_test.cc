// Sheet block files: directory, plot table, plot-info headers and the point
// codings, against the fixtures of make_mef.py and a python reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/filedriver/file_stream_writer.h"
#include "mapdata/BlockFileEx.h"
#include "mapdata/BlockPlotEx.h"
#include "mapdata/PlotInfoEx.h"
#include "mapdata/PointCodings.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::wide;

// Each value is narrowed to one byte, so 255 or a packed expression such as 1 << 6 | 2 << 3 | 4
// (84) can be written directly in a byte list.
std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The plot table written through a writer and read back as bytes.
template <typename Write>
std::string written(Write write) {
  TempDir dir;
  filedriver::FileStreamWriter out;
  out.open(wide(dir.file("out.bin")), 6);
  write(out);
  // The close has to come before the read below, because bytes the writer still holds may not be
  // in the file yet. EXPECT is used since gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(out.close());
  return readFile(dir.file("out.bin"));
}

TEST(SheetBlockFile, DumpEqualsTheGeneratorsRendering) {
  // The fixture and its expected rendering share one base name. Output is compared whole, so a
  // change in the dump format needs new .dump.txt files too.
  for (const char* name : {"lines", "icons", "areas"}) {
    SCOPED_TRACE(name);
    std::string base = mef_fixtures::folder() + "/" + name;
    auto r = runCommand(std::string(AMBREL_DEV_TOOL) + " mef dump " + shellQuote(base + ".mef"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, readFile(base + ".dump.txt"));
  }
}

TEST(SheetBlockFile, CodingThreeFromStandardInput) {
  // Octal escapes: the shell of CTest's command may be dash.
  auto r = runCommand("printf '\\360\\022\\177' | " + std::string(AMBREL_DEV_TOOL) + " mef coding 3");
  EXPECT_EQ(r.exitCode, 0);
  // The bytes are F0 12 7F. Reading F0 with the high nibble of 12 gives F01, which is -255 in
  // signed 12 bits; 7F with the low nibble gives 7F2, which is 2034.
  EXPECT_EQ(r.output, "-255 2034\n");
}

TEST(SheetBlockFile, DecodersMatchThePythonReference) {
  std::string table = testsupport::runPython(readFile(AMBREL_TEST_DATA_DIR "/coding_table.py"));
  std::istringstream rows(table);
  int coding;
  std::string hex;
  int32_t x, y;
  int cases = 0, mismatches = 0;
  while (rows >> coding >> hex >> x >> y) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // Coding n stores one pair in n bytes, so a reference row of another length is a broken table
    // rather than a decoder mismatch, and the test stops.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(coding));
    magma::PairCursor at{bytes.data(), bytes.data() + bytes.size()};
    magma::pairDecoder(coding)(at);
    ++cases;
    // Equal coordinates are not enough: the decoder must also have consumed exactly its bytes, or
    // the next pair of a run would start at the wrong place.
    if (at.bad || at.x != x || at.y != y || at.cursor != at.end) {
      ++mismatches;
      ADD_FAILURE() << "coding " << coding << " bytes " << hex << " gave " << at.x << "," << at.y;
    }
  }
  // A script that printed nothing, or a row that failed to parse, would end the loop early with no
  // mismatch. Requiring more than 1200 rows, 200 for each of the six codings, catches that.
  EXPECT_GT(cases, 6 * 200);
  EXPECT_EQ(mismatches, 0);
}

TEST(SheetBlockFile, DecodersExistOnlyForCodingsTwoToSeven) {
  for (int coding = -1; coding <= 9; ++coding) {
    EXPECT_EQ(magma::pairDecoder(coding) != nullptr, coding >= 2 && coding <= 7) << coding;
  }
  // A pair that does not fit marks the cursor bad and stays within the data.
  uint8_t bytes[3] = {1, 2, 3};
  // Coding 4 needs four bytes and only three are there. The cursor starts with x = 7 and y = 8, so
  // an x that is still 7 shows that the failed decode did not store a value.
  magma::PairCursor at{bytes, bytes + 3, 7, 8};
  magma::pairDecoder(4)(at);
  EXPECT_TRUE(at.bad);
  EXPECT_EQ(at.cursor, bytes + 3);
  EXPECT_EQ(at.x, 7);
}

TEST(SheetBlockFile, PlotRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    bool hasData;
    int level;
    uint32_t offset;
    uint32_t size;  // bytes the record took
  };
  // A record is four little-endian 16-bit values, a level byte and, unless that byte is 255, a
  // 4-byte offset: 9 or 13 bytes. Only the low 28 bits of the offset count, so F4302010 becomes
  // 04302010. Level 15 means no data even when an offset follows.
  const Case cases[] = {
      {"level 255: 9 bytes", bytesOf({1, 0, 2, 0, 3, 0, 4, 0, 255, 9, 9, 9, 9}), false, 15, 0, 9},
      {"level 3 with an offset", bytesOf({1, 0, 2, 0, 3, 0, 4, 0, 3, 0x10, 0x20, 0x30, 0xF4}), true, 3, 0x04302010, 13},
      {"level 15 with an offset: no data", bytesOf({0xFF, 0xFF, 0, 0x80, 3, 0, 4, 0, 15, 1, 0, 0, 0}), false, 15, 1, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.file("plot.bin"), c.bytes);
    filedriver::FileStreamReader in;
    in.open(wide(dir.file("plot.bin")), 1);
    magma::BlockPlotMember plot;
    plot.read(in);
    // In the first case the four trailing 9s must stay unread, as in a real table they would
    // belong to the next record.
    EXPECT_EQ(in.position(), c.size);
    EXPECT_EQ(plot.hasData(), c.hasData);
    EXPECT_EQ(plot.level(), c.level);
    EXPECT_EQ(plot.offset(), c.offset);
  }
  // The level sits in the top four bits of the packed word, so 0xF0000000 is level 15 and is
  // written in the short form, as a single 255 without an offset.
  magma::BlockPlotMember empty{-1, 2, -3, 4, 0xF0000000u};
  EXPECT_EQ(written([&](filedriver::FileStreamWriter& out) { empty.write(out); }),
            bytesOf({0xFF, 0xFF, 2, 0, 0xFD, 0xFF, 4, 0, 0xFF}));
}

TEST(SheetBlockFile, ReadThenWriteIsByteIdentical) {
  std::string file = readFile(mef_fixtures::path("lines"));
  filedriver::FileStreamReader in;
  in.open(wide(mef_fixtures::path("lines")), 1);
  magma::BlockFileEx directory;
  ASSERT_TRUE(directory.read(in));
  uint32_t plotOffset = static_cast<uint32_t>(directory.find("PLOT").offset);
  in.seek(static_cast<int32_t>(plotOffset), 1);
  magma::BlockPlotEx plots;
  ASSERT_TRUE(plots.read(in));
  uint32_t tableEnd = in.position();
  // One entry per plot, including plots without data, keeps the indexes of infos and plots.members
  // equal for the write loop below.
  std::vector<magma::PlotInfoEx> infos(plots.count());
  for (uint32_t i = 0; i < plots.count(); ++i) {
    if (!plots.members[i].hasData()) continue;
    in.seek(static_cast<int32_t>(plots.members[i].offset()), 1);
    ASSERT_TRUE(infos[i].read(in));
  }

  std::string again = written([&](filedriver::FileStreamWriter& out) {
    directory.write(out);
    plots.write(out);
  });
  // Directory and plot table go through one writer back to back, so this also requires that the
  // table follows the directory in the file without a gap.
  EXPECT_EQ(again, file.substr(0, tableEnd));
  for (uint32_t i = 0; i < plots.count(); ++i) {
    if (!plots.members[i].hasData()) continue;
    std::string header = written([&](filedriver::FileStreamWriter& out) { infos[i].write(out); });
    // Only as many bytes as the written header has are compared; the point data behind it is not
    // written by PlotInfoEx here.
    EXPECT_EQ(header, file.substr(plots.members[i].offset(), header.size())) << "plot " << i;
  }
}

TEST(SheetBlockFile, DirectoryLookups) {
  filedriver::FileStreamReader in;
  in.open(wide(mef_fixtures::path("lines")), 1);
  magma::BlockFileEx directory;
  ASSERT_TRUE(directory.read(in));
  EXPECT_EQ(directory.header.geometryKind, 3);
  EXPECT_TRUE(directory.has("PLOT"));
  EXPECT_TRUE(directory.has("ATTR"));
  // Names match as a whole: neither a prefix of a stored name nor a longer name is found.
  EXPECT_FALSE(directory.has("PLO"));
  EXPECT_FALSE(directory.has("PLOTS"));
  // A missing name yields offset 0 rather than an error, so callers that need to know whether a
  // block exists should ask has().
  EXPECT_EQ(directory.find("NONE").offset, 0);
  // The 6-byte header and two 12-byte members (8 for the name, 4 for the offset) put the table at
  // 6 + 2 * 12 = 30.
  EXPECT_EQ(directory.find("PLOT").offset, 30);
}

TEST(SheetBlockFile, MembersGrowAndAreNeverShrunk) {
  TempDir dir;
  // Two members, then a directory of none.
  writeFile(dir.file("two.bin"), bytesOf({5, 0, 0, 0, 3, 2}) + std::string("PLOT\0\0\0\0", 8) + bytesOf({30, 0, 0, 0}) +
                                     std::string("ATTR\0\0\0\0", 8) + bytesOf({40, 0, 0, 0}));
  // The same header with its last byte, the member count, set to 0.
  writeFile(dir.file("none.bin"), bytesOf({5, 0, 0, 0, 3, 0}));
  magma::BlockFileEx directory;
  filedriver::FileStreamReader in;
  in.open(wide(dir.file("two.bin")), 1);
  ASSERT_TRUE(directory.read(in));
  EXPECT_EQ(directory.capacity(), 2u);
  in.open(wide(dir.file("none.bin")), 1);
  ASSERT_TRUE(directory.read(in));
  EXPECT_EQ(directory.count(), 0u);
  // The second read lowers only the count. The old entries stay in members, so code walking that
  // array must stop at count(), as has() does in the last check.
  EXPECT_EQ(directory.capacity(), 2u);
  EXPECT_STREQ(directory.members[1].name, "ATTR");
  EXPECT_FALSE(directory.has("PLOT"));
}

TEST(SheetBlockFile, ReadRootAndGrowingAt) {
  filedriver::FileStreamReader in;
  in.open(wide(mef_fixtures::path("lines")), 1);
  in.seek(30, 1);
  magma::BlockPlotEx plots;
  // Unlike read(), this takes just the first record of the table, hence a count of 1.
  ASSERT_TRUE(plots.readRoot(in));
  EXPECT_EQ(plots.count(), 1u);
  EXPECT_EQ(plots.members[0].minX, -40);
  EXPECT_EQ(plots.members[0].level(), 2);

  // Asking for index 4 raises the count to 5; the added plots start with a zero box and no data.
  magma::BlockPlotMember& added = plots.at(4);
  EXPECT_EQ(plots.count(), 5u);
  EXPECT_FALSE(added.hasData());
  EXPECT_EQ(added.minX, 0);
  EXPECT_EQ(added.maxY, 0);
}

// A table of plots with the given (offset, has data) over a file of `size`.
magma::BlockPlotEx table(std::initializer_list<std::pair<uint32_t, bool>> plots, uint32_t size) {
  TempDir dir;
  writeFile(dir.file("f"), std::string(size, '\0'));
  filedriver::FileStreamReader in;
  in.open(wide(dir.file("f")), 1);
  magma::BlockPlotEx block;
  block.readRoot(in);  // keeps the file size; the count is 0
  uint32_t i = 0;
  // Plots with data get level 1 above a 28-bit offset, the others level 15. dataRange later works
  // on the file size kept by readRoot, as the file itself is gone once this returns.
  for (auto [offset, hasData] : plots) block.at(i++).packed = hasData ? (1u << 28 | offset) : 0xF0000000u;
  return block;
}

TEST(SheetBlockFile, DataRanges) {
  struct Case {
    const char* what;
    magma::BlockPlotEx plots;
    uint32_t index;
    bool ok;
    uint32_t offset, length;
  };
  // A range ends at the next plot with data at a different offset, or at the end of the file: 160
  // - 100 = 60 past two empty plots, 300 - 200 = 100 for the last. Offsets that run backwards or
  // past the file fail, while a plot without data succeeds with length 0.
  const Case cases[] = {
      {"runs to the next plot with data", table({{100, true}, {0, false}, {0, false}, {160, true}}, 300), 0, true, 100, 60},
      {"a shared offset runs to the next different one",
       table({{100, true}, {100, true}, {130, true}}, 300), 0, true, 100, 30},
      {"the last runs to the end of the file", table({{100, true}, {200, true}}, 300), 1, true, 200, 100},
      {"no data: length 0", table({{100, true}, {0, false}}, 300), 1, true, 0, 0},
      {"beyond the count", table({{100, true}}, 300), 1, false, 0, 0},
      {"offset past the end of the file", table({{400, true}}, 300), 0, false, 0, 0},
      {"a following offset below this one", table({{200, true}, {150, true}}, 300), 0, false, 0, 0},
      {"a following offset past the end", table({{200, true}, {350, true}}, 300), 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 77 shows that a plot without data has both outputs set to 0 and not just left
    // alone.
    uint32_t offset = 77, length = 77;
    ASSERT_EQ(c.plots.dataRange(c.index, offset, length), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(length, c.length);
  }
}

TEST(SheetBlockFile, PlotInfoHeaderFromMemory) {
  // Origin (-2, 3), shift 5, two groups: 513 icons F = 2; 1 line C = 1 D = 2 F = 4; variable C = 0 D = 3 F = 6.
  std::string bytes = bytesOf({0xFE, 0xFF, 3, 0, 0x53, 1, 2, 2, 1, 0, 1 << 6 | 2 << 3 | 4, 4, 0, 3 << 3 | 6});
  magma::PlotInfoEx info;
  auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // 14 bytes are 5 of header and 3 for each of three groups. In 0x53 the high nibble is the shift
  // and the low nibble the group count; each group is a 16-bit entity count and a byte holding C,
  // D and F. The origin is scaled by 32768, so -2 becomes -65536.
  ASSERT_EQ(info.parseRecord(data, static_cast<uint32_t>(bytes.size())), 14u);
  EXPECT_EQ(info.header.originX, -65536);
  EXPECT_EQ(info.header.originY, 98304);
  EXPECT_EQ(info.header.shift, 5);
  ASSERT_EQ(info.count(), 3u);
  EXPECT_EQ(info.members[0].entityCount, 513);
  EXPECT_EQ(info.members[0].recordSize, 3);  // C = D = 0: fixed, F + 1
  EXPECT_EQ(info.members[1].recordSize, 1 + 4 + 2);
  EXPECT_TRUE(info.members[2].isVariable());
  // D = 3 marks a record of variable length, for which no fixed size exists and 0 is stored.
  EXPECT_EQ(info.members[2].recordSize, 0);
  // Cut short, or a coding without decoder in a group with entities.
  EXPECT_EQ(info.parseRecord(data, 13), 0u);
  EXPECT_EQ(info.parseRecord(data, 4), 0u);
  std::string f1 = bytes;
  // Byte 7 is the coding byte of the first group, after the header and the 2-byte count. F = 1 has
  // no decoder, and the group has 513 entities.
  f1[7] = 1;
  EXPECT_EQ(info.parseRecord(reinterpret_cast<const uint8_t*>(f1.data()), 14), 0u);
  // With no entities the coding is not needed, so F = 0 is accepted and all 5 + 3 = 8 bytes are
  // consumed.
  std::string emptyGroup = bytesOf({0, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(info.parseRecord(reinterpret_cast<const uint8_t*>(emptyGroup.data()), 8), 8u);
}

TEST(SheetBlockFile, MalformedFilesAreReported) {
  filedriver::FileStreamReader in;
  magma::BlockFileEx directory;
  magma::BlockPlotEx plots;

  in.open(wide(mef_fixtures::path("bad_truncated")), 1);
  ASSERT_TRUE(directory.read(in));
  in.seek(directory.find("PLOT").offset, 1);
  EXPECT_FALSE(plots.read(in));

  in.open(wide(mef_fixtures::path("bad_noplot")), 1);
  ASSERT_TRUE(directory.read(in));
  EXPECT_FALSE(directory.has("PLOT"));

  in.open(wide(mef_fixtures::path("bad_offset")), 1);
  ASSERT_TRUE(directory.read(in));
  in.seek(directory.find("PLOT").offset, 1);
  // Reading the table does not check the offsets against the file; a bad one shows up only when
  // its range is asked for.
  ASSERT_TRUE(plots.read(in));
  uint32_t offset, length;
  EXPECT_FALSE(plots.dataRange(0, offset, length));

  // A directory cut inside its members.
  TempDir dir;
  // The header announces two members, but the data ends after the first name, before its offset.
  writeFile(dir.file("cut.mef"), bytesOf({5, 0, 0, 0, 3, 2}) + std::string("PLOT\0\0\0\0", 8));
  in.open(wide(dir.file("cut.mef")), 1);
  EXPECT_FALSE(directory.read(in));
}

}  // namespace
