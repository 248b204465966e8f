#include "app/EntryPoint.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/CrashGuard.h"
#include "app/UserSettingsFile.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/registry_settings.h"
#include "foundation/site_log.h"
#include "foundation/synchronization/application_mutex.h"
#include "foundation/text_conversion.h"
#include "foundation/user_folders.h"
#include "platform/dc.h"
#include "platform_gui/display.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"
#include "platform/window.h"

using filedriver::FilePath;

namespace korvane {
namespace {

constexpr char16_t kBackupFolder[] = u"ConfigBackup/";
// The exit code of a run that ended normally but could not save everything.
constexpr int kSaveFailedExitCode = 1;
// The exit code of a run ended by the loss of its display.
constexpr int kDisplayLostExitCode = 2;
// The exit code of a --default refused because another instance runs.
constexpr int kRefusedResetExitCode = 3;
constexpr const char16_t* kResetFiles[] = {u"last_pts.nn2.xml", u"odometer.xml", u"settings.xml",
                                           u"vehicles.xml", kLogFileName};

bool beginsWith(std::string_view word, std::string_view prefix) { return word.substr(0, prefix.size()) == prefix; }

std::u16string systemError(int error) { return platform::utf8ToUtf16(std::strerror(error)); }

// Nothing at all at `path`, neither file nor folder.
bool isMissing(const std::u16string& path) { return !fileExists(path, false) && !fileExists(path, true); }

// The first number under which none of the reset files has a backup yet.
int firstFreeBackupNumber(const FilePath& backupFolder) {
  for (int number = 1;; ++number) {
    const bool taken = std::any_of(std::begin(kResetFiles), std::end(kResetFiles), [&](const char16_t* name) {
      return !isMissing(backupFolder + numberedBackupName(name, number));
    });
    if (!taken) return number;
  }
}

// The handheld shell's task bar, hidden while the program ran full screen.
void showTaskBar() {
  platform::WindowHandle taskBar = platform::findWindow(u"HHTaskbar", u"");
  if (taskBar == platform::kNoWindow) return;
  platform::showWindow(taskBar, platform::kSwShow);
  platform::updateWindow(taskBar);
}

// Opens the log at `path`; when it cannot be opened, says so on standard
// error and logs there instead, so that a failing start is still heard.
void openLog(const std::u16string& path) {
  Logger& logger = Logger::instance();
  if (logger.openFile(path)) return;
  int error = errno;
  std::fprintf(stderr, "Cannot open the log '%s': %s; logging to standard error.\n",
               platform::utf16ToUtf8(path).c_str(), std::strerror(error));
  std::fflush(stderr);
  logger.useStandardError();
}

}  // namespace

CommandWords readCommandWords(std::string_view commandLine) {
  CommandWords result;
  result.words = nolt::splitNarrow(commandLine, "--", false);
  for (const std::string& word : result.words) {
    if (beginsWith(word, "default")) {
      result.reset = true;
    } else if (beginsWith(word, "noshortcut")) {
      // Accepted for old shortcuts; does nothing.
    } else if (beginsWith(word, "log=")) {
      std::string path = word.substr(4);
      path.erase(path.find_last_not_of(' ') + 1);
      result.logPath = platform::utf8ToUtf16(path);
    }
  }
  return result;
}

std::string commandLineOf(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return commandLine;
}

FilePath appDirectoryPath() { return FilePath(platform::utf8ToUtf16(platform::programFolder())); }

std::u16string resetFileNames() {
  std::u16string names;
  const size_t count = std::size(kResetFiles);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 < count ? u", " : u" and ";
    names += kResetFiles[i];
  }
  return names;
}

std::u16string numberedBackupName(std::u16string_view name, int number) {
  const std::u16string suffix = u"." + platform::utf8ToUtf16(std::to_string(number));
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return std::u16string(name) + suffix;
  return std::u16string(name.substr(0, dot)) + suffix + std::u16string(name.substr(dot));
}

