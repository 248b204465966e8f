/*
 * Runs the actions of a ZQB unit, reached through a server over TCP or over a direct line, by
 * sending commands and reading their replies. connect comes first: it asks for the firmware
 * version and stores it in the vehicle, and the settings routines later choose their block layouts
 * by it. runAction then picks a routine by the action's name; code 0 is a normal end, 1 a time-out
 * and other numbers a failure, and the code becomes one bit per vehicle. Locating serves the whole
 * list of vehicles, the other routines its first entry. lock_ guards the program version and the
 * last notice id, while a vehicle's own lock is held to store its firmware and to read or change
 * its settings.
 */
#include "tracking/TrackingHardwareNolt.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/packed_date_time.h"
#include "foundation/synchronization/thread.h"
#include "foundation/text_conversion.h"
#include "gps/linux_win32/Device.h"
#include "tracking/TrackingConnection.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/Vehicle.h"
#include "tracking/ZqbExchange.h"
#include "tracking/ZqbPayload.h"
#include "tracking/ZqbSettingsBlocks.h"

namespace thd_nolt {
namespace {

using thd::TrackingHardwareAction;
using thd::TrackingHardwareActionDefinition;

constexpr char16_t kUnitIdProperty[] = u"__UNIT_ID";
constexpr char16_t kInvalidUnitId[] = u"Invalid unit serial number";
constexpr char16_t kTimeout[] = u"Timeout";
constexpr char16_t kUnreadable[] = u"Unreadable reply";

// Commands (their replies carry the command's reply code).
constexpr uint8_t kVersionCommand = 1;
constexpr uint8_t kLoginCommand = 100;
constexpr uint8_t kRegisterCommand = 101;
constexpr uint8_t kNoticesCommand = 102;
constexpr uint8_t kFirmwareCommand = 104;
constexpr uint8_t kOutputCommand = 55;
constexpr uint8_t kOutputTestCommand = 56;
constexpr uint8_t kLocateCommand = 5;
constexpr uint8_t kLocateManyCommand = 19;
constexpr uint8_t kHistoryCommand = 3;
constexpr uint8_t kConfirmHistoryCommand = 2;
constexpr uint8_t kUnitSettingsCommand = 20;
constexpr uint8_t kServerSettingsCommand = 11;

// Reply capacities.
constexpr size_t kVersionCapacity = 1024;
constexpr size_t kNoticesCapacity = 10000;
constexpr size_t kOutputTestCapacity = 256;
constexpr size_t kSettingsCapacity = 1024;
constexpr size_t kHistoryCapacity = 1024;

constexpr size_t kPositionCapacity = 1024;
// Locating: the pause after a reply that could not be taken, between rounds,
// and the rounds in a row without a taken position before the question.
constexpr uint32_t kLocateRetryMs = 100;
constexpr uint32_t kLocateRoundMs = 1000;
constexpr uint32_t kRoundsBeforeQuestion = 5;

// Progress every so many history records, then a pause for the unit.
constexpr int kHistoryProgressStep = 25;
constexpr uint32_t kHistoryPauseMs = 250;

// The unit's greeting over a serial line: tries, their spacing, and the
// pause before the unit listens.
constexpr int kGreetingTries = 20;
// With 20 tries this waits about 10 seconds for a greeting; the pause after it brings the longest
// wait to about 11.
constexpr uint32_t kGreetingStepMs = 500;
constexpr uint32_t kAfterGreetingMs = 1000;

// Room for a prefix, an address and a few argument bytes.
constexpr size_t kSmallPayload = 32;

bool isKnown(const nolt::VersionTriple& version) {
  // One part of -1 is enough to make the whole version unknown; a part of 0, as in 9.0.0, is a
  // known value.
  return version.majorPart() != -1 && version.minorPart() != -1 && version.buildPart() != -1;
}

// " %d.%d.%d" after `label`.
std::u16string versionLine(std::u16string_view label, const nolt::VersionTriple& version) {
  return std::u16string(label) + u" " + nolt::toWide(version.toText());
}

// The version in the reply to `command`; unknown when the exchange fails.
nolt::VersionTriple askVersion(device::ADevice& device, uint8_t command, const uint8_t* payload, size_t length) {
  if (sendCommand(device, command, payload, length, AckMode::kAnyJ, kAckSeconds) != 0) {
    return TrackingHardwareActionDefinition::noVersion();
  }
  std::vector<uint8_t> buffer(kVersionCapacity);
  // Goes in as the buffer's capacity and comes back as the reply's length, so it must be set anew
  // before each receiveReply.
  size_t received = buffer.size();
  if (receiveReply(device, command, buffer.data(), received, kReplySeconds) != 0) {
    return TrackingHardwareActionDefinition::noVersion();
  }
  return parseVersionText(buffer.data(), received);
}

// True once the buffer holds "ver" followed, later, by a carriage return.
bool holdsGreeting(const unsigned char* bytes, uint32_t count) {
  const unsigned char* end = bytes + count;
  static constexpr unsigned char kVer[] = {'v', 'e', 'r'};
  // The carriage return is looked for after the three letters: "ver 9.4\r" is a greeting, "\rver
  // 9.4" is not yet one.
  const unsigned char* found = std::search(bytes, end, kVer, kVer + 3);
  return found != end && std::find(found + 3, end, '\r') != end;
}

// Waits for the unit's greeting (giving up quietly after the last try),
// lets it settle, then drops what it sent.
void awaitGreeting(device::ADevice& device) {
  for (int attempt = 0; attempt < kGreetingTries; ++attempt) {
    {
      // Held just for the look at the buffer: the block ends before the sleep, and the break
      // leaves it too, so neither pause keeps the buffer locked.
      device::DeviceBufferLocker hold(device);
      device.fillBufferNow();
      uint32_t count = device.bufferedBytes();
      if (count > 2 && holdsGreeting(device.bufferData(), count)) break;
    }
    synchronization::sleep(kGreetingStepMs);
  }
  synchronization::sleep(kAfterGreetingMs);
  device::DeviceBufferLocker hold(device);
  // Counted and dropped under one hold, so the count still fits the buffer when the bytes are
  // consumed.
  device.consume(device.bufferedBytes(), 0);
}

// Versions compare as unsigned numbers, so an unknown one (-1) is newer
// than any.
bool atLeast(const nolt::VersionTriple& version, uint32_t major, uint32_t minor, uint32_t build) {
  // Arrays compare part by part from the left: 9.4.0 against 9.0.0 is equal in the first part and
  // decided by 4 > 0. A part of -1 turns into 4294967295 here.
  auto parts = [](uint32_t a, uint32_t b, uint32_t c) { return std::array<uint32_t, 3>{a, b, c}; };
  return parts(version.majorPart(), version.minorPart(), version.buildPart()) >= parts(major, minor, build);
}

// Units from firmware 9.0.0 on keep their settings in the compact block and
// have no server block; serial units before 8.0.0 give theirs only
// through the server.
bool usesCompactBlock(const nolt::VersionTriple& firmware) { return atLeast(firmware, 9, 0, 0); }
// Firmware 7.5.0 has the server block over TCP but not over a serial line, 8.1.0 has it on both,
// and 9.0.0 on neither.
bool hasServerBlock(const nolt::VersionTriple& firmware, bool overTcp) {
  return !usesCompactBlock(firmware) && (overTcp || atLeast(firmware, 8, 0, 0));
}

// A moment the history request can carry: a set date of a year the payload
// byte (year - 2000) holds, and a set time.
bool isStartMoment(uint32_t date, uint32_t time) {
  // A date of 0 means no moment, but a time of 0 is midnight and passes.
  if (date == 0 || date == GpsFixRecord::kNoDate || time == GpsFixRecord::kNoTime) return false;
  uint32_t year = date >> 16;
  return year >= 2000 && year <= 2255;
}

// The code of a routine whose device closed under it: a stop on request
// (reason 2) is a normal end, reason 1 a time-out.
int closedDeviceCode(device::ADevice& device) {
  switch (device.abortCode()) {
    case 2:
      return 0;
    case 1:
      return 1;
    default:
      return 2;
  }
}

// The code of a reply wait that failed: the device's abort reason tells a
// time-out from a failure.
int failedWaitCode(device::ADevice& device) { return device.abortCode() == 1 ? 1 : 2; }

// The whole run shares one code, so the vehicles all get the same bit: code 0 for three vehicles
// gives three times true, code 1 or 2 three times false.
std::vector<bool> bitsFor(int code, size_t count) { return std::vector<bool>(count, code == 0); }

}  // namespace

// runAction compares these names letter by letter. A new name published here needs a branch there
// too, otherwise running it ends in the unknown action error.
TrackingHardwareNolt::TrackingHardwareNolt() : programVersion_(installedProgramVersion()) {
  // Given as the lowest firmware of the four output actions; their upper bound stays at
  // noVersion().
  const nolt::VersionTriple outputs(9, 4, 0);
  publishAction(TrackingHardwareActionDefinition("locate", u"Locate", {0, 1, 1}, {2, 1, 1}));
  publishAction(TrackingHardwareActionDefinition("track", u"Track", {0, 1, 1}, {2, 0, 0}));
  publishAction(TrackingHardwareActionDefinition("download_history", u"Download history", {0, 1, 1}, {1, 1, 1}));
  publishAction(
      TrackingHardwareActionDefinition("download_history_from", u"Download history from", {0, 1, 1}, {1, 1, 0}));
  publishAction(TrackingHardwareActionDefinition("activate_output", u"Activate output", {1, 1, 0}, {0, 0, 0}, outputs));
  publishAction(
      TrackingHardwareActionDefinition("deactivate_output", u"Deactivate output", {1, 1, 0}, {0, 0, 0}, outputs));
  publishAction(TrackingHardwareActionDefinition("output_activated_test", u"Output activated test", {1, 0, 0},
                                                 {0, 0, 0}, outputs));
  publishAction(TrackingHardwareActionDefinition("cancel_output_activated_test", u"Cancel output activated test",
                                                 {1, 1, 0}, {0, 0, 0}, outputs));
  publishAction(TrackingHardwareActionDefinition());
  publishAction(TrackingHardwareActionDefinition("unit_settings_fetch", u"Unit settings", {0, 1, 0}, {0, 0, 0}));
  publishAction(TrackingHardwareActionDefinition("unit_settings_send", u"Send unit settings", {1, 0, 0}, {0, 0, 0}));
}

std::u16string TrackingHardwareNolt::hardwareName() const { return u"ZQB"; }

std::unique_ptr<thd::ATrackingHardwareSettings> TrackingHardwareNolt::createSettings() const {
  return std::make_unique<TrackingHardwareNoltSettings>();
}

bool TrackingHardwareNolt::canLocateOverSerial() const { return false; }
bool TrackingHardwareNolt::canLocateThroughServer() const { return true; }
bool TrackingHardwareNolt::canDownloadHistory() const { return true; }
bool TrackingHardwareNolt::canEditUnitSettings() const { return true; }

std::vector<PropertyDefinition> TrackingHardwareNolt::propertyDefinitions() const {
  return {
      {kUnitIdProperty, u"Unit serial number", hardwareName(), PropertyDefinition::kSupplied, "00-000-00000-nnnn",
       u""},
      {u"__PHONE_NUMBER", u"Phone number", hardwareName(), PropertyDefinition::kSupplied, "", u""},
  };
}

nolt::VersionTriple TrackingHardwareNolt::programVersion() {
  // The copy is made under the lock, so callers can build a payload from it without holding lock_
  // during an exchange.
  synchronization::MutexHold hold(lock_);
  return programVersion_;
}

uint32_t TrackingHardwareNolt::lastNoticeId() {
  synchronization::MutexHold hold(lock_);
  return lastNoticeId_;
}

// Tries out the address of a TCP vehicle before a connection exists, by writing it to a scratch
// buffer that is then thrown away. For other device types the serial number is not looked at and
// the answer is true.
bool TrackingHardwareNolt::checkVehicle(const TrackingHardwareAction& action, vehicles::Vehicle& vehicle,
                                        int deviceType) {
  if (deviceType != device::ADevice::kTypeTcp) return true;
  // A TCP device double would do as well; the address only needs the type.
  struct TypeOnly : device::ADevice {
    int deviceType() override { return kTypeTcp; }
    bool isOpen() override { return false; }
    void close() override {}
    uint32_t read(void*, uint32_t, uint32_t) override { return 0; }
    uint32_t write(const void*, uint32_t, uint32_t) override { return 0; }
  };
  TypeOnly device;
  uint8_t address[kUnitAddressSize];
  size_t position = 0;
  if (appendUnitAddress(device, vehicle.property(kUnitIdProperty), address, position)) return true;
  reportError(action, kInvalidUnitId);
  return false;
}

// Writes the common start of a payload, the program version and then the unit's address, and moves
// position past it so that the caller can append its arguments there. On false the error has
// already been reported and the buffer must not be sent, as it lacks the address.
bool TrackingHardwareNolt::beginPayload(const TrackingHardwareAction& action, device::ADevice& device,
                                        vehicles::Vehicle& vehicle, uint8_t* buffer, size_t& position) {
  appendProgramVersion(programVersion(), device, buffer, position);
  if (appendUnitAddress(device, vehicle.property(kUnitIdProperty), buffer, position)) return true;
  reportError(action, kInvalidUnitId);
  return false;
}

// Brings the link to the point where actions can run: over TCP by way of the server, otherwise by
// asking the unit itself. A quick connect still asks for the firmware and stores it, but leaves
// out the login, the notices and the version lines.
bool TrackingHardwareNolt::connect(const TrackingHardwareAction& action, device::ADevice& device,
                                   vehicles::Vehicle* vehicle, bool quick,
                                   const tracking::TrackingConnection* connection) {
  if (vehicle == nullptr) return false;
  const bool overTcp = device.deviceType() == device::ADevice::kTypeTcp;
  nolt::VersionTriple server = TrackingHardwareActionDefinition::noVersion();
  nolt::VersionTriple firmware = TrackingHardwareActionDefinition::noVersion();
  if (overTcp) {
    if (!connectThroughServer(action, device, *vehicle, quick, connection, server, firmware)) return false;
  } else {
    // The greeting has to be drained before the version is asked, or its bytes would stand in
    // front of the reply.
    if (device.deviceType() == device::ADevice::kTypeSerial) awaitGreeting(device);
    firmware = askVersion(device, kVersionCommand, nullptr, 0);
  }
  // Over TCP an unknown firmware has already ended the call above with a message of its own, so
  // this error speaks for the direct lines.
  if (!isKnown(firmware)) {
    reportError(action, u"Failed to retrieve ZQB firmware version");
    return false;
  }
  {
    // fetchUnitSettings and sendUnitSettings read this value back to choose between the block
    // layouts, so it must be stored before either runs.
    synchronization::MutexHold hold(vehicle->lock());
    vehicle->setFirmware(firmware);
  }
  if (quick) return true;
  if (overTcp) reportProgress(action, versionLine(u"Server version", server), false);
  reportProgress(action, versionLine(u"ZQB firmware version", firmware), false);
  return true;
}

// Works in a fixed order: server version, login, registration of the serial number, firmware,
// notices. The first two and the last are left out when quick. server and firmware are filled on
// the way; server keeps its unknown value when it was not asked.
bool TrackingHardwareNolt::connectThroughServer(const TrackingHardwareAction& action, device::ADevice& device,
                                                vehicles::Vehicle& vehicle, bool quick,
                                                const tracking::TrackingConnection* connection,
                                                nolt::VersionTriple& server, nolt::VersionTriple& firmware) {
  uint8_t addressed[kSmallPayload];
  size_t addressedLength = 0;
  // Reported once, where it is first needed; the registration cannot go
  // without an address.
  const bool hasAddress = beginPayload(action, device, vehicle, addressed, addressedLength);
  if (!quick) {
    // An unknown server version does not stop the connection; it is just shown as it is.
    if (hasAddress) server = askVersion(device, kVersionCommand, addressed, addressedLength);
    std::vector<uint8_t> login(kVersionPrefixSize);
    size_t position = 0;
    appendProgramVersion(programVersion(), device, login.data(), position);
    // position counts the bytes the prefix really took, so the user name follows it without a gap.
    login.resize(position);
    if (connection != nullptr) {
      // The line feed is what parts the two texts: user "ab" and password "cd" go out as ab, 0x0A,
      // cd. Without a connection the separator goes alone, as an empty name and password.
      login.insert(login.end(), connection->userName.begin(), connection->userName.end());
      login.push_back(0x0A);
      login.insert(login.end(), connection->password.begin(), connection->password.end());
    } else {
      login.push_back(0x0A);
    }
    int code = sendCommand(device, kLoginCommand, login.data(), login.size(), AckMode::kStrict, kAckSeconds);
    // The payload carries the password: leave nothing of it behind.
    std::fill(login.begin(), login.end(), uint8_t{0});
    if (code != 0) {
      reportError(action, code == 1 ? kTimeout : u"Invalid user name or password");
      return false;
    }
  }
  // A bad serial number ends the call here, after the login, so on a full connect wrong login data
  // are still found and reported.
  if (!hasAddress) return false;
  int code = sendCommand(device, kRegisterCommand, addressed, addressedLength, AckMode::kStrict, kAckSeconds);
  if (code != 0) {
    reportError(action, code == 1 ? kTimeout : u"Failed to register the vehicle serial number");
    return false;
  }
  firmware = askVersion(device, kFirmwareCommand, addressed, addressedLength);
  // The registration succeeded but the server has no firmware version to give for this unit, hence
  // the message about the unit and not about the link.
  if (!isKnown(firmware)) {
    reportError(action, vehicle.name() + u" - The ZQB unit has not connected with the server yet.");
    return false;
  }
  // Comes last because notices are an extra: a failure in there is dropped and the connection
  // stands.
  if (!quick) fetchNotices(device);
  return true;
}

// Sends the id of the last notice seen and takes the newer id and text from the reply. Each failed
// step returns quietly and leaves the stored id as it was, so the next full connect asks from the
// same point.
void TrackingHardwareNolt::fetchNotices(device::ADevice& device) {
  std::vector<uint8_t> payload(kVersionPrefixSize);
  size_t position = 0;
  appendProgramVersion(programVersion(), device, payload.data(), position);
  payload.resize(position);
  const uint32_t last = lastNoticeId();
  // Most significant byte first: id 258 goes out as 0, 0, 1, 2. The reply's id is read in the same
  // order.
  for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<uint8_t>(last >> shift));
  payload.insert(payload.end(), clientText().begin(), clientText().end());
  if (sendCommand(device, kNoticesCommand, payload.data(), payload.size(), AckMode::kAnyJ, kAckSeconds) != 0) return;
  std::vector<uint8_t> reply(kNoticesCapacity);
  size_t length = reply.size();
  // Four bytes are the id alone; with nothing after it the stored id is not touched.
  if (receiveReply(device, kNoticesCommand, reply.data(), length, kReplySeconds) != 0 || length < 5) return;
  {
    synchronization::MutexHold hold(lock_);
    lastNoticeId_ = readBigEndian(reply.data(), 4);
  }
  // The text is the whole UTF-16LE units after the id; an odd last byte is
  // no unit.
  std::u16string text;
  // A length of 8 gives two units, at 4 and 6. A length of 7 gives one, since the unit at 6 would
  // need a byte at 7.
  for (size_t at = 4; at + 1 < length; at += 2) {
    text.push_back(static_cast<char16_t>(reply[at] | (reply[at + 1] << 8)));
  }
  if (!text.empty()) reportNotice(text);
}

