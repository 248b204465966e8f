/*
 * Checks the traffic event table from three sides. The developer tool prints the table and
 * composed message texts, which a Python script compares with the event list. The table generator
 * is run on the real list, where its output must equal the committed table, and on faulty lists,
 * which it must refuse. Direct lookups cover the ends of the code range and the fallback row. The
 * commands run through a shell with /usr/bin/python3, and their working files live in a temporary
 * folder per test.
 */
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gps/TmcEventTable.h"
#include "support/test_support.h"

namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

const std::string kEventList = AMBREL_SOURCE_DIR "/third_party/alert-c/alert-c-events.csv";
const std::string kCommittedTable = AMBREL_SOURCE_DIR "/third_party/alert-c/alert_c_event_table.inc";
const std::string kGenerator = AMBREL_SOURCE_DIR "/tools/tmc/make_event_table.py";

// A Python string literal of `text` (paths without quotes or backslashes).
std::string pythonString(const std::string& text) { return "'" + text + "'"; }

// Standard error is merged into the returned output, so a failed run carries the generator's
// message with it.
testsupport::CommandResult generate(const std::string& csv, const std::string& out) {
  return runCommand("/usr/bin/python3 " + shellQuote(kGenerator) + " " + shellQuote(csv) + " " + shellQuote(out) +
                    " 2>&1");
}

TEST(TmcEventTableTest, PrintedTableMatchesTheEventList) {
  testsupport::TempDir dir;
  std::string printed = dir.file("events.txt");
  // Asserted, because after a failed dump the comparison below would only report follow-up errors.
  ASSERT_EQ(runCommand(std::string(AMBREL_DEV_TOOL) + " tmc events > " + shellQuote(printed)).exitCode, 0);
  testsupport::CommandResult compared =
      runCommand("/usr/bin/python3 " + shellQuote(AMBREL_TEST_DATA_DIR "/tmc_events_oracle.py") + " " +
                 shellQuote(kEventList) + " " + shellQuote(printed));
  // The exact line is required: a reported difference fails, and so does a run that checked fewer
  // rows than expected.
  EXPECT_EQ(compared.output, "checked 1552\n");
}

// Every event with and without a quantifier and as an additional event.
TEST(TmcEventTableTest, MessageTextsReadAsTheEventListWordsThem) {
  // With --texts the script receives the path of the tool itself in place of a printed table.
  testsupport::CommandResult compared =
      runCommand("/usr/bin/python3 " + shellQuote(AMBREL_TEST_DATA_DIR "/tmc_events_oracle.py") + " --texts " +
                 shellQuote(kEventList) + " " + shellQuote(AMBREL_DEV_TOOL));
  EXPECT_EQ(compared.output, "checked 3937\n");
}

// An input line is an event code, optionally followed by a field written type:value. For 108 the
// field 4:16 reads as 80 km/h, 16 times 5; for 1 the field 9:204 appends a second event after a
// semicolon; for 1106 the field 5:0 adds nothing to the text.
TEST(TmcEventTableTest, NamedMessageTexts) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("in.txt"), "108\n108 4:16\n41\n1 9:204\n1106 5:0\n");
  testsupport::CommandResult printed =
      runCommand(std::string(AMBREL_DEV_TOOL) + " tmc text < " + shellQuote(dir.file("in.txt")));
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.output,
            "queuing traffic\n"
            "queuing traffic with average speeds (max. 80 km/h)\n"
            "overtaking lane closed\n"
            "traffic problem; accident involving heavy lorr(y/ies)\n"
            "hail\n");
  // A field without a colon and value must end the tool with exit code 2.
  testsupport::writeFile(dir.file("bad.txt"), "108 4\n");
  EXPECT_EQ(runCommand(std::string(AMBREL_DEV_TOOL) + " tmc text < " + shellQuote(dir.file("bad.txt")) + " 2>&1")
                .exitCode,
            2);
}

// The comparison is byte for byte, so a change to the event list or the generator also needs the
// committed table regenerated.
TEST(TmcEventTableTest, GeneratorReproducesTheCommittedTable) {
  testsupport::TempDir dir;
  std::string out = dir.file("table.inc");
  ASSERT_EQ(generate(kEventList, out).exitCode, 0);
  EXPECT_EQ(runCommand("cmp " + shellQuote(out) + " " + shellQuote(kCommittedTable)).exitCode, 0);
}

