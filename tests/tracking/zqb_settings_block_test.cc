// The unit settings blocks against zqbsettings.py, an independent writer and
// reader of the three block layouts, over the same ten document texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/version_triple.h"
#include "support/test_support.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/ZqbSettingsBlocks.h"
#include "tracking/hex_bytes.h"
#include "tracking/zqb_settings_doc.h"
#include "tracking/zqb_settings_python.h"

namespace {

using testsupport::Bytes;
using testsupport::hex;
using testsupport::unhex;
using testsupport::zqbsettings;
using testsupport::ZqbSettingsDoc;
using Texts = std::vector<std::string>;

// Ten texts with no value at its default; empty texts keep the defaults.
const Texts kDefaults(10);
const Texts& kGate = testsupport::kZqbGateTexts;

// One python run over many encode requests (words, texts): the hex of each.
std::vector<std::string> encodedByPython(const std::vector<std::pair<std::string, Texts>>& requests) {
  // One request per line, with a tab before each text, so an empty text still keeps its place. A
  // tab or newline inside a text would break the format.
  std::string input;
  for (const auto& [words, texts] : requests) {
    input += "encode " + words;
    for (const std::string& t : texts) input += "\t" + t;
    input += "\n";
  }
  std::istringstream output(zqbsettings("batch", input));
  std::vector<std::string> result;
  for (std::string line; std::getline(output, line);) result.push_back(line);
  // A wrong count fails the test here, and the resize pads with empty strings so that callers can
  // index one result per request without running past the end.
  EXPECT_EQ(result.size(), requests.size());
  result.resize(requests.size());
  return result;
}

// The texts go through a real document and TrackingHardwareNoltSettings::read, so the encoders get
// values parsed from text. Position i is the key kKeys[i], which limits `texts` to ten entries.
thd_nolt::TrackingHardwareNoltSettings settingsOf(const Texts& texts) {
  ZqbSettingsDoc doc;
  for (size_t i = 0; i < texts.size(); ++i) {
    // An empty text is not written at all; the key stays absent and the setting keeps its default.
    if (!texts[i].empty()) doc.setText(i, texts[i]);
  }
  thd_nolt::TrackingHardwareNoltSettings settings;
  EXPECT_TRUE(doc.read(settings));
  return settings;
}

TEST(ZqbSettingsBlockTest, BlocksEqualTheIndependentWriter) {
  using thd_nolt::TrackingHardwareNoltSettings;
  // `words` tells the tool which block to write and must describe the same road and version as the
  // arguments inside `encode`. The lambdas capture nothing, which lets them convert to a plain
  // function pointer.
  struct Case {
    std::string words;
    size_t size;
    Bytes (*encode)(const TrackingHardwareNoltSettings&);
  };
  // Over TCP the classic block has its full 239 bytes even for 3.5.8. On a serial line the version
  // decides how far it reaches: 216 bytes at 3.5.8, then 3 more at 3.5.9, 1 at 3.5.10, 10 at
  // 3.5.12 and 9 at 3.5.15. The compact block goes the other way, 85 bytes on a serial line and 24
  // over TCP.
  const Case cases[] = {
      {"classic --tcp", 239, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, true, nolt::VersionTriple(3, 5, 8));
       }},
      {"classic --serial 3.5.8", 216, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(3, 5, 8));
       }},
      {"classic --serial 3.5.9", 219, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(3, 5, 9));
       }},
      {"classic --serial 3.5.10", 220, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(3, 5, 10));
       }},
      {"classic --serial 3.5.12", 230, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(3, 5, 12));
       }},
      {"classic --serial 3.5.15", 239, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(3, 5, 15));
       }},
      // The unknown version (-1, -1, -1) is newer than every known one.
      {"classic --serial -1.-1.-1", 239, [](const TrackingHardwareNoltSettings& s) {
         return thd_nolt::encodeClassicSettings(s, false, nolt::VersionTriple(-1, -1, -1));
       }},
      {"compact --serial 9.0.0", 85,
       [](const TrackingHardwareNoltSettings& s) { return thd_nolt::encodeCompactSettings(s, false); }},
      {"compact --tcp", 24,
       [](const TrackingHardwareNoltSettings& s) { return thd_nolt::encodeCompactSettings(s, true); }},
      {"server", 105, [](const TrackingHardwareNoltSettings& s) { return thd_nolt::encodeServerSettings(s); }},
  };
  // `requests` and `ours` grow in step, so index i means the same block in both, and one python
  // run serves all twenty.
  std::vector<std::pair<std::string, Texts>> requests;
  std::vector<std::string> ours;
  for (const Texts& texts : {kDefaults, kGate}) {
    TrackingHardwareNoltSettings settings = settingsOf(texts);
    for (const Case& c : cases) {
      Bytes block = c.encode(settings);
      EXPECT_EQ(block.size(), c.size) << c.words;
      requests.emplace_back(c.words, texts);
      ours.push_back(hex(block));
    }
  }
  std::vector<std::string> python = encodedByPython(requests);
  for (size_t i = 0; i < ours.size(); ++i) {
    // The geofence text is printed to tell the two sets apart; it is empty for the defaults.
    EXPECT_EQ(ours[i], python[i]) << requests[i].first << " " << requests[i].second[1];
  }
}

