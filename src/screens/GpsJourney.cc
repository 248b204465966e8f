// Journeys: replaying a recorded NMEA log at a chosen speed and recording
// the received sentences into the recordings folder (recordingsFolder);
// and the controller's answers to the hub's failure and end-of-replay
// events.
#include <cstdio>
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/Dialog.h"
#include "app/InputDialog.h"
#include "app/ListViewDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/decimal_reading.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "gps/TmcMessageBoard.h"
#include "foundation/user_folders.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform_gui/display.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"
#include "screens/ActiveOwner.h"
#include "screens/GpsTmcGui.h"
#include "screens/SaveFailureMessage.h"
#include "screens/TmcDialog.h"

namespace korvane {
namespace {

constexpr uint32_t kReplayedTitle = 124;
constexpr uint32_t kRecordingTitle = 312;
constexpr uint32_t kStopLiveText = 321;
constexpr uint32_t kNoGpsTitle = 322;
constexpr uint32_t kCantConnectText = 323;
constexpr uint32_t kNoDataText = 324;
constexpr uint32_t kReplayedText = 353;
constexpr uint32_t kReplaySpeedTitle = 373;
constexpr uint32_t kRefusedNameText = 497;
constexpr uint32_t kNotRecordedText = 506;
constexpr const char* kReplaySpeeds[] = {"1", "2", "5", "10"};
constexpr char kLogFolder[] = "nmea/";
constexpr char kLogExtension[] = ".nmea";

// A recording name stays inside the log folder: no separator, not "." or
// "..".
bool isPlainFileName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == std::u16string::npos;
}

// "nmea/" of the program folder when this user may write there (a copy run
// from its own folder), else "nmea/" of the per-user folder (an installed
// copy, whose folder belongs to another user).
std::string programRecordings() { return platform::programFolder() + kLogFolder; }

// "nmea/" of the per-user folder, which `create` makes when missing; the
// program folder's when the system offers no per-user folder.
std::string userRecordings(bool create) {
  return platform::utf16ToUtf8(userAppDataFolder(platform::utf8ToUtf16(platform::programFolder()), create)) +
         kLogFolder;
}

std::string recordingsFolder() {
  const std::string programLogs = programRecordings();
  const bool programWritable = platform::pathKind(programLogs) == platform::PathKind::kFolder
                                   ? platform::mayWriteIn(programLogs)
                                   : platform::mayWriteIn(platform::programFolder());
  return programWritable ? programLogs : userRecordings(true);
}

}  // namespace

int GpsTmcGui::showMessage(int kind, std::u16string_view title, uint32_t messageId, platform::WindowHandle owner) {
  MessageDialog message(context_, kind == 1 ? Dialog::kNextAndClose : Dialog::kNextOnly, kind);
  message.setTexts(title, context_.translator()->translateId(messageId));
  return message.showModal(owner);
}

void GpsTmcGui::onConnectionFailed() {
  if (retrying_ && isNavigating()) {
    scheduleReceiverRetry();
    return;
  }
  retrying_ = false;
  hideGpsStatus();
  clearCarSymbol();
  showMessage(0, context_.translator()->translateId(kNoGpsTitle), kCantConnectText, activeOwner(context_));
}

// While navigating the panel says at once what the dialog would, the
// receiver is opened again by itself; a dialog would cover the navigation
// screen.
void GpsTmcGui::onDataTimeout() {
  const bool retry = liveWanted_ && isNavigating() && hub_->state() == gpstmc::AGpsTmc::kOff;
  if (!retry) {
    retrying_ = false;
  } else if (!retrying_) {
    logWarning(Logger::instance(), false, u"No data from the GPS receiver: opening it again.");
  }
  hideGpsStatus();
  clearCarSymbol();
  context_.application()->resetMapRotation();
  if (retry) {
    context_.application()->resetInfoPanes();
    context_.application()->refreshMap();
    scheduleReceiverRetry();
    return;
  }
  showMessage(0, context_.translator()->translateId(kNoGpsTitle), kNoDataText, activeOwner(context_));
  context_.application()->resetInfoPanes();
}

