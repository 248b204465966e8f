// Completing a settings document from its defaults: each case is a user's
// document and what it reads as after the keys of one defaults document
// were added, checked by xmllint on the saved file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/missing_keys.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

// Holds 18 elements, the count expected of a complete file below. The virtualKeyBinding key
// appears twice on purpose, as a list under one name.
constexpr char kDefaults[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><settings_version>7101</settings_version>"
    "<APP><zoom>4000</zoom><unitsystem>metric</unitsystem>"
    "<virtualKeyBinding><vkCode>37</vkCode><action>MoveLeft</action></virtualKeyBinding>"
    "<virtualKeyBinding><vkCode>73</vkCode><action>ZoomIn</action></virtualKeyBinding></APP>"
    "<NAV><autozoom>yes</autozoom><mode>fastest</mode></NAV>"
    "<GPS><serial><port>1</port><speed>4800</speed></serial></GPS></settings>\n";

// The content of the root element of a document's text.
std::string rootContent(const std::string& text) {
  // The search includes the closing bracket, so it can't stop at settings_version. Both tags must
  // be present without attributes, as in kDefaults; otherwise the positions are meaningless.
  const size_t begin = text.find("<settings>") + std::string("<settings>").size();
  return text.substr(begin, text.rfind("</settings>") - begin);
}

struct Case {
  const char* name;
  const char* user;  // the root element's content; null: the defaults' own
  // Counts the topmost elements added: a group copied whole is one, whatever it contains. In the
  // first case NAV and GPS make 2. In the second, unitsystem, two key bindings, autozoom and speed
  // make 5.
  int added;
  // xmllint expressions and what they give on the completed document.
  std::vector<std::pair<std::string, std::string>> reads;
};

// Documents live as files in a temporary folder, because xmllint judges the saved file and not the
// tree in memory.
class MissingKeysTest : public testing::Test {
 protected:
  // The caller owns the document. Opening a second text under the same name overwrites the file,
  // which is how the cases take turns with user.xml.
  std::unique_ptr<beacon::Doc> open(const std::string& name, const std::string& text) {
    testsupport::writeFile(dir_.file(name), text);
    std::unique_ptr<beacon::Doc> document = beacon::createDoc(1);
    document->open(platform::utf8ToUtf16(dir_.file(name)));
    return document;
  }
  // Reads user.xml whatever document was opened last, so the completed document must have that
  // name and be saved first. The final line feed that xmllint prints is removed before comparing.
  std::string xpath(const std::string& expression) {
    testsupport::CommandResult r = testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) +
                                                           " " + testsupport::shellQuote(dir_.file("user.xml")));
    EXPECT_EQ(r.exitCode, 0) << expression << ": " << r.output;
    if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    return r.output;
  }

  testsupport::TempDir dir_;
};

