/*
 * Checks the read cursor on a settings document: how paths are resolved, what the getters answer
 * for absent or unusable values, and where each kind of move leaves the cursor. A cursor holds a
 * node, a valid flag and a flag for star paths, and the moves treat them differently: some
 * failures keep the node, some go back to the top node and one leaves an empty node. The top node
 * is the XML declaration, named xml, and the path "/" leads one level below it, to the root
 * element. Several results are compared with what xmllint reads from the same file.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/exception.h"
#include "foundation/settings/r_operator.h"
#include "settings_fixture.h"

namespace {

using beacon::ROperator;
using std::nothrow;

class SettingsReadTest : public SettingsTest {
 protected:
  // Stands on the root element, so relative paths such as APP/word start there.
  ROperator cursor() { return ROperator(*doc_, u"/"); }
};

TEST_F(SettingsReadTest, GettersWithDefaults) {
  const ROperator c = cursor();
  // The default stands in for an absent key or an empty text, but not for a text that is no
  // number: "abc" reads as 0. A caller can't tell that 0 from a stored one.
  EXPECT_EQ(c.getInt(u"/APP/zoom", 7, nothrow), 5);
  EXPECT_EQ(c.getInt(u"/app/ZOOM", 7, nothrow), 5);
  EXPECT_EQ(c.getInt(u"/APP/empty", 7, nothrow), 7);  // no text: the default
  EXPECT_EQ(c.getInt(u"/APP/word", 7, nothrow), 0);   // no digits: the parser's 0
  EXPECT_EQ(c.getInt(u"/APP/none", 7, nothrow), 7);
  // Narrow types keep the low bits without complaint: 70000 - 65536 = 4464. The 64-bit getter
  // returns the full value.
  EXPECT_EQ(c.getUShort(u"/APP/big", 0, nothrow), 4464);  // 70000, low 16 bits
  EXPECT_EQ(c.getShort(u"/APP/big", 0, nothrow), 4464);
  EXPECT_EQ(c.getUInt64(u"/APP/big", 1, nothrow), 70000u);
  EXPECT_EQ(c.getInt64(u"/APP/zoom", 1, nothrow), 5);
  EXPECT_EQ(c.getULong(u"/APP/zoom", 1, nothrow), 5u);
  EXPECT_EQ(c.getLong(u"/APP/zoom", 1, nothrow), 5);
  EXPECT_EQ(c.getUInt(u"/APP/zoom", 1, nothrow), 5u);
  EXPECT_EQ(c.getDouble(u"/APP/zoom", 1, nothrow), 5.0);
  EXPECT_EQ(c.getFloat(u"/APP/empty", 1.5f, nothrow), 1.5f);
  EXPECT_EQ(c.getStringOr(u"/APP/word", u"d", nothrow), u"abc");
  EXPECT_EQ(c.getStringOr(u"/APP/empty", u"d", nothrow), u"d");
  EXPECT_EQ(c.getString(u"/APP/none", nothrow), u"");
  EXPECT_EQ(c.getString(u"APP/word", nothrow), u"abc");  // relative to the root element
  EXPECT_TRUE(c.exists(u"/APP/empty"));
  EXPECT_FALSE(c.exists(u"/APP/none"));
}

TEST_F(SettingsReadTest, RequiredGettersThrowWithoutValue) {
  const ROperator c = cursor();
  // The second argument does not replace an absent value here: the same call on /APP/none below
  // throws although it passes 7.
  EXPECT_EQ(c.getIntRequired(u"/APP/zoom", 7), 5);
  EXPECT_EQ(c.getUShortRequired(u"/APP/big", 0), 4464);
  EXPECT_EQ(c.getStringRequired(u"/APP/word"), u"abc");
  EXPECT_EQ(c.getStringStrict(u"/APP/word", u"d"), u"abc");

  testing::internal::CaptureStderr();
  try {
    c.getIntRequired(u"/APP/none", 7);
    ADD_FAILURE() << "no exception";
  } catch (const nolt::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: Can't read.");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Exception thrown: src/foundation/settings/r_operator.cc(", 0), 0u) << err;
  // The same text goes to standard error and, with level and time in front, to the log.
  EXPECT_EQ(log(), "ERR 2007/09/14 08:05:03 " + err);

  // The plus signs turn the lambdas into plain function pointers, since a list of differing lambda
  // types would not compile. The cases are an empty text, an absent key and the root element,
  // which has no text of its own.
  for (auto read : {+[](const ROperator& r) { r.getDoubleRequired(u"/APP/empty", 1); },
                    +[](const ROperator& r) { r.getStringStrict(u"/APP/none", u"d"); },
                    +[](const ROperator& r) { r.textRequired(); }}) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(read(c), nolt::exception);
    testing::internal::GetCapturedStderr();
  }
}

TEST_F(SettingsReadTest, DocumentWithoutDeclarationGainsAnExtraStep) {
  std::string bytes = fixtureBytes();
  // With the line feed at index n this removes the n - 2 bytes from 3 to n, which is the whole
  // first line after the three bytes of the mark.
  bytes.erase(3, bytes.find('\n') - 2);  // keep the byte-order mark
  testsupport::writeFile(dir_.file("bare.xml"), bytes);
  auto bare = beacon::createDoc(1);
  ASSERT_TRUE(bare->open(wide(dir_.file("bare.xml"))));
  ROperator c(*bare, u"/");
  // The root element is the top node: "/APP/zoom" reads "/APP/APP/zoom".
  EXPECT_EQ(c.name(), u"APP");
  EXPECT_EQ(c.getInt(u"/APP/zoom", 7, nothrow), 7);
  EXPECT_EQ(c.getInt(u"/zoom", 7, nothrow), 5);
}

TEST_F(SettingsReadTest, StepsThroughLikeNamedSiblings) {
  ROperator c = cursor();
  // The children of ROUTING are func_class 1, other, func_class 2 and func_class 3. Stepping by
  // name passes over other.
  ASSERT_TRUE(c.setPath(u"/ROUTING/func_class", nothrow));
  std::string visited = platform::utf16ToUtf8(c.text(nothrow));
  while (c.next()) visited += "\n" + platform::utf16ToUtf8(c.text(nothrow));
  EXPECT_EQ(visited, xpath("/*/ROUTING/func_class/text()"));
  EXPECT_EQ(visited, "1\n2\n3");
  // Running off the end is not neutral: the cursor becomes invalid and goes back to the top node,
  // so a new path has to be set before the siblings can be walked again.
  EXPECT_FALSE(c.isValid());
  EXPECT_EQ(c.name(), u"xml");

  // Backwards from the last one; names compare exactly.
  ASSERT_TRUE(c.setPath(u"/ROUTING/func_class", nothrow));
  // The last sibling is func_class 3, so going back visits 2 and 1 and then fails in the same way
  // as going forward.
  c.toLastSibling();
  EXPECT_TRUE(c.previous());
  EXPECT_EQ(c.text(nothrow), u"2");
  EXPECT_TRUE(c.previous());
  EXPECT_EQ(c.text(nothrow), u"1");
  EXPECT_FALSE(c.previous());
  EXPECT_EQ(c.name(), u"xml");
}

