// Files that trust a count, offset or size they should have checked: each is
// refused with its reader's error, costs little memory, and `ambrel-dev
// verify` reports it; the sound file of its kind beside it still reads.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

#include "mapdata/EntityLoader.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefPool.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "verify/file_check.h"

namespace {

using testsupport::shellQuote;

// make_hostile.py's files, written once per test program.
std::string hostile(const std::string& name) {
  static testsupport::TempDir dir;
  static bool written = [] {
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_hostile.py") + " " +
        shellQuote(dir.path()));
    EXPECT_EQ(r.exitCode, 0) << "make_hostile.py failed";
    return r.exitCode == 0;
  }();
  (void)written;
  return dir.file(name);
}

using testsupport::wide;

// Runs `command` under /usr/bin/time: its standard output and its peak
// resident size in kilobytes (-1 when time reported none).
struct Measured {
  testsupport::CommandResult result;
  long peakKilobytes = -1;
};
Measured runMeasured(const std::string& command) {
  testsupport::TempDir dir;
  std::string report = dir.file("peak.txt");
  Measured m;
  m.result = testsupport::runCommand("/usr/bin/time -f '%M' -o " + shellQuote(report) + " " + command);
  // time writes "Command exited with non-zero status N" first when the
  // command fails; the figure is the last line.
  std::string text = testsupport::readFile(report);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::size_t line = text.rfind('\n');
  if (!text.empty()) m.peakKilobytes = std::stol(text.substr(line == std::string::npos ? 0 : line + 1));
  return m;
}

struct Case {
  const char* file;
  const char* error;  // the reader's text, up to " file '" or " in sheet '"
};

const Case kCases[] = {
    {"column_past_record.ttr", "relationTtr2::relationTtr2 column reaches past the record in file '"},
    {"coded_short_record.ttr", "relationTtr2::relationTtr2 record shorter than its coded prefix in file '"},
    {"huge_varitem.ttr", "relationTtr2::relationTtr2 max_varitem_size larger than the variable area in file '"},
    {"records_past_file.ttr", "relationTtr2::relationTtr2 records reach past the end in file '"},
    {"flag_int.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_int64.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_double.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_int24.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_short.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_wstring_old.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"flag_unknown_bits.ttr", "relationTtr2::relationTtr2 column flags do not fit its type in file '"},
    {"variable_past_record.ttr", "relationTtr2::relationTtr2 column reaches past the record in file '"},
    {"zero_record_size.ttr", "relationTtr2::relationTtr2 records of 0 bytes in file '"},
    {"root_rows.ttr", "IndexFlexible::IndexFlexible root's last row 4294967280 beyond the 3 records (file '"},
    {"root_rows_name.thf", "IndexFlexible::IndexFlexible root's last row 4294967280 beyond the 3 records (file '"},
    {"cut_plot_table.mef", "brastovel exception: filecheck::checkSheet no readable plot table in sheet '"},
    {"icon_entries_512.ico", "brastovel exception: filecheck::checkImage 256 of 256 icon images cannot be decoded in '"},
    {"long_symbols.tcb", "CompressCanHuff::init symbol longer than 255 characters in file '"},
};

TEST(HostileFilesTest, EachIsRefusedNamingTheFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string path = hostile(c.file);
    std::string error = testsupport::errorOf([&] { filecheck::checkFile(wide(path)); });
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
    EXPECT_NE(error.find(stem), std::string::npos) << error;
  }
}

// Little memory: no more than verifying as many sound files, plus a margin
// far below what trusting any of the hostile counts would allocate. The
// baseline is taken the same way in the same run, so the sanitizers'
// shadow memory and allocator caches weigh on both alike.
TEST(HostileFilesTest, VerifyReportsEachInLittleMemoryAndPassesTheSoundOnes) {
  const char* sound[] = {"good.ttr", "good_name.thf", "good.tcb", "good.mef"};
  std::string paths, soundPaths;
  for (const char* name : sound) paths += " " + shellQuote(hostile(name));
  for (const Case& c : kCases) paths += " " + shellQuote(hostile(c.file));
  for (std::size_t i = 0; i < std::size(sound) + std::size(kCases); ++i) {
    soundPaths += " " + shellQuote(hostile(sound[i % std::size(sound)]));
  }
  const std::string verify = std::string(AMBREL_DEV_TOOL) + " verify";
  Measured baseline = runMeasured(verify + soundPaths + " 2>/dev/null");
  ASSERT_EQ(baseline.result.exitCode, 0) << baseline.result.output;
  Measured measured = runMeasured(verify + paths + " 2>/dev/null");
  const testsupport::CommandResult& r = measured.result;
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_GT(baseline.peakKilobytes, 0);
  EXPECT_LT(measured.peakKilobytes, baseline.peakKilobytes + 32 * 1024);
  for (const char* name : sound) EXPECT_NE(r.output.find(hostile(name) + ": ok\n"), std::string::npos) << r.output;
  for (const Case& c : kCases) {
    EXPECT_NE(r.output.find(hostile(c.file) + ": " + c.error), std::string::npos) << c.file << "\n" << r.output;
  }
}

// `ambrel-dev image FILE --list`: what it prints and its peak resident size
// in kilobytes.
std::pair<std::string, long> listImages(const std::string& path) {
  testsupport::CommandResult r = testsupport::runCommand("/usr/bin/time -f 'peak %M' " +
                                                         std::string(AMBREL_DEV_TOOL) + " image " + shellQuote(path) +
                                                         " --list 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::size_t at = r.output.rfind("peak ");
  if (at == std::string::npos) return {r.output, -1};
  return {r.output.substr(0, at), std::stol(r.output.substr(at + 5))};
}

// Icon directories of many 255 x 255 entries that do not decode: the list
// gets nothing, reading stops at 256 entries, and the tool needs little more
// memory than for a file that is no image at all.
TEST(HostileFilesTest, IconEntriesThatDoNotDecodeCostLittle) {
  const long baseline = listImages(hostile("good.mef")).second;
  for (const char* name : {"icon_entries_512.ico", "icon_entries_4096.ico"}) {
    SCOPED_TRACE(name);
    auto [output, peak] = listImages(hostile(name));
    EXPECT_EQ(output, "");
    EXPECT_LT(peak, baseline + 16 * 1024);
  }
}

// The plot table of a sheet cut short: the loader is unusable and counts no
// entity, though the plot count was read before the table ran out.
TEST(HostileFilesTest, ASheetCutInItsPlotTableCountsNothing) {
  struct Nothing : magma::EntityProcessor {
    bool processEntity() override { return true; }
  } processor;
  magma::EntityProcessor* slot = &processor;
  MefPool pool;
  magma::EntityLoader loader(&slot, 0, 0, pool.entryFor(0), wide(hostile("cut_plot_table.mef")));
  magma::LoadArea area(nullptr, nullptr);
  area.setRect(false, -2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_FALSE(loader.loadInViewWrapped(0, area, CategoryClassMask()));
  EXPECT_EQ(loader.openState(), magma::EntityLoader::kUnusable);
  EXPECT_EQ(loader.entityCount(magma::EntityProvider::kAllPlots), 0u);
  EXPECT_EQ(loader.entityCount(0), 0u);
}

}  // namespace