TEST(TmcEventTableTest, GeneratorRefusesFaultyLinesNamingThem) {
  // A valid line of ten fields, used where a fault depends on a neighbouring line or should not be
  // on the first one.
  const std::string good = "1;traffic problem;;;0;D;1;U;1;A50";
  struct Case {
    const char* name;
    std::string lines;  // after the header
    const char* expected;  // in the message
  };
  const Case cases[] = {
      {"repeated code", good + "\n" + good, ":3: code 1 repeated"},
      {"unsorted code", "5;x;;;0;D;1;U;1;\n" + good, ":3: code 1 after 5"},
      {"unknown T", good + "\n7;x;;;0;X;1;U;1;", ":3: T value"},
      {"code 0", "0;x;;;0;D;1;U;1;", ":2: code 0 outside"},
      {"code 2048", "2048;x;;;0;D;1;U;1;", ":2: code 2048 outside"},
      {"Q 13", "3;x;x (Q);;13;D;1;U;1;", ":2: Q 13 outside"},
      {"D 3", "3;x;;;0;D;3;U;1;", ":2: D 3 outside"},
      {"C 0", "3;x;;;0;D;1;U;0;", ":2: C 0 outside"},
      {"C 256", "3;x;;;0;D;1;U;256;", ":2: C 256 outside"},
      {"unknown N", "3;x;;Q;0;D;1;U;1;", ":2: N value"},
      {"unknown U", "3;x;;;0;D;1;Y;1;", ":2: U value"},
      {"missing field", "3;x;;;0;D;1;U;1", ":2: 9 fields"},
  };
  // One interpreter runs the generator on every list: per list a line
  // "exit code|message".
  testsupport::TempDir dir;
  // run_path loads the generator under a module name other than __main__, so the script calls main
  // itself, once per list. Stripping the captured error text drops its final newline, which keeps
  // one output line per list.
  std::string script =
      "import contextlib, io, runpy, sys\n"
      "generator = runpy.run_path(" + pythonString(kGenerator) + ")\n"
      "for n in range(" + std::to_string(std::size(cases)) + "):\n"
      "    csv = " + pythonString(dir.file("list")) + " + str(n) + '.csv'\n"
      "    err = io.StringIO()\n"
      "    with contextlib.redirect_stderr(err):\n"
      "        code = generator['main'](['gen', csv, " + pythonString(dir.file("out.inc")) + "])\n"
      "    print('%d|%s' % (code, err.getvalue().strip()))\n";
  // The names list0.csv, list1.csv and so on must match those the script builds, and the files
  // must exist before it runs.
  for (size_t n = 0; n < std::size(cases); ++n) {
    testsupport::writeFile(dir.file("list" + std::to_string(n) + ".csv"),
                           "Code;Description;Description with Q;N;Q;T;D;U;C;R\n" + cases[n].lines + "\n");
  }
  std::istringstream results(testsupport::runPython(script));
  for (const Case& c : cases) {
    std::string line;
    // Missing output ends the test here, since later cases could no longer be matched to their
    // lines.
    ASSERT_TRUE(std::getline(results, line)) << c.name;
    EXPECT_EQ(line.substr(0, 2), "1|") << c.name << ": " << line;
    EXPECT_NE(line.find(c.expected), std::string::npos) << c.name << ": " << line;
  }
}

// Code 3 lies inside the range but has no row, while 0 and 2048 lie just outside it. A caller can
// recognise the fallback by its code, 0xFFFF.
TEST(TmcEventTableTest, CodesOutsideTheTableGiveTheFallbackRow) {
  for (uint16_t code : {0, 3, 2048, 0xFFFF}) {
    SCOPED_TRACE(code);
    const rdstmc::TmcEventRow& row = rdstmc::tmcEventLookup(code);
    EXPECT_EQ(row.code, 0xFFFF);
    EXPECT_EQ(row.updateClass, 0);
    EXPECT_EQ(std::u16string(row.text), u"");
    EXPECT_EQ(std::u16string(row.textWithoutQuantifier), u"");
    EXPECT_EQ(row.quantifierType, 13);
    EXPECT_EQ(row.nature, 2);
    EXPECT_EQ(row.durationType, 4);
    EXPECT_EQ(row.directionality, 0);
    EXPECT_EQ(row.urgency, 0);
  }
  EXPECT_EQ(rdstmc::tmcEventLookup(1).code, 1);
  EXPECT_EQ(rdstmc::tmcEventLookup(2047).code, 2047);
  EXPECT_EQ(std::u16string(rdstmc::tmcEventLookup(401).text), u"closed");
}

}  // namespace
