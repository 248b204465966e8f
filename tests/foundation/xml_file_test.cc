#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_node.h"
#include "platform/text_codec.h"
#include "support/failing_writes.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::writeFile;

const std::string kFixture = std::string(AMBREL_TEST_DATA_DIR) + "/xml_roundtrip.xml";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

using testsupport::wide;

bool xmllintAccepts(const std::string& path) {
  return runCommand("xmllint --noout " + shellQuote(path) + " 2>&1").exitCode == 0;
}

class XmlFileTest : public ::testing::Test {
 protected:
  // Loads `from` (which must load without failure) and saves it to `to`;
  // answers the saved bytes.
  std::string loadAndSave(const std::string& from, const std::string& to) {
    XmlParseResult loaded = XmlNode::parseFile(wide(from));
    EXPECT_EQ(loaded.failure, XmlLoadFailure::kNone) << from;
    EXPECT_TRUE(loaded.tree.saveToFile(wide(to))) << to;
    return readFile(to);
  }

  testsupport::TempDir dir_;
};

TEST_F(XmlFileTest, NewDocumentSavesTheExactForm) {
  const std::string path = dir_.file("new.xml");
  XmlNode doc = XmlNode::newDocument(u"root", true);
  ASSERT_TRUE(doc.saveToFile(wide(path)));
  const std::string expected = kBom + kDeclaration + "<root/>\n";
  EXPECT_EQ(readFile(path), expected);
  EXPECT_TRUE(xmllintAccepts(path));
  EXPECT_EQ(loadAndSave(path, dir_.file("again.xml")), expected);
}

TEST_F(XmlFileTest, SettingsFormLoadsAndSavesByteIdentical) {
  const std::string bytes = kBom + kDeclaration + "<a>\n <b>1</b>\n <c/>\n</a>\n";
  writeFile(dir_.file("in.xml"), bytes);
  XmlNode top = XmlNode::newDocument(wide(dir_.file("in.xml")), false);
  EXPECT_EQ(top.nameText(), u"xml");
  EXPECT_EQ(top.childCount(), 1);
  EXPECT_EQ(top.childAt(0).nameText(), u"a");
  EXPECT_EQ(top.childAt(0).childAt(0).text(), u"1");
  ASSERT_TRUE(top.saveToFile(wide(dir_.file("out.xml"))));
  EXPECT_EQ(readFile(dir_.file("out.xml")), bytes);
}

// Element names, attributes and texts as /usr/bin/python3's ElementTree reads
// them, with all whitespace removed from the texts.
std::string elementTreeListing(const std::string& path) {
  return testsupport::runPython(R"(
import sys, xml.etree.ElementTree as ET
def squeeze(s):
    return ''.join((s or '').split())
for e in ET.parse(sys.stdin.readline().strip()).getroot().iter():
    print(repr((e.tag, sorted(e.attrib.items()), squeeze(e.text), squeeze(e.tail))))
)",
                                path + "\n");
}

TEST_F(XmlFileTest, FixtureRoundTripIsStableAndWellFormed) {
  const std::string out1 = loadAndSave(kFixture, dir_.file("out1.xml"));
  const std::string out2 = loadAndSave(dir_.file("out1.xml"), dir_.file("out2.xml"));
  EXPECT_EQ(out1, out2);
  EXPECT_TRUE(xmllintAccepts(dir_.file("out1.xml")));
  const std::string listing = elementTreeListing(kFixture);
  EXPECT_NE(listing.find("'l5'"), std::string::npos);
  EXPECT_EQ(elementTreeListing(dir_.file("out1.xml")), listing);
  // The writer's form: comments and the DOCTYPE kept in place, one space of
  // indentation per level, texts on their element's line.
  const std::string head = kBom + kDeclaration + " <!-- before the root -->\n <!DOCTYPE atlas [";
  EXPECT_EQ(out1.substr(0, head.size()), head);
  EXPECT_NE(out1.find("\n <sheet id=\"1\" name=\"Main &amp; side\">\n"
                      "  <title>Glenmoor &amp; Ashby</title>\n"
                      "  <code>AB</code>\n"),
            std::string::npos);
  EXPECT_NE(out1.find("\n  <e></e>\n  <f/>\n </sheet>\n"), std::string::npos);
  EXPECT_NE(out1.find("<notes>\nbefore  <n1/>\nbetween  <n2/>\n </notes>\n"), std::string::npos);
  EXPECT_NE(out1.find("<l5 depth=\"5\">deep</l5>\n"), std::string::npos);
  EXPECT_EQ(out1.find('\r'), std::string::npos);
}

