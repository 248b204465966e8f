// The user's settings file as the program starts: the per-user folder it
// lives in, its first copy from the shipped defaults, what makes a file
// unusable as settings, and the keys of the defaults added to the file of
// an earlier version.
//
// Nothing here falls back to another folder: a per-user folder that cannot
// be written is reported to the caller, which stops the start.
#ifndef AMBREL_APP_USER_SETTINGS_FILE_H_
#define AMBREL_APP_USER_SETTINGS_FILE_H_

#include <memory>
#include <string>

namespace beacon {
class Doc;
}

namespace korvane {

// The per-user folder, with a final separator; empty when the system names
// no application-data folder.
struct UserFolder {
  std::u16string path;
  // The folder exists (made with its parents when missing) and a file can
  // be written in it.
  bool writable = false;
  // Why it is not writable ("No space left on device"); empty when it is,
  // or when the system names no folder.
  std::string reason;
};

// Finds the per-user folder (userDataFolder of the foundation), makes it
// when missing and tries it by writing a temporary file of a few kilobytes
// in it, removed at once: a full disk still lets an empty file be made.
UserFolder findUserFolder();

// Creates the user's settings file `path` as a copy of the shipped defaults
// `defaultsPath` (owner only: the settings hold the tracking server's
// password) when no file is there. Answers why it cannot be created ("a
// folder stands in its place", "No space left on device"); empty when the
// file is there.
std::string createUserSettings(const std::u16string& path, const std::u16string& defaultsPath);

// The shipped defaults document at `path`; null when there is none or it
// cannot be read (logged as a warning).
std::unique_ptr<beacon::Doc> openSettingsDefaults(const std::u16string& path);

// Opens the user's settings file `path` (made by createUserSettings) into
// `document`. Answers why the file cannot be used as settings: "it is
// empty", "it cannot be opened (REASON)" with the system's reason, "it is
// not well-formed XML (damaged or cut short)", or "it has no <NAME> root element" where
// NAME is the root element of `defaults` (any root element will do without
// defaults); empty when it was read. The file is never changed here.
std::string openUserSettings(beacon::Doc& document, const std::u16string& path, const beacon::Doc* defaults);

// Adds the keys of `defaults` that `document` lacks (missing_keys.h) and
// logs (dump level) how many elements were added; saved with the document's
// next save.
void completeFromDefaults(beacon::Doc& document, const beacon::Doc& defaults);

// Writes `text` (UTF-8) as an "ERR" log line and on standard error, where
// a failing start is read when no log can be found.
void reportStartProblem(const std::u16string& text);

// A start problem that the start goes on after, kept to be said on screen
// too once the program's window is up: the last noted wins; taking it
// leaves none.
void noteStartNotice(const std::u16string& text);
std::u16string takeStartNotice();

}  // namespace korvane

#endif  // AMBREL_APP_USER_SETTINGS_FILE_H_
