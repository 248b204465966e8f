// The ZQB driver over a memory device and the manual clock: what it
// publishes, the connection sequences, the output actions and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/test_support.h"
#include "tracking/TrackingConnection.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/TrackingHardwareNolt.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/ZqbFrame.h"
#include "tracking/ZqbSettingsBlocks.h"
#include "tracking/hex_bytes.h"
#include "tracking/memory_device.h"
#include "tracking/scoped_variable.h"
#include "tracking/vehicles_fixture.h"
#include "tracking/zqb_rig.h"
#include "tracking/zqb_settings_doc.h"
#include "tracking/zqb_settings_python.h"

namespace {

using testsupport::fromHex;
using testsupport::Heard;
using testsupport::hex;
using testsupport::hexOf;
using testsupport::narrow;
using testsupport::ScopedVariable;
using thd::TrackingHardwareAction;
using Rig = testsupport::ZqbRig;

// Builds one frame as the driver writes it and as the device replies: the bytes 2a 62, a length
// that counts the command and the payload, the command, the payload and a check byte. With no
// payload, command 1 becomes 2a 62 01 01 fe. Throughout the tests a framed reply carries the
// command of its request plus 128, so 129 answers 1, 148 answers 20 and 232 answers 104.
std::string frame(uint8_t command, const std::string& payload) { return testsupport::zqbFrame(command, payload); }

// Without registry values the TCP prefix is ff ff ff.
const std::string kPrefix = fromHex("ffffff");
// The address of "12-345-67890-AB12".
const std::string kTruck = fromHex("0c59093241423132");

TEST(ZqbHardwareTest, PublishesTheFamilyItsPropertiesAndActions) {
  thd_nolt::TrackingHardwareNolt zqb;
  EXPECT_EQ(narrow(zqb.hardwareName()), "ZQB");
  EXPECT_FALSE(zqb.canLocateOverSerial());
  EXPECT_TRUE(zqb.canLocateThroughServer());
  EXPECT_TRUE(zqb.canDownloadHistory());
  EXPECT_TRUE(zqb.canEditUnitSettings());
  std::unique_ptr<thd::ATrackingHardwareSettings> settings = zqb.createSettings();
  EXPECT_NE(dynamic_cast<thd_nolt::TrackingHardwareNoltSettings*>(settings.get()), nullptr);

  std::vector<PropertyDefinition> properties = zqb.propertyDefinitions();
  // ASSERT and not EXPECT, because the lines below index both elements and must not run on a
  // shorter vector.
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(narrow(properties[0].id), "__UNIT_ID");
  EXPECT_EQ(narrow(properties[0].name), "Unit serial number");
  EXPECT_EQ(properties[0].valueMask, "00-000-00000-nnnn");
  EXPECT_EQ(narrow(properties[1].id), "__PHONE_NUMBER");
  EXPECT_EQ(narrow(properties[1].name), "Phone number");
  EXPECT_EQ(properties[1].valueMask, "");
  for (const PropertyDefinition& property : properties) {
    EXPECT_EQ(narrow(property.scope), "ZQB");
    EXPECT_EQ(property.kind, 1);
    EXPECT_TRUE(property.defaultValue.empty());
  }

  // One expected action definition. The rows stand in the order in which the driver publishes its
  // actions, since the loop below compares them by index.
  struct Row {
    const char* name;
    const char* title;
    std::array<uint8_t, 3> flags;
    std::array<uint32_t, 3> numbers;
    bool outputs;  // minimum firmware 9.4.0
  };
  const Row rows[] = {
      {"locate", "Locate", {0, 1, 1}, {2, 1, 1}, false},
      {"track", "Track", {0, 1, 1}, {2, 0, 0}, false},
      {"download_history", "Download history", {0, 1, 1}, {1, 1, 1}, false},
      {"download_history_from", "Download history from", {0, 1, 1}, {1, 1, 0}, false},
      {"activate_output", "Activate output", {1, 1, 0}, {0, 0, 0}, true},
      {"deactivate_output", "Deactivate output", {1, 1, 0}, {0, 0, 0}, true},
      {"output_activated_test", "Output activated test", {1, 0, 0}, {0, 0, 0}, true},
      {"cancel_output_activated_test", "Cancel output activated test", {1, 1, 0}, {0, 0, 0}, true},
      {"__SEPARATOR", "", {0, 1, 0}, {0, 0, 0}, false},
      {"unit_settings_fetch", "Unit settings", {0, 1, 0}, {0, 0, 0}, false},
      {"unit_settings_send", "Send unit settings", {1, 0, 0}, {0, 0, 0}, false},
  };
  const auto& definitions = zqb.actionDefinitions();
  ASSERT_EQ(definitions.size(), std::size(rows));
  for (size_t i = 0; i < definitions.size(); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(definitions[i].name, row.name);
    EXPECT_EQ(narrow(definitions[i].title), row.title) << row.name;
    EXPECT_EQ(definitions[i].flags, row.flags) << row.name;
    EXPECT_EQ(definitions[i].numbers, row.numbers) << row.name;
    // A version triple without a value reads as "-1.-1.-1", which is how an action with no
    // firmware limit shows here. The four output actions have a minimum, and no action has a
    // maximum.
    EXPECT_EQ(definitions[i].minimumFirmware.toText(), row.outputs ? "9.4.0" : "-1.-1.-1") << row.name;
    EXPECT_EQ(definitions[i].maximumFirmware.toText(), "-1.-1.-1") << row.name;
  }
}

// The unit id matters over TCP because the frames there carry the unit's address, which is made
// from it. Frames on a serial line carry no address, so the same "bad" id is accepted there.
TEST(ZqbHardwareTest, CheckVehicleRefusesAnUnreadableUnitIdOverTcpOnly) {
  struct Case {
    const char* unitId;
    int deviceType;
    bool accepted;
  };
  const Case cases[] = {
      {"12-345-67890-AB12", device::ADevice::kTypeTcp, true},
      {"bad", device::ADevice::kTypeTcp, false},
      {"1-2-3", device::ADevice::kTypeTcp, false},
      {"bad", device::ADevice::kTypeSerial, true},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so the errors heard belong to this case alone.
    Rig rig(c.unitId);
    EXPECT_EQ(rig.zqb.checkVehicle(rig.action("locate"), *rig.truck, c.deviceType), c.accepted) << c.unitId;
    EXPECT_EQ(rig.heard.errors, c.accepted ? std::vector<std::string>{}
                                           : std::vector<std::string>{"Invalid unit serial number"});
  }
}

// Runs each action against scripted replies and compares the exact bytes written. Refused actions
// must write nothing at all, which the empty `written` of the last rows checks.
TEST(ZqbHardwareTest, OutputActionsAndRefusals) {
  struct Case {
    const char* name;
    const char* unitId;
    std::vector<std::string> replies;
    std::string written;
    bool succeeded;
    int64_t result;  // the action's result afterwards (starts at 7)
    std::vector<std::string> errors;
  };
  // Eleven bytes: the three of the prefix and the eight of the unit. In "12-345-67890-AB12" the 12
  // is 0c, 345 (0x159) keeps its low byte 59, 67890 (0x10932) keeps its low two bytes 09 32, and
  // AB12 follows as ASCII.
  const std::string address = kPrefix + kTruck;
  // The on/off byte is appended as a char, because a "\x00" literal would add nothing to the
  // string. In the activated test, the first payload byte of reply 184 is the result and is read
  // as signed: 0x85 is 133, and 133 - 256 gives -123.
  const Case cases[] = {
      {"activate_output", "12-345-67890-AB12", {"J"}, frame(55, address + '\x01'), true, 7, {}},
      {"deactivate_output", "12-345-67890-AB12", {"J"}, frame(55, address + '\x00'), true, 7, {}},
      {"output_activated_test", "12-345-67890-AB12", {"J" + frame(184, "\x85\x01")}, frame(56, address + '\x00'),
       true, -123, {}},
      // No result byte: a failure that leaves the result alone.
      {"output_activated_test", "12-345-67890-AB12", {"J" + frame(184, "")}, frame(56, address + '\x00'), false, 7,
       {}},
      {"cancel_output_activated_test", "12-345-67890-AB12", {}, "", false, 7, {}},
      {"__SEPARATOR", "12-345-67890-AB12", {}, "", false, 7, {"Unknown action \"__SEPARATOR\""}},
      {"nope", "12-345-67890-AB12", {}, "", false, 7, {"Unknown action \"nope\""}},
      {"activate_output", "bad", {}, "", false, 7, {"Invalid unit serial number"}},
  };
  for (const Case& c : cases) {
    Rig rig(c.unitId);
    MemoryDevice device(device::ADevice::kTypeTcp);
    device.chunks.assign(c.replies.begin(), c.replies.end());
    TrackingHardwareAction action = rig.action(c.name);
    // A start value that no reply in the table produces, so a result that was left alone can be
    // told from one that was set.
    action.result = 7;
    // A second vehicle: every bit follows the first one's code.
    std::vector<bool> bits = rig.zqb.runAction(action, device, {rig.truck, rig.truck});
    EXPECT_EQ(bits, std::vector<bool>(2, c.succeeded)) << c.name;
    // Two vehicles were handed over, yet one frame at most is expected: the output actions talk to
    // the first vehicle and do not repeat the exchange for the second.
    EXPECT_EQ(hexOf(device.written), hexOf(c.written)) << c.name;
    EXPECT_EQ(action.result, c.result) << c.name;
    EXPECT_EQ(rig.heard.errors, c.errors) << c.name;
  }
}

// The server's side of a good TCP connection, reply by reply.
std::vector<std::string> serverReplies(uint32_t noticeId) {
  // A notice starts with its id in four bytes, the highest first. Only the low byte is filled in
  // here, so the id passed in has to fit in one byte.
  std::string notice = fromHex("000000") + static_cast<char>(noticeId);
  // Each letter is followed by a zero byte, which makes UTF-16 with the low byte first. The braces
  // matter: with parentheses, std::string would take the letter as a count and build a run of zero
  // bytes.
  for (char letter : std::string("Hello")) notice += std::string{letter, '\0'};
  notice += 'x';  // an odd last byte is no UTF-16 unit
  // The order is that of the requests in a full connection: server version (1), login (100),
  // registration (101), firmware (104) and notices (102). Login and registration are answered by a
  // bare "J1" and not by a frame.
  return {"J" + frame(129, "ver_2.1.0"), "J1", "J1", "J" + frame(232, "ver_9.4.0"), "J" + frame(230, notice)};
}

// Connects three times with the same driver, so that state kept between connections shows: the id
// of the last notice seen goes into the next request, and a quick connection skips everything but
// registration and firmware.
TEST(ZqbHardwareTest, ConnectsThroughTheServer) {
  Rig rig;
  tracking::TrackingConnection connection{0, "127.0.0.1", 4000, "fleet", {0x9b, 0x07, 0x41, 0x5c}};
  MemoryDevice device(device::ADevice::kTypeTcp);
  // Notice id 7 is what lastNoticeId() must give below, and what the second connection must send
  // back as 00 00 00 07.
  std::vector<std::string> replies = serverReplies(7);
  device.chunks.assign(replies.begin(), replies.end());
  TrackingHardwareAction action = rig.action("locate");
  ASSERT_TRUE(rig.zqb.connect(action, device, rig.truck, false, &connection));
  const std::string address = kPrefix + kTruck;
  // The login carries the password bytes as they are stored.
  EXPECT_EQ(hexOf(device.written),
            hexOf(frame(1, address) + frame(100, kPrefix + "fleet\n" + fromHex("9b07415c")) + frame(101, address) +
                  frame(104, address) + frame(102, kPrefix + fromHex("00000000"))));
  // The "ver_" in front of both version texts is dropped before they are reported.
  EXPECT_EQ(rig.heard.progress, (std::vector<std::string>{"Server version 2.1.0", "ZQB firmware version 9.4.0"}));
  EXPECT_EQ(rig.heard.notices, std::vector<std::string>{"Hello"});
  EXPECT_TRUE(rig.heard.errors.empty());
  EXPECT_EQ(rig.truck->firmware().toText(), "9.4.0");
  EXPECT_EQ(rig.zqb.lastNoticeId(), 7u);

  // The next connection asks for notices after the one seen.
  device.written.clear();
  replies = serverReplies(9);
  device.chunks.assign(replies.begin(), replies.end());
  ASSERT_TRUE(rig.zqb.connect(action, device, rig.truck, false, &connection));
  // Searches for the one frame that differs from the first connection instead of comparing the
  // whole sequence again.
  EXPECT_NE(device.written.find(frame(102, kPrefix + fromHex("00000007"))), std::string::npos);

  // Quick: register and firmware only, nothing reported.
  device.written.clear();
  rig.heard.progress.clear();
  // Only two replies are scripted, for commands 101 and 104. The version differs from the earlier
  // 9.4.0, so the check at the end proves that the quick connection reads the firmware anew and
  // stores it.
  device.chunks.assign({"J1", "J" + frame(232, "ver_9.4.1")});
  ASSERT_TRUE(rig.zqb.connect(action, device, rig.truck, true, &connection));
  std::string quick = frame(101, address) + frame(104, address);
  EXPECT_EQ(device.written, quick);
  EXPECT_TRUE(rig.heard.progress.empty());
  EXPECT_EQ(rig.truck->firmware().toText(), "9.4.1");
}

// Breaks the connection at one step after another: login refused, login unanswered, registration
// refused, a firmware text that holds no version, and a unit id that gives no address. Each must
// leave exactly one error and the vehicle's firmware unset.
TEST(ZqbHardwareTest, ServerConnectionFailures) {
  struct Case {
    const char* unitId;
    std::vector<std::string> replies;
    std::string error;
    bool registers;  // command 101 was sent
  };
  // "J1" accepts a step, while J followed by ce (login) or cf (registration) refuses it. In the
  // second row the script simply ends after the server version, and the missing login reply
  // becomes "Timeout".
  const Case cases[] = {
      {"12-345-67890-AB12", {"J" + frame(129, "ver_2.1.0"), fromHex("4ace")}, "Invalid user name or password", false},
      {"12-345-67890-AB12", {"J" + frame(129, "ver_2.1.0")}, "Timeout", false},
      {"12-345-67890-AB12",
       {"J" + frame(129, "ver_2.1.0"), "J1", fromHex("4acf")},
       "Failed to register the vehicle serial number",
       true},
      {"12-345-67890-AB12",
       {"J" + frame(129, "ver_2.1.0"), "J1", "J1", "J" + frame(232, "ver_x")},
       "Truck - The ZQB unit has not connected with the server yet.",
       true},
      {"bad", {"J1"}, "Invalid unit serial number", false},
  };
  for (const Case& c : cases) {
    Rig rig(c.unitId);
    tracking::TrackingConnection connection{0, "127.0.0.1", 4000, "fleet", {0x9b, 0x07, 0x41, 0x5c}};
    MemoryDevice device(device::ADevice::kTypeTcp);
    device.chunks.assign(c.replies.begin(), c.replies.end());
    EXPECT_FALSE(rig.zqb.connect(rig.action("locate"), device, rig.truck, false, &connection)) << c.error;
    EXPECT_EQ(rig.heard.errors, std::vector<std::string>{c.error});
    // Tells whether the sequence got as far as registration. After a failed login the driver must
    // not go on to send the vehicle's address with command 101.
    EXPECT_EQ(device.written.find(frame(101, kPrefix + kTruck)) != std::string::npos, c.registers) << c.error;
    // Four of the cases do receive the server version, yet it is not reported: progress is heard
    // only when the whole sequence has succeeded.
    EXPECT_TRUE(rig.heard.progress.empty()) << c.error;
    EXPECT_EQ(rig.truck->firmware().toText(), "-1.-1.-1") << c.error;
  }
}

// On a serial line there is no login and no registration, so no connection record is passed.
// Command 1, which asks the server for its version over TCP, is answered here with the firmware of
// the unit itself.
TEST(ZqbHardwareTest, ConnectsOverASerialLineAfterTheGreeting) {
  struct Case {
    std::vector<std::string> replies;
    std::string firmware;
    std::vector<std::string> progress;
    std::vector<std::string> errors;
  };
  // The greeting comes in two chunks, so the driver has to cope with one that is split between
  // reads.
  const Case cases[] = {
      {{"ZQB ", "ver 8.2.0\r\n", "J" + frame(129, "ver_8.2.0")}, "8.2.0", {"ZQB firmware version 8.2.0"}, {}},
      // A silent unit: the greeting is given up, then the version too.
      {{}, "-1.-1.-1", {}, {"Failed to retrieve ZQB firmware version"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    MemoryDevice device(device::ADevice::kTypeSerial);
    device.chunks.assign(c.replies.begin(), c.replies.end());
    EXPECT_EQ(rig.zqb.connect(rig.action("locate"), device, rig.truck, false, nullptr), c.errors.empty());
    // The same single frame in both cases: the version is asked for even when no greeting came,
    // and it is not asked for twice.
    EXPECT_EQ(device.written, fromHex("2a6201" "01fe"));
    EXPECT_EQ(rig.truck->firmware().toText(), c.firmware);
    EXPECT_EQ(rig.heard.progress, c.progress);
    EXPECT_EQ(rig.heard.errors, c.errors);
  }
}

// "command:payload length" of each frame written, in order.
std::vector<std::string> commandsIn(const std::string& written) {
  std::vector<std::string> commands;
  // The bound guarantees that the length byte at offset 2 and the command at offset 3 can be read.
  // A shorter rest at the end is ignored.
  for (size_t at = 0; at + 4 <= written.size();) {
    // The length counts the command as well, so it is at least 1 and the payload is one byte
    // shorter. For 2a 62 01 01 fe the entry is "1:0".
    size_t l = static_cast<uint8_t>(written[at + 2]);
    commands.push_back(std::to_string(static_cast<uint8_t>(written[at + 3])) + ":" + std::to_string(l - 1));
    // The 4 covers what the length leaves out: two start bytes, the length byte and the check
    // byte. The five-byte frame 2a 62 01 01 fe has a length of 1, and 1 + 4 lands on the next
    // frame.
    at += l + 4;
  }
  return commands;
}

// Turns a version text into the triple that setFirmware and the classic encoder take. Pass
// well-formed text, because the outcome of the parse is not reported to the caller.
nolt::VersionTriple version(const char* text) {
  nolt::VersionTriple parsed;
  parsed.parse(text);
  return parsed;
}

// The firmware decides the format of the unit block and whether a separate server block travels as
// well. Command 20 carries the unit block and command 11 the server block; without a block they
// ask for it, and with one they send it. The server block is used for 8.2.0, but not for 7.9.0 nor
// from 9.0.0 on.
TEST(ZqbHardwareTest, UnitSettingsTravelInTheBlocksTheFirmwareReads) {
  // Settings that differ from the defaults, so a decoded block shows.
  thd_nolt::TrackingHardwareNoltSettings changed;
  changed.setGeofence({1000, -2000}, 500);
  struct Case {
    const char* action;
    const char* firmware;
    int deviceType;
    std::vector<std::string> commands;
  };
  const int tcp = device::ADevice::kTypeTcp;
  const int serial = device::ADevice::kTypeSerial;
  // Over TCP, 11 bytes of address come first, so a fetch is "20:11" there and "20:0" on a serial
  // line. The compact send of 35 bytes is 24 more than the fetch, against 239 for the classic one.
  // An unknown firmware (-1.-1.-1) is treated as compact.
  const Case cases[] = {
      {"unit_settings_fetch", "8.2.0", serial, {"20:0", "11:0"}},
      {"unit_settings_fetch", "7.9.0", serial, {"20:0"}},
      {"unit_settings_fetch", "8.2.0", tcp, {"20:11", "11:11"}},
      {"unit_settings_fetch", "9.0.0", tcp, {"20:11"}},
      {"unit_settings_fetch", "-1.-1.-1", serial, {"20:0"}},
      {"unit_settings_send", "9.4.0", tcp, {"20:35"}},
      {"unit_settings_send", "8.2.0", serial, {"20:239", "11:105"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.truck->setHardware(&rig.zqb);
    // Must be set before the action runs, because the driver picks the block format from the
    // vehicle's firmware.
    rig.truck->setFirmware(version(c.firmware));
    const bool overTcp = c.deviceType == tcp;
    // Decided by text, as 8.2.0 and 7.9.0 are the only classic versions in the table. A new row
    // with another classic version has to be named here too, or the scripted block will have the
    // wrong format.
    const bool compact = std::string(c.firmware) != "8.2.0" && std::string(c.firmware) != "7.9.0";
    std::vector<uint8_t> block = compact ? thd_nolt::encodeCompactSettings(changed, overTcp)
                                         : thd_nolt::encodeClassicSettings(changed, overTcp, version(c.firmware));
    std::vector<uint8_t> server = thd_nolt::encodeServerSettings(changed);
    MemoryDevice device(c.deviceType);
    // Both replies are scripted for every row; a row that expects one command has no use for the
    // second.
    device.chunks.assign({"J" + frame(148, std::string(block.begin(), block.end())),
                          "J" + frame(139, std::string(server.begin(), server.end()))});
    TrackingHardwareAction action = rig.action(c.action);
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true}) << c.action << c.firmware;
    EXPECT_EQ(commandsIn(device.written), c.commands) << c.action << " " << c.firmware;
    EXPECT_TRUE(rig.heard.errors.empty());
    auto* settings = dynamic_cast<thd_nolt::TrackingHardwareNoltSettings*>(rig.truck->unitSettings());
    ASSERT_NE(settings, nullptr);
    if (std::string(c.action) == "unit_settings_fetch") {
      // What the vehicle now holds encodes to what the unit sent.
      std::vector<uint8_t> held = compact ? thd_nolt::encodeCompactSettings(*settings, overTcp)
                                          : thd_nolt::encodeClassicSettings(*settings, overTcp, version(c.firmware));
      EXPECT_EQ(hex(held), hex(block)) << c.firmware;
      // Only a fetch that also asked for command 11 has received the server block, so only then
      // can the held settings be expected to match it.
      if (c.commands.size() == 2) {
        EXPECT_EQ(hex(thd_nolt::encodeServerSettings(*settings)), hex(server));
      }
    }
  }
}

// Reply 148 without a payload means that the server holds no settings of this unit. The action
// fails, and command 11, which firmware 8.2.0 would otherwise get next, is not sent.
TEST(ZqbHardwareTest, AnEmptySettingsReplyThroughTheServerFails) {
  Rig rig;
  rig.truck->setHardware(&rig.zqb);
  rig.truck->setFirmware(version("8.2.0"));
  MemoryDevice device(device::ADevice::kTypeTcp);
  device.chunks.assign({"J" + frame(148, "")});
  TrackingHardwareAction action = rig.action("unit_settings_fetch");
  EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{false});
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"The ZQB unit has not send settings to the GPRS server yet."});
  EXPECT_EQ(commandsIn(device.written), std::vector<std::string>{"20:11"});
}