// Maps the action's name to a routine and its code to the bits returned, one per listed vehicle.
// An unknown name is reported before the list is checked, so that error appears even for an empty
// list.
std::vector<bool> TrackingHardwareNolt::runAction(TrackingHardwareAction& action, device::ADevice& device,
                                                  const std::vector<vehicles::Vehicle*>& vehicles) {
  const std::string& name = action.name;
  if (name == "cancel_output_activated_test") return bitsFor(2, vehicles.size());
  // Handled before the check of the first vehicle because locateUnits goes through the list itself
  // and skips null entries. The limit is the number of positions to take from a unit: 1 to locate,
  // UINT32_MAX to go on tracking.
  if (name == "locate" || name == "track") {
    return bitsFor(locateUnits(action, device, vehicles, name == "locate" ? 1 : UINT32_MAX), vehicles.size());
  }
  const bool known = name == "activate_output" || name == "deactivate_output" || name == "output_activated_test" ||
                     name == "unit_settings_fetch" || name == "unit_settings_send" ||
                     name == "download_history" || name == "download_history_from";
  if (!known) {
    reportError(action, u"Unknown action \"" + nolt::toWide(name) + u"\"");
    return bitsFor(2, vehicles.size());
  }
  if (vehicles.empty() || vehicles.front() == nullptr) return bitsFor(2, vehicles.size());
  vehicles::Vehicle& vehicle = *vehicles.front();
  int code = 2;
  if (name == "output_activated_test") {
    code = testOutput(action, device, vehicle);
  } else if (name == "download_history") {
    // Always from the stored point; confirmed when the run named a moment.
    std::unique_ptr<thd::TrackingHardwareActionDefinition> copy = action.clone();
    // The cast holds because TrackingHardwareAction's clone returns its own class. The moment is
    // cleared in the copy, so the caller's action still has it for the confirm test below.
    auto& fromStored = static_cast<TrackingHardwareAction&>(*copy);
    fromStored.date = 0;
    fromStored.time = 0;
    code = downloadHistory(fromStored, device, vehicle, action.date != 0 || action.time != 0);
  } else if (name == "download_history_from") {
    // The moment goes along unchanged; downloadHistory falls back to the stored point when it is
    // not usable.
    code = downloadHistory(action, device, vehicle, false);
  } else if (name == "unit_settings_fetch") {
    code = fetchUnitSettings(action, device, vehicle);
  } else if (name == "unit_settings_send") {
    code = sendUnitSettings(action, device, vehicle);
  } else {
    code = setOutput(action, device, vehicle, name == "activate_output");
  }
  return bitsFor(code, vehicles.size());
}