TEST_F(SettingsReadTest, PathsIgnoreCaseButStepsCompareNamesExactly) {
  testsupport::writeFile(dir_.file("case.xml"),
                         "<?xml version=\"1.0\"?><r><k>1</k><K>2</K><k>3</k></r>");
  auto doc = beacon::createDoc(1);
  ASSERT_TRUE(doc->open(wide(dir_.file("case.xml"))));
  // The path /K finds the first match in any case, which is the lower-case k. From there the step
  // compares with the node's own name, so it skips K and reaches 3.
  ROperator c(*doc, u"/K");
  EXPECT_EQ(c.text(nothrow), u"1");
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.text(nothrow), u"3");
}

TEST_F(SettingsReadTest, StarStepsThroughSiblingsOfAnyName) {
  ROperator c = cursor();
  ASSERT_TRUE(c.setPath(u"/ROUTING/*", nothrow));
  EXPECT_TRUE(c.isFirst());
  EXPECT_FALSE(c.isLast());
  std::u16string prefix;
  std::u16string postfix;
  // setPath already stands on the first child, so the loop reads before it steps; a plain while
  // would lose that child.
  do prefix += c.name() + u"=" + c.text(nothrow) + u";";
  while (c.next());
  EXPECT_EQ(prefix, u"func_class=1;other=x;func_class=2;func_class=3;");

  ASSERT_TRUE(c.setPath(u"/ROUTING/*", nothrow));
  do postfix += c.name() + u"=" + c.text(nothrow) + u";";
  while (c.nextPostfix(0));
  EXPECT_EQ(postfix, prefix);

  // The sibling moves ignore names and keep the valid flag.
  ASSERT_TRUE(c.setPath(u"/ROUTING/other", nothrow));
  EXPECT_FALSE(c.isFirst());
  EXPECT_FALSE(c.isLast());
  c.toLastSibling();
  EXPECT_TRUE(c.isLast());
  EXPECT_EQ(c.text(nothrow), u"3");
  c.toFirstSibling();
  EXPECT_TRUE(c.isFirst());
  EXPECT_EQ(c.text(nothrow), u"1");
  EXPECT_TRUE(c.isValid());

  // A copy does not take the star flag: it steps by its own name.
  ASSERT_TRUE(c.setPath(u"/ROUTING/*", nothrow));
  // From the first func_class the copy goes to 2, where the starred original would have gone to
  // other.
  ROperator copy(c);
  EXPECT_TRUE(copy.isValid());
  EXPECT_TRUE(copy.next());
  EXPECT_EQ(copy.text(nothrow), u"2");
  // An assigned cursor keeps its own.
  ROperator assigned = cursor();
  ASSERT_TRUE(assigned.setPath(u"/APP/*", nothrow));
  // The assignment moves the cursor from APP to the node of c, the first func_class, so the star
  // step goes on to other.
  assigned = c;
  EXPECT_TRUE(assigned.next());
  EXPECT_EQ(assigned.name(), u"other");
}