// zqbsettings.py's output lines for `words`, given `input` on its standard
// input.
std::vector<std::string> zqbsettingsLines(const std::string& words, const std::string& input = "") {
  std::vector<std::string> lines;
  std::istringstream output(testsupport::zqbsettings(words, input));
  // The loop reads before it stores, so an empty output gives no lines, and a last line without a
  // line break is still kept.
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  return lines;
}

// The reverse of the splitting above: each line gets its line break back, so decoded output can be
// fed to the next decode as standard input.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The unit's blocks come from the independent writer, and what the vehicle
// holds afterwards reads as the independent reader reads those blocks.
TEST(ZqbHardwareTest, FetchedSettingsReadAsTheIndependentReaderReadsThem) {
  const std::vector<std::string>& texts = testsupport::kZqbGateTexts;
  struct Case {
    const char* firmware;
    int deviceType;
    const char* unitBlock;  // the python words of the unit's block
    bool serverBlock;
  };
  const Case cases[] = {
      {"8.2.0", device::ADevice::kTypeSerial, "classic --serial 8.2.0", true},
      {"9.0.0", device::ADevice::kTypeTcp, "compact --tcp", false},
  };
  // One python run writes every block: the server block, then each unit
  // block.
  std::string requests = "encode server";
  for (const std::string& text : texts) requests += "\t" + text;
  requests += "\n";
  for (const Case& c : cases) {
    requests += std::string("encode ") + c.unitBlock;
    for (const std::string& text : texts) requests += "\t" + text;
    requests += "\n";
  }
  const std::vector<std::string> blocks = zqbsettingsLines("batch", requests);
  // Stops the test here if the python run failed or wrote too little, since blocks[0] and blocks[1
  // + i] are read without further checks.
  ASSERT_EQ(blocks.size(), 1 + std::size(cases));
  const std::string& server = blocks[0];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string& unit = blocks[1 + i];
    // Keeps the word before the first space: "classic --serial 8.2.0" becomes "classic", the
    // format name the decode command takes.
    const std::string kind = std::string(c.unitBlock).substr(0, std::string(c.unitBlock).find(' '));
    std::vector<std::string> expected = zqbsettingsLines("decode " + kind + " " + unit);
    // The server block holds only part of the settings, so its decoding starts from the lines
    // already read from the unit block. This follows the driver, which fetches command 20 first
    // and then 11.
    if (c.serverBlock) expected = zqbsettingsLines("decode server " + server, joinedLines(expected));

    Rig rig;
    rig.truck->setHardware(&rig.zqb);
    rig.truck->setFirmware(version(c.firmware));
    MemoryDevice device(c.deviceType);
    device.chunks.assign({"J" + frame(148, fromHex(unit)), "J" + frame(139, fromHex(server))});
    TrackingHardwareAction action = rig.action("unit_settings_fetch");
    ASSERT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true}) << c.firmware;
    auto* settings = dynamic_cast<thd_nolt::TrackingHardwareNoltSettings*>(rig.truck->unitSettings());
    ASSERT_NE(settings, nullptr);
    // Writes the held settings out as the same kind of text lines that the independent reader
    // prints, so the two lists can be compared directly.
    testsupport::ZqbSettingsDoc held;
    ASSERT_TRUE(held.write(*settings));
    EXPECT_EQ(held.texts(), expected) << c.firmware;
  }
}