// The one argument byte after the address is 1 for on and 0 for off. The acknowledgement is the
// whole answer; no reply is read.
int TrackingHardwareNolt::setOutput(TrackingHardwareAction& action, device::ADevice& device,
                                    vehicles::Vehicle& vehicle, bool on) {
  uint8_t payload[kSmallPayload];
  size_t length = 0;
  if (!beginPayload(action, device, vehicle, payload, length)) return 2;
  payload[length++] = on ? 1 : 0;
  return sendCommand(device, kOutputCommand, payload, length, AckMode::kAnyJ, kAckSeconds);
}

int TrackingHardwareNolt::testOutput(TrackingHardwareAction& action, device::ADevice& device,
                                     vehicles::Vehicle& vehicle) {
  uint8_t payload[kSmallPayload];
  size_t length = 0;
  if (!beginPayload(action, device, vehicle, payload, length)) return 2;
  payload[length++] = 0;
  int code = sendCommand(device, kOutputTestCommand, payload, length, AckMode::kAnyJ, kAckSeconds);
  if (code != 0) return code;
  uint8_t reply[kOutputTestCapacity];
  size_t received = sizeof reply;
  code = receiveReply(device, kOutputTestCommand, reply, received, kReplySeconds);
  if (code != 0) return code;
  // An empty reply has no result byte; the buffer's stale bytes are none.
  if (received == 0) return 2;
  // The byte is taken as signed, so 0xFF becomes -1 and 0x01 stays 1. result keeps its old value
  // when an earlier step failed.
  action.result = static_cast<int8_t>(reply[0]);
  return 0;
}

