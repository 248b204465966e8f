// The stored password form: the key setting, its fallback, and the transform
// against values worked out by hand with python3's XOR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "tracking/PasswordScramble.h"
#include "tracking/vehicles_fixture.h"

namespace {

using testsupport::wide;

// Every settings() call overwrites the same file and opens it again in the same doc_, so a
// reference from an earlier call shows the latest settings.
class PasswordScrambleTest : public ::testing::Test {
 protected:
  // A settings document whose "TRACKING" element holds `tracking`.
  beacon::Doc& settings(const std::string& tracking) {
    testsupport::writeFile(dir_.file("settings.xml"),
                           "<?xml version=\"1.0\"?>\n<settings><TRACKING>" + tracking + "</TRACKING></settings>\n");
    doc_.open(wide(dir_.file("settings.xml")));
    return doc_;
  }

  testsupport::TempDir dir_;
  beacon::Doc doc_;
};

TEST_F(PasswordScrambleTest, TheKeySettingTransformsThePassword) {
  beacon::Doc& doc = settings("<password_key>17,34,51,68,85,102,119,136,153</password_key>");
  // python3: ",".join(str(ord(c) ^ k[i % 9]) for i, c in enumerate("secret12345"))
  const std::vector<uint8_t> stored = tracking::scrambleSetting(doc, u"secret12345");
  // Each byte is the letter's code XOR the key byte at its position, and the nine key bytes
  // repeat. The first is 115 ^ 17 = 98; the tenth letter, '4', meets the first key byte again: 52
  // ^ 17 = 37.
  EXPECT_EQ(tracking::settingFromBytes(stored), u"98,71,80,54,48,18,70,186,170,37,23");
  EXPECT_EQ(tracking::unscrambleSetting(doc, stored), u"secret12345");
  EXPECT_EQ(tracking::bytesFromSetting(u"155,7,65,92"), (std::vector<uint8_t>{0x9b, 0x07, 0x41, 0x5c}));
  // Larger numbers keep only their low eight bits: 256 is 0x100 and gives 0x00.
  EXPECT_EQ(tracking::bytesFromSetting(u"256,4294967295"), (std::vector<uint8_t>{0x00, 0xff}));
  EXPECT_TRUE(tracking::bytesFromSetting(u"").empty());
  // Through the ANSI code page: "é" is one byte, 0xE9.
  EXPECT_EQ(tracking::scrambleSetting(doc, u"\u00e9"), std::vector<uint8_t>{0xE9 ^ 17});
  EXPECT_EQ(tracking::unscrambleSetting(doc, tracking::scrambleSetting(doc, u"\u00e9x")), u"\u00e9x");
}

TEST_F(PasswordScrambleTest, AMissingOrMalformedKeyFallsBackWithOneWarningWithoutTheValue) {
  // In turn: no key at all, three numbers where nine are needed, a ninth number too large for a
  // byte, and one that is not a number.
  const char* keys[] = {"", "<password_key>1,2,3</password_key>", "<password_key>1,2,3,4,5,6,7,8,256</password_key>",
                        "<password_key>1,2,3,4,5,6,7,8,x</password_key>"};
  for (const char* key : keys) {
    // The capture starts before the document is read, so a warning from reading it would count
    // towards the single one expected below.
    testsupport::LogFileCapture log(dir_);
    beacon::Doc& doc = settings(key);
    const std::vector<uint8_t> stored = tracking::scrambleSetting(doc, u"pw");
    // The expected bytes come from the default key itself, so this test holds if that key changes.
    EXPECT_EQ(stored, (std::vector<uint8_t>{static_cast<uint8_t>('p' ^ tracking::kDefaultPasswordKey[0]),
                                            static_cast<uint8_t>('w' ^ tracking::kDefaultPasswordKey[1])}))
        << key;
    EXPECT_EQ(log.count("WRN"), 1u) << key;
    // The three keys that are present all start with 1,2,3, so finding that text would mean the
    // log shows the setting's value.
    EXPECT_EQ(log.count("1,2,3"), 0u) << key;
    EXPECT_EQ(log.count("256"), 0u) << key;
  }
}

}  // namespace