// Plays a history of a given length and checks the requests, the progress and the newest position.
// Command 3 asks for the records from a moment on; command 2, with the same moment, follows only
// for a plain download on a serial line.
TEST(ZqbHardwareTest, HistoryDownloads) {
  const std::string record = fromHex("18050600b0f00b0cfac0ffe488c02a3f13007b");  // 2024-05-06 12:34:56
  const std::string fromStart = fromHex("0001010000");                         // 2000-01-01 00:00
  const std::string fromAction = fromHex("1805060a14");                        // 2024-05-06 10:20
  struct Case {
    const char* name;
    int deviceType;
    int records;
    std::vector<std::string> commands;  // hex of each payload after its command
    std::vector<std::string> progress;
  };
  const int serial = device::ADevice::kTypeSerial;
  const int tcp = device::ADevice::kTypeTcp;
  // Progress is heard once per 25 records, so 26 records give a single "25". No record at all
  // gives "No history data", and the action still succeeds.
  const Case cases[] = {
      // Always from the stored point; the named moment asks for the
      // confirmation.
      {"download_history", serial, 26, {"3:" + hexOf(fromStart), "2:" + hexOf(fromStart)}, {"25"}},
      {"download_history_from", serial, 1, {"3:" + hexOf(fromAction)}, {}},
      {"download_history_from", serial, 0, {"3:" + hexOf(fromAction)}, {"No history data"}},
      {"download_history", tcp, 1, {"3:" + hexOf(kPrefix + kTruck + fromStart)}, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    MemoryDevice device(c.deviceType);
    device.chunks.push_back("J");
    for (int i = 0; i < c.records; ++i) device.chunks.push_back(frame(131, record));
    // A frame 131 without a payload ends the list of records. The "J1" after it is there for
    // command 2, which only the first row sends.
    device.chunks.push_back(frame(131, ""));
    device.chunks.push_back("J1");
    TrackingHardwareAction action = rig.action(c.name);
    // Packed as year, month and day, with hour, minute and second below. The request has no
    // seconds: 2024-05-06 10:20:45 is sent as 18 05 06 0a 14, the year counted from 2000.
    action.date = 2024 << 16 | 5 << 8 | 6;
    action.time = 10 << 16 | 20 << 8 | 45;
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true}) << c.name << c.deviceType;
    std::vector<std::string> commands;
    // Walks the frames as commandsIn does, but keeps the payload bytes, because here the moment
    // asked for matters and not just its length.
    for (size_t at = 0; at + 4 <= device.written.size();) {
      size_t l = static_cast<uint8_t>(device.written[at + 2]);
      commands.push_back(std::to_string(static_cast<uint8_t>(device.written[at + 3])) + ":" +
                         hexOf(device.written.substr(at + 4, l - 1)));
      at += l + 4;
    }
    EXPECT_EQ(commands, c.commands) << c.name;
    EXPECT_EQ(rig.heard.progress, c.progress) << c.name;
    EXPECT_EQ(action.date, 2024u << 16 | 5 << 8 | 6) << "the handed action is left alone";
    if (c.records > 0) {
      GpsTrackPoint newest = rig.truck->lastPosition(true);
      // 0x07E8 is 2024, followed by month 05 and day 06: the date of the record, in the same
      // packing as the action's date.
      EXPECT_EQ(newest.fix.date, 0x07E80506u) << c.name;
      EXPECT_EQ(trackPointState(newest.status, 1), 1) << c.name;
    }
  }
}