// Reads the unit's block and, where the firmware has one, the server block into the vehicle's
// settings. The vehicle is locked for the decoding and not for the exchange, so a slow unit does
// not block other users of it. If the second exchange fails, the fields of the first block are
// already changed.
int TrackingHardwareNolt::fetchUnitSettings(TrackingHardwareAction& action, device::ADevice& device,
                                            vehicles::Vehicle& vehicle) {
  const bool overTcp = device.deviceType() == device::ADevice::kTypeTcp;
  uint8_t payload[kSmallPayload];
  size_t length = 0;
  if (!beginPayload(action, device, vehicle, payload, length)) return 2;
  const nolt::VersionTriple firmware = vehicle.firmware();
  std::vector<uint8_t> reply(kSettingsCapacity);
  int code = sendCommand(device, kUnitSettingsCommand, payload, length, AckMode::kAnyJ, kAckSeconds);
  if (code != 0) return code;
  size_t received = reply.size();
  if (receiveReply(device, kUnitSettingsCommand, reply.data(), received, kReplySeconds) != 0) {
    return failedWaitCode(device);
  }
  // Over TCP an empty reply is an answer from the server, which has no settings of this unit yet;
  // decoding it would present missing data as fetched.
  if (received == 0 && overTcp) {
    reportError(action, u"The ZQB unit has not send settings to the GPRS server yet.");
    return 2;
  }
  {
    synchronization::MutexHold hold(vehicle.lock());
    auto* settings = dynamic_cast<TrackingHardwareNoltSettings*>(vehicle.unitSettings());
    // Null when the vehicle has no settings or those of another hardware type; there is nothing to
    // decode into then.
    if (settings == nullptr) return 2;
    if (usesCompactBlock(firmware)) {
      decodeCompactSettings(*settings, reply.data(), received);
    } else {
      decodeClassicSettings(*settings, reply.data(), received);
    }
  }
  if (!hasServerBlock(firmware, overTcp)) return 0;
  code = sendCommand(device, kServerSettingsCommand, payload, length, AckMode::kAnyJ, kAckSeconds);
  if (code != 0) return code;
  // The first reply has shrunk this to its own length, so the full capacity is restored for the
  // second.
  received = reply.size();
  if (receiveReply(device, kServerSettingsCommand, reply.data(), received, kReplySeconds) != 0) {
    return failedWaitCode(device);
  }
  synchronization::MutexHold hold(vehicle.lock());
  // Looked up again and not kept from above: the lock was released during the exchange, and the
  // settings object may have been replaced meanwhile.
  auto* settings = dynamic_cast<TrackingHardwareNoltSettings*>(vehicle.unitSettings());
  if (settings == nullptr) return 2;
  decodeServerSettings(*settings, reply.data(), received);
  return 0;
}