TEST_F(XmlFileTest, EveryEncodingLoadsToTheSameDocument) {
  const std::string reference = loadAndSave(kFixture, dir_.file("reference.xml"));
  // U+00E9 and U+1F600, written as characters and as references, come out
  // as UTF-8.
  EXPECT_NE(reference.find("<town>Montr\xC3\xA9" "al \xC3\xA9</town>"), std::string::npos);
  EXPECT_NE(reference.find("<emoji>\xF0\x9F\x98\x80 \xF0\x9F\x98\x80</emoji>"), std::string::npos);

  testsupport::runPython(R"(
import sys
folder, fixture = sys.stdin.read().split('\n')[:2]
text = open(fixture, encoding='utf-8-sig').read()
for name, data in [('utf16bom', b'\xff\xfe' + text.encode('utf-16-le')),
                   ('utf16', text.encode('utf-16-le')),
                   ('utf8', text.encode('utf-8')),
                   ('utf8bom', b'\xef\xbb\xbf' + text.encode('utf-8'))]:
    open(folder + '/' + name + '.xml', 'wb').write(data)
)",
                         dir_.path() + "\n" + kFixture + "\n");
  for (const char* name : {"utf16bom", "utf16", "utf8", "utf8bom"}) {
    EXPECT_EQ(loadAndSave(dir_.file(std::string(name) + ".xml"), dir_.file("saved.xml")),
              reference)
        << name;
  }
}

// An unpaired surrogate in a UTF-16 file is no character: it reads as the
// U+FFFD that a save writes for it, so the saved file reads the same.
TEST_F(XmlFileTest, UnpairedSurrogatesOfUtf16ReadAsReplacementCharacters) {
  const std::string path = dir_.file("utf16.xml");
  // "<a>" U+D800 "x" U+DC00 U+D83D U+DE00 "</a>", little-endian with its mark.
  writeFile(path, std::string("\xFF\xFE<\0a\0>\0\x00\xD8x\0\x00\xDC\x3D\xD8\x00\xDE<\0/\0a\0>\0", 26));
  const XmlParseResult read = XmlNode::parseFile(wide(path));
  ASSERT_EQ(read.failure, XmlLoadFailure::kNone);
  EXPECT_EQ(read.tree.text(), u"\uFFFDx\uFFFD\U0001F600");
}

TEST_F(XmlFileTest, LoadFailures) {
  writeFile(dir_.file("empty.xml"), "");
  writeFile(dir_.file("bom.xml"), kBom);
  writeFile(dir_.file("truncated.xml"), kBom + kDeclaration + "<a>\n <b>1</b>\n");
  writeFile(dir_.file("broken.xml"), "<a>&bogus;</a>");

  EXPECT_EQ(XmlNode::parseFile(wide(dir_.file("missing.xml"))).failure,
            XmlLoadFailure::kCannotOpen);
  EXPECT_EQ(XmlNode::parseFile(wide(dir_.path())).failure, XmlLoadFailure::kCannotOpen);
  EXPECT_EQ(XmlNode::parseFile(wide(dir_.file("empty.xml"))).failure,
            XmlLoadFailure::kEmptyFile);
  EXPECT_EQ(XmlNode::parseFile(wide(dir_.file("broken.xml"))).failure,
            XmlLoadFailure::kBadEntity);

  // Only the byte-order mark: an empty document (a nameless node, no content).
  XmlParseResult bom = XmlNode::parseFile(wide(dir_.file("bom.xml")));
  EXPECT_EQ(bom.failure, XmlLoadFailure::kNone);
  EXPECT_TRUE(bom.tree.isValid());
  EXPECT_EQ(bom.tree.childCount(), 0);

  // A truncated file keeps its tree for parseFile, but is refused as a document.
  XmlParseResult truncated = XmlNode::parseFile(wide(dir_.file("truncated.xml")));
  EXPECT_EQ(truncated.failure, XmlLoadFailure::kMissingEndTag);
  EXPECT_EQ(truncated.tree.childAt(0).childAt(0).text(), u"1");
  EXPECT_TRUE(XmlNode::newDocument(wide(dir_.file("truncated.xml")), false).isEmpty());
  EXPECT_TRUE(XmlNode::newDocument(wide(dir_.file("missing.xml")), false).isEmpty());
  EXPECT_TRUE(XmlNode::newDocument(wide(dir_.file("empty.xml")), false).isEmpty());
}