// Once its script runs out the line goes, aborted with `reason`.
class DrainingDevice : public MemoryDevice {
 public:
  // `reason` is what the device is aborted with at the end of the script. A plain MemoryDevice
  // stays open when its script runs out, so it stands for a silent line and this class for one
  // that is gone.
  DrainingDevice(int type, int reason) : MemoryDevice(type), reason_(reason) {}
  uint32_t read(void* bytes, uint32_t length, uint32_t timeout) override {
    // Checked before each read, so every scripted chunk is delivered first and the abort comes
    // only when the driver wants more.
    if (chunks.empty()) {
      abort(reason_);
      return 0;
    }
    return MemoryDevice::read(bytes, length, timeout);
  }

 private:
  int reason_;
};

// Nineteen bytes: year, month and day (18 05 06), seconds of the day in three bytes (00b0f0 is
// 45296, or 12:34:56), latitude and longitude in four bytes each, then five more, of which offset
// 15 holds the flags. Tests below cut or patch the record at these offsets, so its layout must not
// shift.
const std::string kStatusRecord = fromHex("18050600b0f00b0cfac0ffe488c02a3f13007b");  // status 0x95
// The frame of command 6, without an address, which the driver sends to end a locate or a
// tracking.
const std::string kStop = fromHex("2a620106f9");