// Encodes first and sends afterwards, with the lock held for the encoding alone. The address is
// kept in a buffer of its own because each of the two commands starts with it.
int TrackingHardwareNolt::sendUnitSettings(TrackingHardwareAction& action, device::ADevice& device,
                                           vehicles::Vehicle& vehicle) {
  const bool overTcp = device.deviceType() == device::ADevice::kTypeTcp;
  std::vector<uint8_t> address(kSmallPayload);
  size_t length = 0;
  if (!beginPayload(action, device, vehicle, address.data(), length)) return 2;
  address.resize(length);
  std::vector<uint8_t> unitBlock;
  std::vector<uint8_t> serverBlock;
  const nolt::VersionTriple firmware = vehicle.firmware();
  {
    // Both blocks are encoded under one hold, so they describe the same state of the settings even
    // if someone edits them during the sending.
    synchronization::MutexHold hold(vehicle.lock());
    auto* settings = dynamic_cast<TrackingHardwareNoltSettings*>(vehicle.unitSettings());
    if (settings == nullptr) return 2;
    unitBlock = usesCompactBlock(firmware) ? encodeCompactSettings(*settings, overTcp)
                                           : encodeClassicSettings(*settings, overTcp, firmware);
    if (hasServerBlock(firmware, overTcp)) serverBlock = encodeServerSettings(*settings);
  }
  std::vector<uint8_t> payload = address;
  payload.insert(payload.end(), unitBlock.begin(), unitBlock.end());
  int code = sendCommand(device, kUnitSettingsCommand, payload.data(), payload.size(), AckMode::kAnyJ, kAckSeconds);
  // The server block follows only an accepted unit block. When it fails, its code is returned
  // although the unit block has already gone out.
  if (code != 0 || !hasServerBlock(firmware, overTcp)) return code;
  payload = address;
  payload.insert(payload.end(), serverBlock.begin(), serverBlock.end());
  return sendCommand(device, kServerSettingsCommand, payload.data(), payload.size(), AckMode::kAnyJ, kAckSeconds);
}