// Equality with the python writer doesn't show where a setting lies, so this test pins chosen
// offsets by hand.
TEST(ZqbSettingsBlockTest, PlacesOfTheGateSettings) {
  thd_nolt::TrackingHardwareNoltSettings settings = settingsOf(kGate);
  Bytes classic = thd_nolt::encodeClassicSettings(settings, true, {});
  // Offsets count from zero and both ends are included: 5 to 7 gives three bytes, six hex digits.
  auto bytes = [](const Bytes& b, size_t from, size_t to) { return hex(Bytes(b.begin() + from, b.begin() + to + 1)); };
  EXPECT_EQ(bytes(classic, 5, 7), "000203");
  EXPECT_EQ(bytes(classic, 8, 11), "0b0cfac0");
  EXPECT_EQ(bytes(classic, 208, 211), "00000384");
  EXPECT_EQ(bytes(classic, 212, 215), "0204035d");
  // The local geofence value goes to both of its places.
  EXPECT_EQ(bytes(classic, 29, 32), "000002ee");
  EXPECT_EQ(bytes(classic, 161, 164), "000002ee");

  Bytes compact = thd_nolt::encodeCompactSettings(settings, false);
  EXPECT_EQ(bytes(compact, 4, 6), "07f03c");
  EXPECT_EQ(bytes(compact, 9, 9), "fe");
  EXPECT_EQ(bytes(compact, 11, 17), "00000012d68759");

  Bytes server = thd_nolt::encodeServerSettings(settings);
  EXPECT_EQ(bytes(server, 80, 85), "0a141e281770");

  // The GPRS flags at their defaults: part 3 set, part 2 clear.
  Texts defaultServer = kGate;
  // Text 4 is `gprs_server`; once cleared, settingsOf skips it and the defaults apply. Compared
  // with the 07 at this offset above, 0b has 0x04 cleared and 0x08 set.
  defaultServer[4].clear();
  EXPECT_EQ(bytes(thd_nolt::encodeCompactSettings(settingsOf(defaultServer), true), 4, 4), "0b");
}

// Every block python writes, whole and cut at every length, read into
// default settings: exactly the fields the cut block holds change.
TEST(ZqbSettingsBlockTest, DecodingCutBlocksSetsTheFieldsTheyHold) {
  using Decode = bool (*)(thd_nolt::TrackingHardwareNoltSettings&, const uint8_t*, size_t);
  // `block` is the layout's name for the tool's decode request, `encodeWords` the request that
  // produces a block to cut.
  struct Case {
    std::string block;
    std::string encodeWords;
    Decode decode;
  };
  // The classic and compact blocks are taken in their longest forms, 239 and 85 bytes, so that the
  // cuts pass through every field those layouts can hold.
  const Case cases[] = {
      {"classic", "classic --tcp", thd_nolt::decodeClassicSettings},
      {"compact", "compact --serial 9.0.0", thd_nolt::decodeCompactSettings},
      {"server", "server", thd_nolt::decodeServerSettings},
  };
  // Python runs twice: first to write the three blocks, then to decode them at every cut. The
  // second run needs the first one's hex as its input.
  std::vector<std::pair<std::string, Texts>> encodes;
  for (const Case& c : cases) encodes.emplace_back(c.encodeWords, kGate);
  std::vector<std::string> blocks = encodedByPython(encodes);
  std::string decodes;
  for (size_t i = 0; i < std::size(cases); ++i) decodes += "decode " + cases[i].block + " " + blocks[i] + " --cuts\n";
  // With `--cuts` the tool answers one line per length from 0 to the full size, 240 + 86 + 106 in
  // total, in the order the loops below read them.
  std::istringstream expected(zqbsettings("batch", decodes));

  // One document is reused for every length, so each write has to replace all ten texts; one left
  // over from the length before would appear in the comparison.
  ZqbSettingsDoc doc;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Bytes block = unhex(blocks[i]);
    for (size_t length = 0; length <= block.size(); ++length) {
      // Fresh settings for each length: whatever the cut block doesn't reach must still be at its
      // default. A short block, even an empty one, is no error, and the decoder returns true.
      thd_nolt::TrackingHardwareNoltSettings settings;
      ASSERT_TRUE(cases[i].decode(settings, block.data(), length));
      ASSERT_TRUE(doc.write(settings));
      std::string ours;
      // Joined with tabs in kKeys order to match the tool's line.
      for (const std::string& text : doc.texts()) ours += (ours.empty() ? "" : "\t") + text;
      std::string line;
      std::getline(expected, line);
      ASSERT_EQ(ours, line) << cases[i].block << " cut at " << length;
    }
  }
}