// With several vehicles the driver sends command 19 with a count and a list of addresses, and each
// reply 147 names its unit by a two-byte index into that list. Van has no usable id and is left
// out, so index 1 means Bus although Bus is the third vehicle.
TEST(ZqbHardwareTest, LocatesSeveralVehiclesByIndex) {
  Rig rig;
  auto add = [&](const char16_t* name, const char16_t* unitId, int id) {
    auto created = rig.doc.manager->createVehicle(rig.doc.manager.get(), name, &rig.doc.doc(), rig.doc.folder(),
                                                  rig.doc.manager->propertyDefinitions(), id);
    // Taken before the move below, which leaves `created` empty. The manager owns the vehicle from
    // then on, and the pointer is used to the end of the test.
    vehicles::Vehicle* vehicle = created.get();
    rig.doc.manager->appendChild(std::move(created));
    vehicle->setProperty(u"__UNIT_ID", unitId);
    return vehicle;
  };
  vehicles::Vehicle* van = add(u"Van", u"bad", 2);
  vehicles::Vehicle* bus = add(u"Bus", u"7-8-9-BUS1", 3);
  const testsupport::Located& located = rig.listenForPositions();
  MemoryDevice device(device::ADevice::kTypeTcp);
  // The reply for Bus (index 1) comes before that for Truck (index 0), to prove that positions are
  // matched by index and not by order of arrival.
  device.chunks.assign({"J", frame(147, fromHex("0001") + kStatusRecord), frame(147, fromHex("0000") + kStatusRecord), "J1"});
  TrackingHardwareAction action = rig.action("locate");
  // Van counts as succeeded too: its bad id is reported as an error, but does not turn its bit to
  // false.
  EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck, van, bus}), std::vector<bool>(3, true));
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Van - Invalid unit serial number"});
  EXPECT_EQ(rig.heard.progress, std::vector<std::string>{"Locating vehicle..."});
  EXPECT_EQ(hexOf(device.written),
            hexOf(frame(19, kPrefix + fromHex("0002") + kTruck + fromHex("0708000942555331")) + kStop));
  EXPECT_EQ(located.calls, 1);
  // Both positions arrive in one call, in the order of the vehicles and not of the replies.
  EXPECT_EQ(located.changes, (std::vector<std::string>{"Truck:0:0", "Bus:0:0"}));
  EXPECT_EQ(rig.truck->lastPosition(false).fix.date, 0x07E80506u);
  EXPECT_EQ(bus->lastPosition(false).fix.date, 0x07E80506u);
}