// Asks for the records from a start moment on and logs them one by one until an empty reply ends
// the list. The start is the action's moment, else the vehicle's last stored position, else 1
// January 2000, whichever first passes isStartMoment.
int TrackingHardwareNolt::downloadHistory(TrackingHardwareAction& action, device::ADevice& device,
                                          vehicles::Vehicle& vehicle, bool confirm) {
  // The earliest start the request can carry, since its year byte counts from 2000.
  uint32_t date = 2000u << 16 | 1 << 8 | 1;
  uint32_t time = 0;
  if (isStartMoment(action.date, action.time)) {
    date = action.date;
    time = action.time;
  } else {
    GpsTrackPoint stored = vehicle.lastPosition(true);
    if (isStartMoment(stored.fix.date, stored.fix.time)) {
      date = stored.fix.date;
      time = stored.fix.time;
    }
  }
  uint8_t payload[kSmallPayload];
  size_t length = 0;
  if (!beginPayload(action, device, vehicle, payload, length)) return 2;
  // Year, month, day, hour and minute take one byte each and the seconds are dropped: 2024-03-15
  // 10:42:30 goes out as 24, 3, 15, 10, 42.
  payload[length++] = static_cast<uint8_t>((date >> 16) - 2000);
  payload[length++] = static_cast<uint8_t>(date >> 8);
  payload[length++] = static_cast<uint8_t>(date);
  payload[length++] = static_cast<uint8_t>(time >> 16);
  payload[length++] = static_cast<uint8_t>(time >> 8);
  int code = sendCommand(device, kHistoryCommand, payload, length, AckMode::kAnyJ, kAckSeconds);
  if (code != 0) return code;

  const bool serial = device.deviceType() == device::ADevice::kTypeSerial;
  std::vector<uint8_t> reply(kHistoryCapacity);
  uint32_t records = 0;
  for (;;) {
    size_t received = reply.size();
    if (receiveReply(device, kHistoryCommand, reply.data(), received, kReplySeconds) != 0) {
      // The flag is true when the loop below has already shown a count: a break after 30 records
      // follows the line for 25, a break after 10 is the first. Records logged so far stay logged.
      reportProgress(action, nolt::toWide(std::to_string(records)), records >= kHistoryProgressStep);
      // A stop on request gives 0 here, so a download the user ended counts as a normal end.
      return closedDeviceCode(device);
    }
    // An empty reply is the end mark, not an error; it is tested before decoding so that it is not
    // logged as a point.
    if (received == 0) break;
    GpsTrackPoint point = decodePosition(reply.data(), received);
    if (serial) point.status = withTrackPointState(point.status, 1, 1);
    vehicle.logTrackPoint(point);
    ++records;
    if (records % kHistoryProgressStep == 0) {
      // False for the first count, at 25, and true from 50 on.
      reportProgress(action, nolt::toWide(std::to_string(records)), records > kHistoryProgressStep);
      synchronization::sleep(kHistoryPauseMs);
    }
  }
  if (records == 0) {
    reportProgress(action, u"No history data", false);
    return 0;
  }
  // Reached after a complete download with at least one record. The confirmation repeats the
  // payload of the request, start moment included, so payload and length must stay unchanged until
  // here.
  if (!confirm || !serial) return 0;
  return sendCommand(device, kConfirmHistoryCommand, payload, length, AckMode::kStrict, kAckSeconds);
}

