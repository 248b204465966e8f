// The life of the process around the application object: refuse a second
// instance, read the command line, reset the user configuration on request,
// open the log, build the application, run it, have it save its state and
// delete it.
//
// The command line is split into words at every run of hyphens ("--default
// --log=/tmp/a.log" gives "default " and "log=/tmp/a.log"; text before the
// first hyphen is a word too, and words keep their blanks). The entry point
// acts on words by prefix: "default" moves the user's documents and log into
// the backup folder "ConfigBackup/" of the per-user folder (resetConfiguration
// below; a reset that failed is reported on standard error and in the log,
// and noted for the screen (noteStartNotice), and the start goes on; while
// another instance runs, "default" is refused with a line on standard error
// and a status other than 0, nothing moved);
// "log=" names the log file; "noshortcut" does nothing. The application
// reads its own options from the same words.
#ifndef AMBREL_APP_ENTRY_POINT_H_
#define AMBREL_APP_ENTRY_POINT_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/filedriver/file_path.h"

namespace synchronization {
class AnApplicationMutex;
}

namespace korvane {

// The main window's class and title, also used to find a running instance.
constexpr char16_t kMainWindowClass[] = u"KorvaneMainWndCls";
constexpr char16_t kMainWindowTitle[] = u"Ambrel";
// The program's identifier, also its registry key's name.
constexpr char16_t kProgramIdentifier[] = u"glenmoor_7";
constexpr char16_t kLogFileName[] = u"ambrel.log.txt";

// What the entry point needs of the application object.
class AEntryApplication {
 public:
  virtual ~AEntryApplication() = default;
  // Runs the message loop until the main window is gone; the exit code.
  virtual int run() = 0;
  // Saves what the user changed; called once after run. Every part is
  // saved even when another fails; false when any failed.
  virtual bool saveState() = 0;
};

// Builds the application from the command-line words; null when there is
// nothing to run. Failures are thrown.
using ApplicationFactory =
    std::function<std::unique_ptr<AEntryApplication>(const std::vector<std::string>& words)>;

struct CommandWords {
  std::vector<std::string> words;
  bool reset = false;                     // a word beginning with "default"
  std::optional<std::u16string> logPath;  // the last "log=" word's path
};

// The program's arguments joined by blanks: the command line as the entry
// point takes it.
std::string commandLineOf(int argc, char** argv);

// Splits the command line and reads the entry point's words. A log path
// loses its trailing blanks (they belong to the separation, not the name).
CommandWords readCommandWords(std::string_view commandLine);

// The program's own folder, ending in a separator.
filedriver::FilePath appDirectoryPath();

// Moves "last_pts.nn2.xml", "odometer.xml", "settings.xml", "vehicles.xml"
// and the log "ambrel.log.txt" from the per-user folder into its
// "ConfigBackup/" (made with its parents), so that the next start creates
// them afresh. No backup is ever replaced: first the copies that an earlier
// reset left there are renamed, all five with one number, to the first
// number free for all of them ("settings.xml" becomes "settings.1.xml",
// then "settings.2.xml" at the next reset), so that "ConfigBackup/<name>"
// always holds the newest reset's files. All or nothing: when one move
// fails, the moves already made are undone and the failure says which move
// failed and why. A file that is missing (or a folder) is not moved.
// Answers why the reset failed; empty when it was made.
std::u16string resetConfiguration(const filedriver::FilePath& programFolder);
// The files a reset moves, for messages: "last_pts.nn2.xml, ... and
// ambrel.log.txt".
std::u16string resetFileNames();
// "settings.xml" with number 2 is "settings.2.xml"; a name without an
// extension gets ".2" at its end.
std::u16string numberedBackupName(std::u16string_view name, int number);

// The entry point. Answers 0 at once when `mutex` says another instance
// runs (having asked it to come to the front), 0 after a normal run, and -1
// when building or running the application threw; the failure is logged,
// written to standard error too, and a task bar window ("HHTaskbar"), if
// there is one, shown again. A log file that cannot be opened is reported on
// standard error, where the log then goes.
int winMainBody(std::string_view commandLine, const ApplicationFactory& factory,
                synchronization::AnApplicationMutex& mutex);
// winMainBody under the crash guard (app/CrashGuard.h).
int winMainGuarded(std::string_view commandLine, const ApplicationFactory& factory,
                   synchronization::AnApplicationMutex& mutex);

}  // namespace korvane

#endif  // AMBREL_APP_ENTRY_POINT_H_