// A single vehicle is asked for with command 5, with neither count nor index, and the stop follows
// its first position. On a serial line the action is refused before a byte is written.
TEST(ZqbHardwareTest, LocatesOneVehicleAndRefusesASerialLine) {
  Rig rig;
  MemoryDevice device(device::ADevice::kTypeTcp);
  device.chunks.assign({"J", frame(133, kStatusRecord), "J1"});
  TrackingHardwareAction action = rig.action("locate");
  EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true});
  EXPECT_EQ(hexOf(device.written), hexOf(frame(5, kPrefix + kTruck) + kStop));

  MemoryDevice line(device::ADevice::kTypeSerial);
  EXPECT_EQ(rig.zqb.runAction(action, line, {rig.truck}), std::vector<bool>{false});
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Not available when connected using COM"});
  EXPECT_TRUE(line.written.empty());
}

// A unit answering every round with a position the vehicle cannot take.
TEST(ZqbHardwareTest, RoundsWithoutATakenPositionAskToDisconnect) {
  struct Case {
    const char* label;
    int answer;  // -1 no question callback, 0 no, 1 yes
    int rounds;  // replies before the line goes (reason 2)
    bool succeeded;
    int questions;
    bool stopped;
  };
  // Without a callback the driver acts as if the answer were yes: it stops the unit and fails the
  // action. After a no it goes on until the script ends, and a line that goes with reason 2 counts
  // as success.
  const Case cases[] = {
      {"yes", 1, 12, false, 1, true},
      {"no callback", -1, 12, false, 0, true},
      {"no", 0, 12, true, 1, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    struct Asked {
      int answer;
      std::vector<std::string> texts;
    } asked{c.answer, {}};
    if (c.answer >= 0) {
      // The callback is a plain function with a data pointer, so the lambda captures nothing and
      // gets `asked` through that pointer. `asked` has to live until runAction has returned.
      rig.zqb.setQuestionCallback(
          [](std::u16string_view text, int style, void* data) {
            auto* asked = static_cast<Asked*>(data);
            asked->texts.push_back(narrow(std::u16string(text)) + "|" + std::to_string(style));
            return asked->answer == 1;
          },
          &asked);
    }
    DrainingDevice device(device::ADevice::kTypeTcp, 2);
    device.chunks.push_back("J");
    // A record cut short decodes to a point without date or position.
    for (int i = 0; i < c.rounds; ++i) device.chunks.push_back(frame(133, kStatusRecord.substr(0, 10)));
    device.chunks.push_back("J1");
    TrackingHardwareAction action = rig.action("track");
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{c.succeeded}) << c.label;
    EXPECT_EQ(asked.texts.size(), static_cast<size_t>(c.questions)) << c.label;
    for (const std::string& text : asked.texts) {
      EXPECT_EQ(text,
                "Vehicle Truck:\nPositions from the unit are not valid (GPS is probably out of signal).\n"
                "Disconnect?|1")
          << c.label;
    }
    // True when the stop frame is the last thing written. The size is tested first, because the
    // subtraction would wrap around on a shorter string.
    EXPECT_EQ(device.written.size() > kStop.size() &&
                  device.written.compare(device.written.size() - kStop.size(), kStop.size(), kStop) == 0,
              c.stopped)
        << c.label;
  }
}