namespace {

// One degree is 3,600,000 units, so the limits are 324,000,000 and 648,000,000, and both fit in an
// int32_t.
constexpr int32_t kLargestLatitude = 90 * 3600000;
constexpr int32_t kLargestLongitude = 180 * 3600000;

// A decoded position whose coordinates lie on the earth and whose date and
// time, where given, are a calendar day and a time of day.
bool positionInRange(const GpsTrackPoint& point) {
  const GpsFixRecord& fix = point.fix;
  // A missing coordinate passes, as do a missing date and time below; the check refuses wrong
  // values and not absent ones.
  if (fix.latitude != GpsFixRecord::kNoCoordinate &&
      (fix.latitude < -kLargestLatitude || fix.latitude > kLargestLatitude)) {
    return false;
  }
  if (fix.longitude != GpsFixRecord::kNoCoordinate &&
      (fix.longitude < -kLargestLongitude || fix.longitude > kLargestLongitude)) {
    return false;
  }
  if (fix.date != GpsFixRecord::kNoDate) {
    const uint32_t month = fix.date >> 8 & 0xFF;
    const uint32_t day = fix.date & 0xFF;
    // The day is held against 31 whatever the month. A date of 0 is refused here, as its month is
    // 0.
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  }
  if (fix.time != GpsFixRecord::kNoTime) {
    // 23:59:59 is packed as 0x173B3B and passes; the shift is done before the comparison, so the
    // first test sees the hour and what lies above it.
    if (fix.time >> 16 > 23 || (fix.time >> 8 & 0xFF) > 59 || (fix.time & 0xFF) > 59) return false;
  }
  return true;
}

// What the locate runner keeps of one vehicle.
struct LocateEntry {
  vehicles::Vehicle* vehicle = nullptr;
  GpsTrackPoint point;
  // Positions the vehicle's log accepted in this run; compared with the limit and passed on with
  // each change.
  uint32_t taken = 0;
  // Rounds in a row in which a position in range came but the log refused it; a round with no
  // position leaves the count as it is.
  uint32_t roundsWithout = 0;
  // Set when this round's reply has come, and cleared at the start of each round.
  bool received = false;
  bool noPosition = false;
  // Keeps the message to one per gap: it is cleared when a position arrives, so a later gap is
  // reported again.
  bool noDataReported = false;
};

// The question for a vehicle whose unit keeps sending positions it cannot
// take.
std::u16string disconnectQuestion(const LocateEntry& entry) {
  std::u16string text = u"Vehicle " + entry.vehicle->name() + u":\n" +
                        u"Positions from the unit are not valid (GPS is probably out of signal).\n";
  const GpsFixRecord& fix = entry.point.fix;
  // The time line needs both halves; with either missing the question goes without it.
  if (fix.date != GpsFixRecord::kNoDate && fix.time != GpsFixRecord::kNoTime) {
    nolt::PackedDateTime moment{fix.date, fix.time};
    text += u"The invalid position time is " + moment.localeText() + u" GMT\n";
  }
  return text + u"Disconnect?";
}

}  // namespace

