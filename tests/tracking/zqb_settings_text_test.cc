// The unit settings in the vehicles document: the ten "unit_settings" texts
// written, read back and checked with xmllint and python's ElementTree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/zqb_settings_doc.h"

namespace {

using testsupport::ZqbSettingsDoc;
using Texts = std::vector<std::string>;

// An entry's index is its key's index in ZqbSettingsDoc::kKeys, so index 1 is the geofence text.
// Tests copy the list and replace one entry to say that the other nine keep their defaults.
const Texts kFresh = {"5;10;1",
                      "0;0;2147483647;2147483647;-1;;Geofence alarm",
                      "0;0;500;;Local geofence alarm",
                      "0;0;0;0;0;0",
                      "1;0;1;;;;192.0.2.1;5555",
                      "60;100;30;2;300;0;100;0",
                      "15;2;10;10;100;0",
                      "0;;;;0;90",
                      "0;5;0;50;20;0",
                      "1;0;;60;0"};

TEST(ZqbSettingsTextTest, AFreshObjectWritesTheDefaultsInKeyOrder) {
  ZqbSettingsDoc doc;
  thd_nolt::TrackingHardwareNoltSettings settings;
  ASSERT_TRUE(doc.write(settings));
  doc.save();

  // ElementTree yields the children in document order, so one string comparison covers tags, texts
  // and order together. It gives None as the text of an empty element, which `or ''` turns into an
  // empty string.
  std::string elementTree = testsupport::runPython(
      "import sys, xml.etree.ElementTree as ET\n"
      "unit = ET.parse(sys.stdin.readline().strip()).getroot().find('vehicle/unit_settings')\n"
      "for child in unit: print(child.tag + '=' + (child.text or ''))\n",
      doc.path() + "\n");
  std::string expected;
  for (size_t i = 0; i < kFresh.size(); ++i) expected += ZqbSettingsDoc::kKeys[i] + "=" + kFresh[i] + "\n";
  EXPECT_EQ(elementTree, expected);

  // A second parser counts the direct children. xmllint ends its result with a newline, which is
  // part of the compared output.
  testsupport::CommandResult count = testsupport::runCommand(
      "xmllint --xpath 'count(/vehicles/vehicle/unit_settings/*)' " + testsupport::shellQuote(doc.path()));
  EXPECT_EQ(count.exitCode, 0);
  EXPECT_EQ(count.output, "10\n");
  testsupport::CommandResult geofence = testsupport::runCommand(
      "xmllint --xpath 'string(/vehicles/vehicle/unit_settings/geofence)' " + testsupport::shellQuote(doc.path()));
  EXPECT_EQ(geofence.output, kFresh[1] + "\n");
}

TEST(ZqbSettingsTextTest, ReadingAssignsOnlyKeysWithTheirFullCount) {
  struct Case {
    size_t key;
    std::string text;
    std::string writtenBack;  // the key's text written after reading
  };
  // A text with too few parts assigns nothing: five parts where key 6 wants six, or two where key
  // 0 wants three, leave the defaults. Parts beyond the count are dropped, as with the ninth part
  // of key 4. Parts held as text come back unchanged, so 000123 keeps its zeros.
  const Case cases[] = {
      {7, "1;a;b;c;0;90", "1;a;b;c;0;90"},
      // Sleep writes six parts but assigns four; the last two belong to gprs_packets.
      {6, "20;3;4;5;6;7", "20;3;4;5;100;0"},
      {6, "20;3;4;5;6", kFresh[6]},
      {1, "1;1;-5;7;100;n;t", "1;1;-5;7;100;n;t"},
      // Any flag text but "0" sets it; a number text without digits reads 0.
      {3, "0;;x;2;0;0", "0;1;0;2;0;0"},
      // A ";" inside a text shifts the parts after it.
      {2, "1;0;7;a;b;Alarm", "1;0;7;a;b"},
      {4, "0;1;0;srv;user;pw;10.1.2.3;6000;extra", "0;1;0;srv;user;pw;10.1.2.3;6000"},
      {0, "", kFresh[0]},
      {0, "7;8", kFresh[0]},
      {9, "0;-2;000123;300;1", "0;-2;000123;300;1"},
  };
  for (const Case& c : cases) {
    ZqbSettingsDoc doc;
    doc.setText(c.key, c.text);
    thd_nolt::TrackingHardwareNoltSettings settings;
    ASSERT_TRUE(doc.read(settings));
    // One text is set in the input, so a difference at another index means that reading it touched
    // a foreign setting. Writing goes to a second document, which keeps the input text from
    // passing as output.
    Texts expected = kFresh;
    expected[c.key] = c.writtenBack;
    ZqbSettingsDoc written;
    ASSERT_TRUE(written.write(settings));
    EXPECT_EQ(written.texts(), expected) << c.text;
  }

  ZqbSettingsDoc doc;
  doc.setText(1, "1;1;-5;7;100;n;t");
  thd_nolt::TrackingHardwareNoltSettings settings;
  ASSERT_TRUE(doc.read(settings));
  TmPoint<int> centre{};
  int radius = 0;
  ASSERT_TRUE(settings.geofence(centre, radius));
  // The text puts the second coordinate first: its third part, -5, is the point's second member
  // and its fourth part, 7, the first.
  EXPECT_EQ(centre, (TmPoint<int>{7, -5}));
  EXPECT_EQ(radius, 100);
}

TEST(ZqbSettingsTextTest, GeofenceOperationsSwitchAndMarkTheGeofence) {
  thd_nolt::TrackingHardwareNoltSettings settings;
  TmPoint<int> centre{1, 1};
  int radius = 1;
  // The geofence text of a fresh object starts with 0, so the query answers false, leaves the
  // caller's centre alone and does not mark the settings as changed.
  EXPECT_FALSE(settings.geofence(centre, radius));
  EXPECT_EQ(centre, (TmPoint<int>{1, 1}));
  EXPECT_FALSE(settings.values().changed);

  ASSERT_TRUE(settings.setGeofence({7, -5}, 100));
  EXPECT_TRUE(settings.values().changed);
  ZqbSettingsDoc set;
  ASSERT_TRUE(set.write(settings));
  EXPECT_EQ(set.texts()[1], "1;0;-5;7;100;;Geofence alarm");
  ASSERT_TRUE(settings.geofence(centre, radius));
  EXPECT_EQ(centre, (TmPoint<int>{7, -5}));
  EXPECT_EQ(radius, 100);

  // Lowered by hand, because setGeofence has already raised it and the check below must see
  // clearGeofence raise it again.
  settings.values().changed = false;
  ASSERT_TRUE(settings.clearGeofence());
  EXPECT_TRUE(settings.values().changed);
  ZqbSettingsDoc cleared;
  ASSERT_TRUE(cleared.write(settings));
  // Clearing resets just the first part. Centre and radius stay in the text, yet the query answers
  // false, since it goes by the switch and not by the numbers.
  EXPECT_EQ(cleared.texts()[1], "0;0;-5;7;100;;Geofence alarm");
  EXPECT_FALSE(settings.geofence(centre, radius));
}

TEST(ZqbSettingsTextTest, ADocumentFailureIsLoggedAndAnsweredNo) {
  // A document that holds nothing: the cursor has no node to write into.
  const std::unique_ptr<beacon::Doc> empty = beacon::createDoc(1);
  beacon::RWBOperator node(*empty, u"/vehicle");
  thd_nolt::TrackingHardwareNoltSettings settings;
  // The capture has to exist before write runs, because the exception is caught inside write and
  // shows up only as the false result and the logged text.
  testsupport::CapturedDebugOutput output;
  EXPECT_FALSE(settings.write(node));
  std::string text = platform::utf16ToUtf8(output.text());
  EXPECT_NE(text.find("Exception  caught: "), std::string::npos) << text;
  EXPECT_NE(text.find("TrackingHardwareNoltSettings.cc("), std::string::npos) << text;
}

}  // namespace