TEST_F(MissingKeysTest, AddsWhatTheDocumentLacksAndKeepsWhatItHolds) {
  // Group names match without regard to case, so the user's app receives the keys of APP and keeps
  // its own spelling. A list is treated as a whole: one binding of the user's is enough to keep
  // the two default ones out, so the third case adds settings_version, zoom, unitsystem, NAV and
  // GPS, which makes 5.
  const Case cases[] = {
      {"an older version's file: whole groups missing",
       "<settings_version>7101</settings_version><APP><zoom>900</zoom><unitsystem>imperial</unitsystem>"
       "<virtualKeyBinding><vkCode>37</vkCode><action>MoveLeft</action></virtualKeyBinding>"
       "<virtualKeyBinding><vkCode>73</vkCode><action>ZoomIn</action></virtualKeyBinding></APP>",
       2,
       {{"string(/settings/APP/unitsystem)", "imperial"},
        {"string(/settings/APP/zoom)", "900"},
        {"string(/settings/NAV/mode)", "fastest"},
        {"string(/settings/GPS/serial/speed)", "4800"},
        {"count(/settings/NAV/*)", "2"}}},
      {"keys missing inside groups, names in another case",
       "<settings_version>7101</settings_version><app><zoom>900</zoom></app><NAV><mode>shortest</mode></NAV>"
       "<GPS><serial><port>3</port></serial></GPS>",
       5,
       {{"string(/settings/app/zoom)", "900"},
        {"string(/settings/app/unitsystem)", "metric"},
        {"count(/settings/app/virtualKeyBinding)", "2"},
        {"string(/settings/app/virtualKeyBinding[2]/action)", "ZoomIn"},
        {"string(/settings/NAV/mode)", "shortest"},
        {"string(/settings/NAV/autozoom)", "yes"},
        {"string(/settings/GPS/serial/port)", "3"},
        {"string(/settings/GPS/serial/speed)", "4800"}}},
      {"the user's own list stays as it is",
       "<APP><virtualKeyBinding><vkCode>79</vkCode><action>ZoomOut</action></virtualKeyBinding></APP>",
       5,
       {{"count(/settings/APP/virtualKeyBinding)", "1"},
        {"string(/settings/APP/virtualKeyBinding/action)", "ZoomOut"},
        {"string(/settings/settings_version)", "7101"}}},
      {"a complete file", nullptr, 0, {{"count(//*)", "18"}}},
  };
  // One defaults document serves all the cases, so the keys have to be copied from it. If they
  // were moved out, the first case would take NAV and GPS away from the later ones.
  const std::unique_ptr<beacon::Doc> defaults = open("defaults.xml", kDefaults);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The complete file is cut from the defaults themselves, so it stays complete when a key is
    // added there.
    const std::string user = c.user != nullptr ? c.user : rootContent(kDefaults);
    const std::unique_ptr<beacon::Doc> document =
        open("user.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>" + user + "</settings>\n");
    EXPECT_EQ(beacon::addMissingKeys(*document, *defaults), c.added);
    document->save();
    for (const auto& [expression, expected] : c.reads) EXPECT_EQ(xpath(expression), expected) << expression;
  }
}

// A key copied from the defaults keeps its attributes and the order of its
// texts and elements, as the defaults' file has them.
TEST_F(MissingKeysTest, ACopiedKeyKeepsAttributesAndContentOrder) {
  const std::unique_ptr<beacon::Doc> defaults =
      open("defaults.xml", "<?xml version=\"1.0\"?>\n<settings><a k=\"1\" flag=\"\">x<b z=\"2\"/>c<![CDATA[<d>]]></a></settings>");
  const std::unique_ptr<beacon::Doc> document = open("user.xml", "<?xml version=\"1.0\"?>\n<settings/>");
  // The element with its attributes, texts and child arrives as one key, hence 1.
  EXPECT_EQ(beacon::addMissingKeys(*document, *defaults), 1);
  document->save();
  // The empty flag is checked by count, since string() gives an empty text for an absent attribute
  // too. normalize-space is needed because the saved file has white space between the pieces: the
  // whole content reads "x c <d>", though the defaults have no spaces there. The order of x, b and
  // c is checked through the siblings of b.
  const std::pair<std::string, std::string> reads[] = {
      {"string(/settings/a/@k)", "1"},
      {"count(/settings/a/@flag)", "1"},
      {"string(/settings/a/b/@z)", "2"},
      {"normalize-space(/settings/a/b/preceding-sibling::text())", "x"},
      {"normalize-space(/settings/a/b/following-sibling::text()[1])", "c"},
      {"normalize-space(/settings/a)", "x c <d>"}};
  for (const auto& [expression, expected] : reads) EXPECT_EQ(xpath(expression), expected) << expression;
}

TEST_F(MissingKeysTest, NothingHappensWithoutARootElement) {
  const std::unique_ptr<beacon::Doc> defaults = open("defaults.xml", kDefaults);
  // A document that was not opened has no root element. As the target it stays empty rather than
  // being given a root, and as the source it has nothing to add, so both directions count 0.
  const std::unique_ptr<beacon::Doc> never = beacon::createDoc(1);
  EXPECT_EQ(beacon::addMissingKeys(*never, *defaults), 0);
  EXPECT_TRUE(never->tree().isEmpty());
  const std::unique_ptr<beacon::Doc> document = open("user.xml", "<settings><APP/></settings>");
  EXPECT_EQ(beacon::addMissingKeys(*document, *never), 0);
}

}  // namespace