// Sends one command for all vehicles and then works in rounds: collect one reply per unit, log the
// positions, report the accepted ones together, and decide whether to stop. It ends when the units
// with a position have each given limit accepted ones, the user disconnects, an error comes up or
// the device closes.
int TrackingHardwareNolt::locateUnits(TrackingHardwareAction& action, device::ADevice& device,
                                      const std::vector<vehicles::Vehicle*>& listed, uint32_t limit) {
  if (device.deviceType() == device::ADevice::kTypeSerial) {
    reportError(action, u"Not available when connected using COM");
    return 2;
  }
  const bool overTcp = device.deviceType() == device::ADevice::kTypeTcp;
  const bool many = listed.size() > 1;
  // Sized for the worst case, with the two count bytes and an address for each listed vehicle,
  // because the appending below writes through a plain pointer.
  std::vector<uint8_t> payload(kVersionPrefixSize + 2 + kUnitAddressSize * listed.size());
  size_t length = 0;
  appendProgramVersion(programVersion(), device, payload.data(), length);
  const size_t countAt = length;
  if (overTcp && many) length += 2;
  std::vector<LocateEntry> entries;
  for (vehicles::Vehicle* vehicle : listed) {
    if (vehicle == nullptr) continue;
    if (!appendUnitAddress(device, vehicle->property(kUnitIdProperty), payload.data(), length)) {
      reportError(action, vehicle->name() + u" - " + kInvalidUnitId);
      // One bad serial number drops that vehicle alone; the others are still located.
      continue;
    }
    LocateEntry entry;
    entry.vehicle = vehicle;
    entries.push_back(entry);
  }
  if (entries.empty()) return 2;
  if (overTcp && many) {
    // Filled in now because skipped vehicles must not count: five listed with one bad address give
    // 0, 4, and 258 entries would give 1, 2.
    payload[countAt] = static_cast<uint8_t>(entries.size() >> 8);
    payload[countAt + 1] = static_cast<uint8_t>(entries.size());
  }
  // Follows the length of the list and not of entries: two listed with one skipped still use the
  // command for many, in keeping with the count bytes above.
  const uint8_t command = many ? kLocateManyCommand : kLocateCommand;
  int code = sendCommand(device, command, payload.data(), length, AckMode::kAnyJ, kAckSeconds);
  // Reported on an open device alone; when the device has closed under the command, the code goes
  // back without a message.
  if (code == 1 && device.isOpen()) reportError(action, kTimeout);
  if (code != 0) return code;
  reportProgress(action, limit == 1 ? u"Locating vehicle..." : u"Tracking vehicle...", false);

  std::vector<uint8_t> reply(kPositionCapacity);
  while (device.isOpen()) {
    for (LocateEntry& entry : entries) entry.received = false;
    size_t waiting = entries.size();
    while (waiting > 0 && device.isOpen()) {
      size_t received = reply.size();
      const int got = receiveReply(device, command, reply.data(), received, kReplySeconds);
      // Junk on the line ends the run at once, unlike the other failed replies below, which are
      // tried again after a short pause.
      if (got == kJunkOnLine) {
        reportError(action, kUnreadable);
        return 2;
      }
      if (got == 1 && device.isOpen()) {
        // A whole reply wait in silence on an open line: the link died
        // without closing, and waiting again would wait for ever.
        reportError(action, kTimeout);
        return 1;
      }
      if (got != 0) {
        if (device.isOpen()) synchronization::sleep(kLocateRetryMs);
        continue;
      }
      int32_t index = 0;
      GpsTrackPoint point = many ? decodePosition(reply.data(), received, &index)
                                 : decodePosition(reply.data(), received);
      // The index counts the addresses as they were sent, so it refers to entries and not to
      // listed; with a single vehicle it stays 0. An index outside the list is dropped without
      // lowering waiting.
      if (index < 0 || static_cast<size_t>(index) >= entries.size()) continue;
      LocateEntry& entry = entries[index];
      // A second reply from a unit in the same round is ignored; counting it would end the round
      // before another unit has answered.
      if (entry.received) continue;
      entry.received = true;
      --waiting;
      // In a reply to the command for many, two bytes or fewer hold no position; for a single
      // vehicle the reply is then empty.
      if ((many && received <= 2) || received == 0) {
        entry.point = GpsTrackPoint();
        entry.noPosition = true;
      } else if (!positionInRange(point)) {
        logWarning(Logger::instance(), false,
                   u"TrackingHardwareNolt - position of %ls refused, out of range: latitude %d, longitude %d, "
                   u"date %08X, time %08X",
                   entry.vehicle->name().c_str(), point.fix.latitude, point.fix.longitude, point.fix.date,
                   point.fix.time);
        // A refused position is treated like a missing one from here on: it is not logged and does
        // not count towards the question to the user.
        entry.point = GpsTrackPoint();
        entry.noPosition = true;
      } else {
        point.status = withTrackPointState(point.status, 1, 0);
        entry.point = point;
        entry.noPosition = false;
      }
    }
    // The device closed in the middle of a round; positions received in it are not logged.
    if (!device.isOpen()) break;

    std::vector<thd::PositionChange> changes;
    for (LocateEntry& entry : entries) {
      if (entry.noPosition) {
        if (!entry.noDataReported) reportError(action, entry.vehicle->name() + u" - No data from the unit yet");
        entry.noDataReported = true;
        continue;
      }
      entry.noDataReported = false;
      if (entry.vehicle->logTrackPoint(entry.point)) {
        // taken is passed before it is raised, so the first accepted position of a run carries 0,
        // the next one 1.
        changes.push_back(thd::PositionChange{entry.vehicle, entry.point, entry.taken});
        ++entry.taken;
        entry.roundsWithout = 0;
      } else {
        ++entry.roundsWithout;
      }
    }
    if (!changes.empty()) reportPositions(changes);

    // Units without a position are left out, so they do not hold up the rest: with counts 1 and 0
    // and a limit of 1 the run goes on, unless the second has no position. With none left the
    // value stays UINT32_MAX, which meets every limit.
    uint32_t fewestTaken = UINT32_MAX;
    for (const LocateEntry& entry : entries) {
      if (!entry.noPosition) fewestTaken = std::min(fewestTaken, entry.taken);
    }
    // Tested for equality, so the question comes once at the fifth refused position. If the user
    // declines, the next refusal makes it 6, and the question returns after an accepted position
    // has set the count back to 0.
    if (entries.size() == 1 && !entries[0].noPosition && entries[0].roundsWithout == kRoundsBeforeQuestion &&
        ask(disconnectQuestion(entries[0]), true)) {
      sendCommand(device, kStopCommand, nullptr, 0, AckMode::kStrict, kAckSeconds);
      return 2;
    }
    // The stop command ends the unit's sending; its own code is ignored because the positions are
    // already taken.
    if (fewestTaken >= limit) {
      sendCommand(device, kStopCommand, nullptr, 0, AckMode::kStrict, kAckSeconds);
      return 0;
    }
    synchronization::sleep(kLocateRoundMs);
  }
  // Reached when the device has closed, so the reason for closing decides: a requested stop is the
  // normal end of tracking.
  return closedDeviceCode(device);
}

}  // namespace thd_nolt