// Whole records whose flags drop a part: 0x3E the date, 0x13 the position
// (date and time stay); 0x3F drops nothing.
TEST(ZqbHardwareTest, TheQuestionCountsRoundsSinceTheLastTakenPosition) {
  // LC_ALL overrides LC_TIME, so it has to be unset for the "C" format to hold. The expected text
  // 05/06/24 depends on that format.
  ScopedVariable noAll("LC_ALL", nullptr);
  ScopedVariable timeFormat("LC_TIME", "C");
  const std::string withoutDate =
      "Vehicle Truck:\nPositions from the unit are not valid (GPS is probably out of signal).\nDisconnect?";
  const std::string withTime =
      "Vehicle Truck:\nPositions from the unit are not valid (GPS is probably out of signal).\n"
      "The invalid position time is 05/06/24, 12:34:56 GMT\nDisconnect?";
  struct Case {
    std::string rounds;  // a letter a round: 'e' flags 0x3E, 't' 0x13, 'g' 0x3F
    bool answer;
    std::vector<std::string> questions;
    bool succeeded;
  };
  // The question comes at the fifth round in a row without a taken position, and once per such
  // run: twelve bad rounds ask once, not twice. In "eeeeeeegeeee" the four rounds after the good
  // one are too few, and a fifth brings the second question.
  const Case cases[] = {
      {"eeeeeeeeeeee", false, {withoutDate}, true},
      // A taken position starts the count again.
      {"eeeeeeegeeee", false, {withoutDate}, true},
      {"eeeeeeegeeeee", false, {withoutDate, withoutDate}, true},
      {"eeeegeeeee", false, {withoutDate}, true},
      {"ttttt", true, {withTime}, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    struct Asked {
      bool answer;
      std::vector<std::string> texts;
    } asked{c.answer, {}};
    rig.zqb.setQuestionCallback(
        [](std::u16string_view text, int style, void* data) {
          auto* asked = static_cast<Asked*>(data);
          EXPECT_EQ(style, 1);
          asked->texts.push_back(narrow(std::u16string(text)));
          return asked->answer;
        },
        &asked);
    DrainingDevice device(device::ADevice::kTypeTcp, 2);
    device.chunks.push_back("J");
    for (char round : c.rounds) {
      std::string record = kStatusRecord;
      // Offset 15 is the flags byte. Only the flags change, so the record keeps its full length
      // and its date, time and position bytes.
      record[15] = round == 'e' ? '\x3e' : round == 't' ? '\x13' : '\x3f';
      device.chunks.push_back(frame(133, record));
    }
    device.chunks.push_back("J1");
    TrackingHardwareAction action = rig.action("track");
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{c.succeeded}) << c.rounds;
    EXPECT_EQ(asked.texts, c.questions) << c.rounds;
    // The stop frame goes out only after a yes. After a no the driver keeps reading until the line
    // is gone.
    EXPECT_EQ(device.written.find(kStop) != std::string::npos, c.answer) << c.rounds;
  }
}

