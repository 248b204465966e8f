/*
 * Drives the two writing cursors over the fixture's settings document and checks the outcome
 * through cursor reads and in the saved file. RWOperator writes only elements that exist, while
 * RWBOperator creates what is missing on the way. On a missing path the plain cursor's set calls
 * throw and its update calls return false. After a change a helper that saves runs first, and the
 * bare xpath() checks follow it. The last test needs no document and covers splitting wide text
 * into parts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/exception.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/split_wide.h"
#include "settings_fixture.h"

namespace {

using beacon::ROperator;
using beacon::RWBOperator;
using beacon::RWOperator;
using std::nothrow;

class SettingsWriteTest : public SettingsTest {
 protected:
  // Saves first, so the bytes also hold writes that so far exist only in memory.
  std::string savedBytes() {
    doc_->save();
    return testsupport::readFile(path());
  }
};

TEST_F(SettingsWriteTest, PlainCursorWritesOnlyExistingElements) {
  RWOperator w(*doc_, u"/");
  EXPECT_TRUE(w.setInt(u"/APP/zoom", 9));
  EXPECT_EQ(savedXpath("string(/*/APP/zoom)"), "9");

  // The path breaks off at "new", and the plain cursor must not fill the gap.
  EXPECT_EQ(thrown([&w] { w.setInt(u"/APP/new/deep", 5); }),
            "brastovel exception: Path '/APP/new/deep' not found.");
  // rfind with position 0 can match only at the start, so the result 0 means err_ begins with this
  // text. The source line after the bracket is left open.
  EXPECT_EQ(err_.rfind("Exception thrown: src/foundation/settings/rw_operator.cc(", 0), 0u);
  EXPECT_FALSE(w.updateInt(u"/APP/new/deep", 5, nothrow));
  // The expected file is the fixture with the 8 characters of "<zoom>5<" exchanged. Comparing all
  // bytes also shows that the two refused writes left no half-built "new" element behind.
  EXPECT_EQ(savedBytes(), [&] {
    std::string expected = fixtureBytes();
    expected.replace(expected.find("<zoom>5<"), 8, "<zoom>9<");
    return expected;
  }());

  // Every update on a missing path answers false and changes nothing; on an
  // existing one it writes like its set twin.
  const std::function<bool(RWOperator&, std::u16string_view)> updates[] = {
      [](RWOperator& o, std::u16string_view p) { return o.updateUInt64(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateInt64(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateString(p, u"1", nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateDouble(p, 1, nothrow, 0); },
      [](RWOperator& o, std::u16string_view p) { return o.updateFloat(p, 1, nothrow, 0); },
      [](RWOperator& o, std::u16string_view p) { return o.updateULong(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateLong(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateUInt(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateInt(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateUShort(p, 1, nothrow); },
      [](RWOperator& o, std::u16string_view p) { return o.updateShort(p, 1, nothrow); },
  };
  const std::string before = savedBytes();
  for (const auto& update : updates) EXPECT_FALSE(update(w, u"/APP/none"));
  EXPECT_EQ(savedBytes(), before);
  int n = 0;
  for (const auto& update : updates) {
    // Going back to 7 before each update means that the "1" read afterwards comes from this update
    // and not from the one before it.
    ASSERT_TRUE(w.setInt(u"/APP/zoom", 7));
    EXPECT_TRUE(update(w, u"/APP/zoom"));
    EXPECT_EQ(w.getString(u"/APP/zoom", nothrow), u"1") << n++;
  }
  // A cursor without node: the set group says so, the update group is false.
  auto never = beacon::createDoc(1);
  RWOperator empty(*never, u"/");
  EXPECT_EQ(thrown([&empty] { empty.setString(u"/APP/zoom", u"1"); }),
            "brastovel exception: Not initialized.");
  EXPECT_FALSE(empty.updateString(u"/APP/zoom", u"1", nothrow));
}

TEST_F(SettingsWriteTest, SettersFormatTheirValues) {
  RWOperator w(*doc_, u"/APP");
  // Each row writes the same element, named relative to the cursor on /APP, and gives the text it
  // must then hold. The last argument of setDouble and setFloat is the number of decimals: 2.5
  // with 3 becomes "2.500". The integer rows use the ends of their ranges where cutting to a
  // narrower type would show. The lowest 32-bit value is written as a subtraction because
  // 2147483648 does not fit an int.
  struct Case {
    std::function<bool()> write;
    std::u16string text;
  } cases[] = {
      {[&w] { return w.setDouble(u"zoom", 2.5, 3); }, u"2.500"},
      {[&w] { return w.setFloat(u"zoom", 2.5f, 2); }, u"2.50"},
      {[&w] { return w.setUInt64(u"zoom", UINT64_MAX); }, u"18446744073709551615"},
      {[&w] { return w.setInt64(u"zoom", INT64_MIN); }, u"-9223372036854775808"},
      {[&w] { return w.setShort(u"zoom", -5); }, u"-5"},
      {[&w] { return w.setUShort(u"zoom", 65535); }, u"65535"},
      {[&w] { return w.setULong(u"zoom", 4294967295u); }, u"4294967295"},
      {[&w] { return w.setLong(u"zoom", -2147483647 - 1); }, u"-2147483648"},
      {[&w] { return w.setUInt(u"zoom", 7); }, u"7"},
      {[&w] { return w.setInt(u"zoom", -7); }, u"-7"},
      {[&w] { return w.setString(u"zoom", u"a<b&c"); }, u"a<b&c"},
  };
  // The order of the rows matters: the markup text comes last and so is what the save below finds
  // in zoom.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.write());
    EXPECT_EQ(w.getString(u"zoom", nothrow), c.text);
  }
  // Markup characters are encoded on save and read back unchanged.
  const std::string saved = savedBytes();
  EXPECT_NE(saved.find("<zoom>a&lt;b&amp;c</zoom>"), std::string::npos);
  EXPECT_EQ(xpath("string(/*/APP/zoom)"), "a<b&c");
  // A second document opened from the file proves the round trip through the disk, independent of
  // what doc_ holds in memory.
  auto again = beacon::createDoc(1);
  ASSERT_TRUE(again->open(wide(path())));
  EXPECT_EQ(ROperator(*again, u"/APP/zoom").text(nothrow), u"a<b&c");
  // Writing into an element without text gives it one.
  EXPECT_TRUE(w.setString(u"empty", u"now"));
  EXPECT_EQ(savedXpath("string(/*/APP/empty)"), "now");
}

TEST_F(SettingsWriteTest, BuildingCursorCreatesTheMissingElements) {
  RWBOperator b(*doc_, u"/");
  EXPECT_TRUE(b.setInt(u"/APP/new/deep", 5));
  EXPECT_EQ(savedXpath("string(/*/APP/new/deep)"), "5");
  // A built element goes behind its existing siblings, so "new" is now the last child of APP.
  EXPECT_EQ(xpath("name(/*/APP/*[last()])"), "new");
  EXPECT_EQ(b.name(), u"settings");  // the cursor does not move

  // The update group builds too, and writes like its set twin.
  EXPECT_TRUE(b.updateDouble(u"/GPS/serial/rate", 4.5, nothrow, 1));
  EXPECT_EQ(b.getString(u"/GPS/serial/rate", nothrow), u"4.5");
  // This element exists, so nothing is built and only its text changes.
  EXPECT_TRUE(b.updateString(u"/APP/zoom", u"8", nothrow));
  EXPECT_EQ(savedXpath("string(/*/APP/zoom)"), "8");
  EXPECT_EQ(xpath("name(/*/*[last()])"), "GPS");

  // Relative paths build below the cursor; "*" that selects nothing makes an
  // element named "*".
  RWBOperator app(*doc_, u"/APP");
  EXPECT_TRUE(app.setString(u"rel/leaf", u"r"));
  EXPECT_EQ(app.getString(u"rel/leaf", nothrow), u"r");
  // buildPath creates elements without writing a text. "*" is not a legal XML name, and the result
  // is looked at only through a cursor, without another save.
  app.buildPath(u"/APP/empty/*");
  ROperator star(*doc_, u"/APP/empty");
  ASSERT_TRUE(star.setPath(u"*", nothrow));
  EXPECT_EQ(star.name(), u"*");
}

// A key a hand edit put twice: the building cursor writes the first, as
// every read takes it, and says so; only "*" with two candidates stops it.
TEST_F(SettingsWriteTest, TwoCandidatesBuildInTheFirst) {
  RWBOperator b(*doc_, u"/");
  // createChild adds an empty second APP and moves b onto it. The writes below therefore start
  // from a fresh cursor on the root.
  b.createChild(u"/", u"APP");
  RWBOperator root(*doc_, u"/");
  EXPECT_TRUE(root.setInt(u"/APP/zoom", 1));
  EXPECT_TRUE(root.updateInt(u"/APP/extra/deep", 2, nothrow));
  EXPECT_EQ(savedXpath("string(/*/APP[1]/zoom)"), "1");
  EXPECT_EQ(xpath("string(/*/APP[1]/extra/deep)"), "2");
  EXPECT_EQ(xpath("count(/*/APP)"), "2");
  // The second APP stays empty: neither the existing zoom nor the newly built extra/deep went
  // there.
  EXPECT_EQ(xpath("count(/*/APP[2]/*)"), "0");
  EXPECT_EQ(root.getInt(u"/APP/zoom", 0, nothrow), 1);
  EXPECT_EQ(root.getInt(u"/APP/extra/deep", 0, nothrow), 2);
  // The log is compared whole: one warning for each of the two writes and none for the two reads.
  // This needs the time stamp to stand still.
  const std::string warning = "WRN 2007/09/14 08:05:03 RWBOperator::buildPath - " + path() +
                              " holds /settings/APP more than once; the first is written\n";
  EXPECT_EQ(log(), warning + warning);

  // Twice inside one element, too.
  RWBOperator(*doc_, u"/APP").createChild(u".", u"zoom");
  RWBOperator app(*doc_, u"/APP");
  EXPECT_TRUE(app.setInt(u"zoom", 3));
  EXPECT_EQ(savedXpath("string(/*/APP[1]/zoom[1])"), "3");
  EXPECT_EQ(app.getInt(u"zoom", 0, nothrow), 3);
  // The warning names the path as far as it was given: the relative "zoom" appears bare, while the
  // absolute path above appeared as /settings/APP.
  EXPECT_NE(log().find(" holds zoom more than once"), std::string::npos) << log();

  // A repeated name falls back to the first element, but a wildcard that fits several children
  // gives no single place to build "x", so the call throws.
  EXPECT_EQ(thrown([&root] { root.buildPath(u"/*/x"); }), "brastovel exception: Too many candidates on the way.");
  EXPECT_EQ(err_.rfind("Exception thrown: src/foundation/settings/rwb_operator.cc(", 0), 0u);
}

TEST_F(SettingsWriteTest, CreateChildFillsTheNewElement) {
  RWBOperator b(*doc_, u"/");
  // The fixture already has vehicles 41 and 42. createChild does not reuse them but adds a third
  // and moves the cursor onto it, so the relative "id" below is built inside the new one.
  b.createChild(u"/", u"vehicle");
  EXPECT_TRUE(b.isValid());
  EXPECT_EQ(b.name(), u"vehicle");
  EXPECT_TRUE(b.setString(u"id", u"43"));
  EXPECT_EQ(savedXpath("count(/*/vehicle)"), "3");
  EXPECT_EQ(xpath("string(/*/vehicle[3]/id)"), "43");
  EXPECT_EQ(xpath("string(/*/vehicle[1]/id)"), "41");
  EXPECT_EQ(xpath("string(/*/vehicle[2]/id)"), "42");
  EXPECT_EQ(xpath("count(/*/vehicle[1]/*)"), "2");

  // When the parent path is not found, the cursor loses its node as well, and isValid() tells so
  // after the throw.
  EXPECT_EQ(thrown([&b] { b.createChild(u"/missing", u"x"); }),
            "brastovel exception: Can't set path.");
  EXPECT_FALSE(b.isValid());
  // The absolute path gives the cursor a node again. It moves to the parent before the empty name
  // is refused, which is why it stands on APP after the failure.
  EXPECT_EQ(thrown([&b] { b.createChild(u"/APP", u""); }),
            "brastovel exception: Can't create node.");
  EXPECT_EQ(b.name(), u"APP");
}

TEST_F(SettingsWriteTest, RemoveTakesElementsOutOfTheTree) {
  RWBOperator zoom(*doc_, u"/APP/zoom");
  // "." removes the element the cursor itself stands on, and the cursor steps up to the parent to
  // stay valid.
  zoom.remove(u".");
  EXPECT_EQ(zoom.name(), u"APP");
  EXPECT_TRUE(zoom.isValid());
  EXPECT_EQ(savedXpath("count(/*/APP/zoom)"), "0");

  RWBOperator routing(*doc_, u"/ROUTING");
  routing.remove(u"func_class");
  EXPECT_EQ(savedXpath("count(/*/ROUTING/*)"), "1");
  EXPECT_EQ(xpath("name(/*/ROUTING/*)"), "other");
  // A path that selects nothing is no error, and the cursor keeps its place.
  routing.remove(u"missing");
  EXPECT_EQ(routing.name(), u"ROUTING");

  // An element another cursor stands on stays until that cursor moves.
  ROperator standing(*doc_, u"/vehicle", u"id", u"41");
  // The remover takes every vehicle the path selects. Number 42 goes at once, while 41 is held by
  // the other cursor and is still saved.
  RWBOperator remover(*doc_, u"/");
  remover.remove(u"/vehicle");
  EXPECT_EQ(savedXpath("count(/*/vehicle)"), "1");
  EXPECT_EQ(xpath("string(/*/vehicle/id)"), "41");
  standing.next();  // no further vehicle: on to the top node
  // No second remove was called: moving the last cursor away completed the pending one.
  EXPECT_EQ(savedXpath("count(/*/vehicle)"), "0");

  // Removing the root element through ".": the cursor goes to the top node.
  remover.remove(u".");
  EXPECT_EQ(remover.name(), u"xml");
  // Without a root element the saved file still has its byte order mark and the XML declaration.
  EXPECT_EQ(savedBytes(), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

TEST(SplitWideTest, KeepsOrDropsEmptyParts) {
  using Parts = std::vector<std::u16string>;
  // Both slash kinds separate. With keepEmpty, n separators give n + 1 parts: "/APP/zoom/" has
  // three and yields four, the first and last of them empty. Empty text follows the same rule with
  // one empty part, but yields no part at all when empty ones are dropped.
  struct Case {
    std::u16string text;
    bool keepEmpty;
    Parts parts;
  } cases[] = {
      {u"/APP/zoom", true, {u"", u"APP", u"zoom"}},
      {u"/APP/zoom/", true, {u"", u"APP", u"zoom", u""}},
      {u"a//b", true, {u"a", u"", u"b"}},
      {u"", true, {u""}},
      {u"a\\b/c", true, {u"a", u"b", u"c"}},
      {u"/APP//zoom/", false, {u"APP", u"zoom"}},
      {u"", false, {}},
      {u"//", false, {}},
      {u"plain", false, {u"plain"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nolt::splitWide(c.text, u"/\\", c.keepEmpty), c.parts)
        << platform::utf16ToUtf8(c.text) << " " << c.keepEmpty;
  }
}

}  // namespace