TEST(ZqbSettingsBlockTest, NumberAndAddressTextsTravelAsTheirNumbers) {
  // The `Back` fields hold what a round trip through the block returns, which can differ from the
  // text put in.
  struct Case {
    std::string number;    // zqb9 part 3
    std::string address;   // gprs_server part 7
    std::string numberBack;
    std::string addressBack;
  };
  // A number comes back with at least nine digits, so 0042 gains zeros in front and an empty text
  // becomes nine of them. Missing address parts become 0, as does a host name as a whole. Each
  // part keeps its low byte: 300 - 256 = 44, and -1 gives 255.
  const Case cases[] = {
      {"123456789", "192.0.2.1", "123456789", "192.0.2.1"},
      {"12345678901234", "10.1", "12345678901234", "10.1.0.0"},
      {"0042", "tracking.example", "000000042", "0.0.0.0"},
      {"", "300.-1.2.3", "000000000", "44.255.2.3"},
  };
  std::vector<std::pair<std::string, Texts>> requests;
  std::vector<std::string> ours;
  for (const Case& c : cases) {
    thd_nolt::TrackingHardwareNoltSettings out;
    out.values().zqb9Number = c.number;
    out.values().serverAddress = c.address;
    Bytes compact = thd_nolt::encodeCompactSettings(out, true);
    Bytes server = thd_nolt::encodeServerSettings(out);
    // Both decoders fill the same settings, the number coming from the compact block and the
    // address from the server block, so neither may disturb the other's field.
    thd_nolt::TrackingHardwareNoltSettings in;
    thd_nolt::decodeCompactSettings(in, compact.data(), compact.size());
    thd_nolt::decodeServerSettings(in, server.data(), server.size());
    EXPECT_EQ(in.values().zqb9Number, c.numberBack);
    EXPECT_EQ(in.values().serverAddress, c.addressBack);
    // The same two values as document texts for python. The remaining parts have to agree with the
    // defaults `out` was left with, because whole blocks are compared.
    Texts texts(10);
    texts[4] = "1;0;1;;;;" + c.address + ";5555";
    texts[9] = "1;0;" + c.number + ";60;0";
    requests.emplace_back("compact --tcp", texts);
    ours.push_back(hex(compact));
    requests.emplace_back("server", texts);
    ours.push_back(hex(server));
  }
  std::vector<std::string> python = encodedByPython(requests);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], python[i]) << requests[i].second[4];
}

// A packed duration keeps a count of up to 63 in its upper six bits and a unit of 1, 6, 36 or 216
// in its lower two.
TEST(ZqbSettingsBlockTest, PackedDurations) {
  // 60 fits unit 1 (60 * 4 = 0xF0). 64 doesn't, so it becomes 10 units of 6, 10 * 4 + 1 = 0x29,
  // and the remainder is dropped. 378 and 2268 are 63 units of 6 and of 36; 2269 moves on to 10
  // units of 216. Larger values stop at 0xFF and negative ones at 0.
  const std::pair<int32_t, uint8_t> cases[] = {{60, 0xF0},  {64, 0x29},    {378, 0xFD}, {2268, 0xFE},
                                               {2269, 0x2B}, {20000, 0xFF}, {-3, 0x00}, {0, 0x00}};
  for (auto [value, packed] : cases) EXPECT_EQ(thd_nolt::packDuration(value), packed) << value;
  // Unpacking returns the rounded value: 64 comes back as 60, and 20000 as the largest duration,
  // 63 * 216 = 13608.
  EXPECT_EQ(thd_nolt::unpackDuration(0x29), 60);
  EXPECT_EQ(thd_nolt::unpackDuration(0xFF), 13608);
}

}  // namespace