// Reason 2 lets the tracking count as succeeded, while 1 and 0 make it fail. Three bad rounds stay
// below the five that raise the question, so the abort alone decides the outcome.
TEST(ZqbHardwareTest, ALineThatGoesIsJudgedByItsAbortReason) {
  struct Case {
    int reason;
    bool succeeded;
  };
  for (const Case& c : {Case{2, true}, Case{1, false}, Case{0, false}}) {
    Rig rig;
    DrainingDevice device(device::ADevice::kTypeTcp, c.reason);
    device.chunks.push_back("J");
    for (int i = 0; i < 3; ++i) device.chunks.push_back(frame(133, kStatusRecord.substr(0, 10)));
    TrackingHardwareAction action = rig.action("track");
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{c.succeeded}) << c.reason;
    // No stop frame in any case, because the line is already gone when the tracking ends.
    EXPECT_EQ(hexOf(device.written), hexOf(frame(5, kPrefix + kTruck))) << c.reason;
  }
}

// A line that goes silent without closing (a mobile link that died): the
// locate gives up after the wait for its acknowledgement or for its reply,
// with "Timeout", instead of waiting again for ever.
TEST(ZqbHardwareTest, ASilentLineEndsTheLocateWithATimeout) {
  // The first script is silent from the start and the second acknowledges the request but never
  // sends a position, so each of the two waits is tested on its own.
  for (const std::vector<std::string>& chunks : {std::vector<std::string>{}, std::vector<std::string>{"J"}}) {
    Rig rig;
    MemoryDevice device(device::ADevice::kTypeTcp);
    device.chunks.assign(chunks.begin(), chunks.end());
    TrackingHardwareAction action = rig.action("locate");
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{false}) << chunks.size();
    EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Timeout"}) << chunks.size();
    // Shows that the wait itself ended the action: the line was never closed or aborted.
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(hexOf(device.written), hexOf(frame(5, kPrefix + kTruck))) << chunks.size();
  }
}

// A reply 133 without a payload means that there is no position of the unit. With no other unit to
// wait for, the driver sends the stop and ends the tracking, and the action still counts as
// succeeded.
TEST(ZqbHardwareTest, TrackingEndsWhenNoUnitHasAPosition) {
  Rig rig;
  MemoryDevice device(device::ADevice::kTypeTcp);
  device.chunks.assign({"J", frame(133, ""), "J1"});
  TrackingHardwareAction action = rig.action("track");
  EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true});
  EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Truck - No data from the unit yet"});
  EXPECT_EQ(rig.heard.progress, std::vector<std::string>{"Tracking vehicle..."});
  EXPECT_EQ(hexOf(device.written), hexOf(frame(5, kPrefix + kTruck) + kStop));
}

// A position no place or moment could have is refused with one warning and
// counts as none: latitude 555 degrees, month 13, hour 4660.
TEST(ZqbHardwareTest, PositionsOutOfRangeAreRefused) {
  const std::string& good = kStatusRecord;
  // Each variant replaces one field of the good record and keeps its length: the latitude at
  // offsets 6 to 9, the month at offset 1, and the time at offsets 3 to 5, where fffa40 is
  // 16775744 seconds against 86400 in a day.
  for (const std::string& record : {good.substr(0, 6) + fromHex("77171b80") + good.substr(10),
                                    good.substr(0, 1) + fromHex("0d") + good.substr(2),
                                    good.substr(0, 3) + fromHex("fffa40") + good.substr(6)}) {
    // Declared in this order because destruction runs backwards: the rig goes first, then the log
    // capture, and the directory last.
    testsupport::TempDir dir;
    testsupport::LogFileCapture log(dir);
    Rig rig;
    const testsupport::Located& located = rig.listenForPositions();
    MemoryDevice device(device::ADevice::kTypeTcp);
    device.chunks.assign({"J", frame(133, record), "J1"});
    TrackingHardwareAction action = rig.action("locate");
    // The refused position does not fail the action. It is handled like a unit without data:
    // listeners are not called and the "No data" error is heard.
    EXPECT_EQ(rig.zqb.runAction(action, device, {rig.truck}), std::vector<bool>{true});
    EXPECT_EQ(located.calls, 0) << hexOf(record);
    EXPECT_EQ(rig.heard.errors, std::vector<std::string>{"Truck - No data from the unit yet"});
    EXPECT_EQ(log.count("WRN "), 1u) << log.text();
    EXPECT_EQ(log.count("position of Truck refused, out of range"), 1u) << log.text();
  }
}

}  // namespace