using testsupport::FailingWrites;

TEST_F(XmlFileTest, FailedSaveKeepsThePreviousFile) {
  const std::string path = dir_.file("doc.xml");
  const std::string previous = kBom + kDeclaration + "<a>\n <b>1</b>\n</a>\n";
  writeFile(path, previous);
  XmlNode doc = XmlNode::newDocument(wide(path), false);
  doc.childAt(0).childAt(0).setText(u"2");
  {
    FailingWrites failing;
    EXPECT_EQ(doc.writeFile(wide(path)), XmlSaveResult::kWriteFailure);
    EXPECT_FALSE(doc.saveToFile(wide(path)));
  }
  EXPECT_EQ(readFile(path), previous);
  EXPECT_EQ(runCommand("ls -A " + shellQuote(dir_.path())).output, "doc.xml\n");
  EXPECT_EQ(doc.writeFile(wide(dir_.file("no/folder.xml"))), XmlSaveResult::kCannotCreate);
  ASSERT_TRUE(doc.saveToFile(wide(path)));
  EXPECT_NE(readFile(path).find("<b>2</b>"), std::string::npos);
}

// What the reader would refuse is never written: a name that is not an XML
// name (as building a path through "*" makes), or a declaration inside an
// element.
TEST_F(XmlFileTest, ASaveThatWouldNotReadBackKeepsThePreviousFile) {
  const std::string path = dir_.file("doc.xml");
  const std::string previous = kBom + kDeclaration + "<a>\n <b>1</b>\n</a>\n";
  writeFile(path, previous);
  for (const auto& damage : {+[](const XmlNode& root) { root.addChild(u"*"); },
                             +[](const XmlNode& root) { root.childAt(0).addAttribute(u"\"", u"s"); },
                             +[](const XmlNode& root) { root.childAt(0).addChildElement(u"pi", true); }}) {
    XmlNode doc = XmlNode::newDocument(wide(path), false);
    ASSERT_TRUE(doc.isValid());
    damage(doc.childAt(0));
    EXPECT_EQ(doc.writeFile(wide(path)), XmlSaveResult::kUnreadable);
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(runCommand("ls -A " + shellQuote(dir_.path())).output, "doc.xml\n");
  }
}

// A zero character in a value would end the text where it stood: it is
// saved as a reference that reads back as the zero character.
TEST_F(XmlFileTest, AZeroCharacterSavesAndReadsBack) {
  const std::string path = dir_.file("doc.xml");
  const std::u16string value(u"1\0<c/>", 6);
  XmlNode doc = XmlNode::newDocument(u"a", true);
  doc.childAt(0).addChild(u"b").setText(value);
  doc.childAt(0).childAt(0).addAttribute(u"v", value);
  ASSERT_EQ(doc.writeFile(wide(path)), XmlSaveResult::kSaved);
  EXPECT_EQ(readFile(path), kBom + kDeclaration + "<a>\n <b v=\"1&#0;&lt;c/&gt;\">1&#0;&lt;c/&gt;</b>\n</a>\n");
  const XmlNode b = XmlNode::newDocument(wide(path), false).childAt(0).childAt(0);
  EXPECT_EQ(b.text(), value);
  EXPECT_EQ(b.attribute(u"v"), value);
}

TEST_F(XmlFileTest, SavingTheEmptyHandleWritesNothing) {
  const std::string path = dir_.file("keep.xml");
  writeFile(path, "previous");
  EXPECT_EQ(XmlNode().writeFile(wide(path)), XmlSaveResult::kNothingToSave);
  EXPECT_FALSE(XmlNode().saveToFile(wide(path)));
  EXPECT_EQ(readFile(path), "previous");
  EXPECT_FALSE(XmlNode().saveToFile(wide(dir_.file("new.xml"))));
  EXPECT_EQ(runCommand("ls -A " + shellQuote(dir_.path())).output, "keep.xml\n");
}

}  // namespace