TEST_F(SettingsReadTest, MatchingPicksAnElementByAChildsText) {
  // Picks the vehicle whose id child has the text 42, not the first vehicle, which has 41.
  ROperator second(*doc_, u"/vehicle", u"id", u"42");
  EXPECT_TRUE(second.isValid());
  EXPECT_EQ(platform::utf16ToUtf8(second.getString(u"name", nothrow)),
            xpath("string(/*/vehicle[id=\"42\"]/name)"));
  EXPECT_EQ(second.getString(u"name", nothrow), u"B");

  ROperator none(*doc_, u"/vehicle", u"id", u"43");
  // A constructor that finds nothing leaves an invalid cursor on the top node, so validity has to
  // be tested before the name or text is used.
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(none.name(), u"xml");
  ROperator missing(*doc_, u"/nothing");
  EXPECT_FALSE(missing.isValid());
  EXPECT_EQ(missing.name(), u"xml");

  // A relative path given to the constructor starts at the top node.
  ROperator relative(*doc_, u"settings/vehicle");
  EXPECT_EQ(relative.getString(u"id", nothrow), u"41");
}

TEST_F(SettingsReadTest, MovesLeaveTheStatesOfTheirTable) {
  ROperator app(*doc_, u"/APP");
  ROperator other = ROperator::atRelativePath(app, u"../ROUTING/other");
  EXPECT_TRUE(other.isValid());
  EXPECT_EQ(other.name(), u"other");
  EXPECT_EQ(other.text(nothrow), u"x");

  // setPath of a missing path: false, not valid, node kept.
  EXPECT_FALSE(other.setPath(u"../missing", nothrow));
  EXPECT_FALSE(other.isValid());
  EXPECT_EQ(other.name(), u"other");

  testing::internal::CaptureStderr();
  try {
    other.setPathOrThrow(u"../missing");
    ADD_FAILURE() << "no exception";
  } catch (const nolt::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: Can't set path.");
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("r_operator.cc"), std::string::npos);
  EXPECT_EQ(other.name(), u"other");

  // selectFrom: a path that selects nothing leaves the empty node.
  ROperator from = app;
  EXPECT_TRUE(from.selectFrom(app, u"zoom"));
  // The path "." reads the node the cursor stands on.
  EXPECT_EQ(from.getInt(u".", 0, nothrow), 5);
  // This failure goes further than the others: the empty node has no tree behind it, so even
  // absolute paths give the default and "/" does not exist.
  EXPECT_FALSE(from.selectFrom(app, u"nothing"));
  EXPECT_FALSE(from.isValid());
  EXPECT_EQ(from.name(), u"");
  EXPECT_EQ(from.getInt(u"/APP/zoom", 7, nothrow), 7);
  EXPECT_EQ(from.getStringOr(u"zoom", u"d", nothrow), u"d");
  EXPECT_FALSE(from.exists(u"/"));
  EXPECT_FALSE(from.next());

  // Getters never move the cursor.
  EXPECT_EQ(app.getInt(u"../ROUTING/func_class", 0, nothrow), 1);
  EXPECT_EQ(app.name(), u"APP");
}

TEST_F(SettingsReadTest, CursorKeepsItsNodeWhenTheDocumentGoes) {
  ROperator vehicle(*doc_, u"/vehicle", u"id", u"42");
  // A cursor may outlive its document: the node and its children must still be readable after the
  // document has been destroyed.
  doc_.reset();
  EXPECT_EQ(vehicle.getString(u"name", nothrow), u"B");
}

}  // namespace