std::u16string resetConfiguration(const FilePath& programFolder) {
  std::u16string failure;
  std::u16string probe;
  settingsFilePair(programFolder.withSeparator() + u"foo.bar", probe);
  const FilePath userFolder = FilePath(probe).directory();
  const FilePath backupFolder = userFolder + kBackupFolder;
  std::vector<std::u16string> present;
  for (const char16_t* name : kResetFiles) {
    if (fileExists(userFolder + name, false)) present.emplace_back(name);
  }
  if (present.empty()) return failure;
  if (!fileExists(backupFolder, true) && !createDirectories(backupFolder)) {
    return u"The folder '" + backupFolder + u"' cannot be made: " + systemError(errno) + u".";
  }

  // Every move made, so that a failed reset can be undone.
  std::vector<std::pair<std::u16string, std::u16string>> moves;
  auto move = [&](const std::u16string& from, const std::u16string& to) {
    if (moveFile(from, to)) {
      moves.emplace_back(from, to);
      return true;
    }
    failure = u"'" + from + u"' cannot be moved to '" + to + u"': " + systemError(errno) + u".";
    return false;
  };
  const int number = firstFreeBackupNumber(backupFolder);
  bool moved = true;
  for (const char16_t* name : kResetFiles) {
    if (moved && !isMissing(backupFolder + name)) {
      moved = move(backupFolder + name, backupFolder + numberedBackupName(name, number));
    }
  }
  for (const std::u16string& name : present) {
    if (moved) moved = move(userFolder + name, backupFolder + name);
  }
  if (!moved) {
    for (auto undo = moves.rbegin(); undo != moves.rend(); ++undo) moveFile(undo->second, undo->first);
  }
  return failure;
}

int winMainBody(std::string_view commandLine, const ApplicationFactory& factory,
                synchronization::AnApplicationMutex& mutex) {
  // A second instance only brings the first to the front: no folder is made
  // and no log opened. Asked for --default, it refuses: the running one
  // holds the files that would move.
  CommandWords command = readCommandWords(commandLine);
  if (mutex.anotherInstance(true, kMainWindowClass, kMainWindowTitle)) {
    if (!command.reset) return 0;
    std::fputs("--default is refused: Ambrel is running; end it first. No file was moved.\n", stderr);
    return kRefusedResetExitCode;
  }
  FilePath programFolder = appDirectoryPath();
  RegistrySettings::instance().identifier = kProgramIdentifier;
  std::u16string logPath;
  settingsFilePair(programFolder + kLogFileName, logPath);
  const std::u16string resetFailure = command.reset ? resetConfiguration(programFolder) : std::u16string();
  if (command.logPath) logPath = *command.logPath;
  openLog(logPath);
  if (!resetFailure.empty()) {
    const std::u16string told = u"--default moved nothing: " + resetFailure + u" The files stay where they were.";
    reportStartProblem(told);
    noteStartNotice(told);
  }

  std::unique_ptr<AEntryApplication> application;
  int exitCode = 0;
  try {
    application = factory(command.words);
    if (application) {
      exitCode = application->run();
      // A run whose work could not all be kept does not end as a clean one.
      if (!application->saveState() && exitCode == 0) exitCode = kSaveFailedExitCode;
      // Ended by a lost display, the run saved as on SIGTERM but did not
      // end as the user asked.
      if (platform::displayLost() && exitCode == 0) exitCode = kDisplayLostExitCode;
    }
    application.reset();
  } catch (const std::exception& exception) {
    NOLT_LOG_CAUGHT_STDERR("std::exception& exception", exception.what());
    showTaskBar();
    application.reset();
    return -1;
  } catch (...) {
    NOLT_LOG_CAUGHT_STDERR("...", "main catch");
    showTaskBar();
    application.reset();
    return -1;
  }
  return exitCode;
}

int winMainGuarded(std::string_view commandLine, const ApplicationFactory& factory,
                   synchronization::AnApplicationMutex& mutex) {
  installCrashGuard();
  return winMainBody(commandLine, factory, mutex);
}

}  // namespace korvane