void GpsTmcGui::onDataReplayed() {
  hideGpsStatus();
  clearCarSymbol();
  showMessage(2, context_.translator()->translateId(kReplayedTitle), kReplayedText, activeOwner(context_));
}

void GpsTmcGui::showTmcDialog(platform::WindowHandle owner) {
  if (hub_->tmcSource() == nullptr) {
    MessageDialog message(context_, Dialog::kNextOnly, 2);
    message.setTexts(u"TMC", u"N/A");
    message.showModal(owner);
    return;
  }
  TmcDialog dialog(context_, *hub_->messageBoard());
  dialog.doModal(owner);
}

void GpsTmcGui::replay(bool on, platform::WindowHandle owner) {
  if (!on) {
    hub_->setMode(gpstmc::AGpsTmc::kOff, u"");
    hideGpsStatus();
    clearCarSymbol();
    context_.application()->resetMapRotation();
    return;
  }
  if (hub_->state() != gpstmc::AGpsTmc::kOff) {
    if (showMessage(1, u"Gps", kStopLiveText, owner) != kAnswerYes) return;
    hub_->setMode(gpstmc::AGpsTmc::kOff, u"");
  }
  // Both folders: the program folder's journeys (the build's sample) and
  // those recorded while it could not be written.
  const std::optional<std::string> path =
      platform::getOpenFileName(owner, {programRecordings(), userRecordings(false)}, kLogExtension);
  if (!path) return;
  if (!chooseReplaySpeed(owner)) return;
  startReplay(platform::utf8ToUtf16(*path));
}

// Any answer but No confirms; a confirmation without a chosen row (no
// factor stored yet) replays at 1x, since the hub divides by the factor.
bool GpsTmcGui::chooseReplaySpeed(platform::WindowHandle owner) {
  ListViewDialog speeds(context_, kReplaySpeedTitle);
  for (const char* key : kReplaySpeeds) {
    const std::string text = std::string(key) + "x";
    speeds.choiceListAdd(std::u16string(text.begin(), text.end()), key);
  }
  speeds.setPreselectedKey(std::to_string(replaySpeed_));
  if (speeds.showModal(owner) == kAnswerNo) return false;
  const std::string& chosen = speeds.chosenKey();
  const std::optional<unsigned long> speed =
      chosen.empty() ? 1ul : nolt::readDecimal<unsigned long>(chosen, {.cRuntime = true});
  if (!speed) return false;
  replaySpeed_ = static_cast<uint32_t>(*speed);
  return true;
}

void GpsTmcGui::startReplay(const std::u16string& path) {
  liveWanted_ = false;
  hub_->setMode(gpstmc::AGpsTmc::kReplay, path);
  hub_->setReplaySpeed(static_cast<int>(replaySpeed_));
  showGpsStatus();
}

void GpsTmcGui::setRecording(bool on) {
  if (!on) {
    hub_->setNmeaLog(u"");
    return;
  }
  const platform::CalendarTime now = platform::localTime();
  char proposal[32];
  std::snprintf(proposal, sizeof proposal, "gps-%02d%02d%02d-%02d%02d", now.year % 100, now.month, now.day, now.hour,
                now.minute);
  InputDialog input(context_, u"", false, false, platform::utf8ToUtf16(proposal), false, false);
  input.setTitleById(kRecordingTitle);
  input.setCheck(isPlainFileName, kRefusedNameText);
  // The recording is opened before the name screen closes: a name or a
  // folder the file system refuses is told there, with what was typed.
  input.setCommit([this](const std::u16string& name, platform::WindowHandle host) {
    const std::u16string folder = platform::utf8ToUtf16(recordingsFolder());
    const std::u16string failure = saveFailureReason([&] {
      if (!createDirectories(folder)) NOLT_THROW(nolt::exception, "Can't make the folder '%ls'.", folder.c_str());
      hub_->setNmeaLog(folder + name + platform::utf8ToUtf16(kLogExtension));
    });
    if (failure.empty()) return true;
    showSaveFailure(context_, host, kNotRecordedText, failure);
    return false;
  });
  input.showModal(activeOwner(context_));
}

void GpsTmcGui::onRecordingFailed() {
  showSaveFailure(context_, activeOwner(context_), kNotRecordedText, hub_->nmeaLogFailure());
}

}  // namespace korvane
