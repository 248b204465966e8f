/*
 * Gets a settings document ready in steps that the caller runs in turn: probe the folder, copy the
 * defaults if no file is there, open and check the file, then add missing keys. Expected failures
 * come back as readable text rather than as exceptions, and an empty string means success, so the
 * caller must test the text before it goes on. Separately, one start notice is held in a single
 * unlocked slot until it is taken.
 */
#include "app/UserSettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/missing_keys.h"
#include "foundation/user_folders.h"
#include "foundation/xml/xml_node.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

// The file a writability probe would replace; only its temporary is made.
constexpr char16_t kProbeName[] = u"write-probe";
// What the probe writes: more than a file system keeps inside its inode.
constexpr size_t kProbeBytes = 8192;

// Why a file that the document could not open is no settings document.
// The system's reason why `path` cannot be opened for reading.
std::string openingError(const std::u16string& path) {
  // The file is opened once more just to get errno, because the parser's result names only a kind
  // of failure. If this open succeeds, there is no errno to report and the fallback text is
  // returned.
  platform::OpenOptions reading;
  reading.read = true;
  const int descriptor = platform::openFile(platform::toSystemPath(path), reading);
  if (descriptor < 0) return std::strerror(errno);
  platform::closeFile(descriptor);
  return "the system gives no reason";
}

// Parses the file afresh, apart from the document, to sort the failure into a text for the user.
std::string unreadableReason(const std::u16string& path) {
  switch (XmlNode::parseFile(path).failure) {
    case XmlLoadFailure::kEmptyFile:
      return "it is empty";
    case XmlLoadFailure::kCannotOpen:
      return "it cannot be opened (" + openingError(path) + ")";
    default:
      return "it is not well-formed XML (damaged or cut short)";
  }
}

// Folds ASCII letters only: "Settings" equals "SETTINGS", but accented letters must match exactly.
// The length test keeps the loop inside both texts.
bool sameName(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

UserFolder findUserFolder() {
  UserFolder folder;
  folder.path = userDataFolder(u"", false);
  if (folder.path.empty()) return folder;
  if (!createDirectories(folder.path)) {
    folder.reason = std::strerror(errno);
    return folder;
  }
  // The probe name is appended directly because the folder path ends with a separator. The
  // replacement is never committed, so no file of that name appears.
  platform::AtomicReplacement probe(platform::toSystemPath(folder.path + kProbeName));
  const std::vector<char> bytes(kProbeBytes, ' ');
  if (!probe.isReady() || platform::fileWrite(probe.descriptor(), bytes.data(), bytes.size()) < 0) {
    folder.reason = std::strerror(errno);
    return folder;
  }
  folder.writable = true;
  return folder;
}

std::string createUserSettings(const std::u16string& path, const std::u16string& defaultsPath) {
  if (fileExists(path, false)) return std::string();
  // The first test found no plain file, so whatever this wider test finds is a folder.
  if (fileExists(path, true)) return "a folder stands in its place";
  if (!fileExists(defaultsPath, false)) {
    return "the default settings " + platform::utf16ToUtf8(defaultsPath) + " are missing";
  }
  if (!copyFile(path, defaultsPath, true)) return std::strerror(errno);
  platform::makeOwnerOnly(platform::toSystemPath(path));
  return std::string();
}

std::unique_ptr<beacon::Doc> openSettingsDefaults(const std::u16string& path) {
  if (path.empty() || !fileExists(path, false)) return nullptr;
  std::unique_ptr<beacon::Doc> defaults = beacon::createDoc(1);
  try {
    defaults->open(path);
  } catch (const nolt::exception&) {
    logWarning(Logger::instance(), false, u"The default settings '%ls' cannot be read; no keys are added from them.",
               path.c_str());
    return nullptr;
  }
  return defaults;
}

std::string openUserSettings(beacon::Doc& document, const std::u16string& path, const beacon::Doc* defaults) {
  try {
    document.open(path);
  } catch (const nolt::exception&) {
    return unreadableReason(path);
  }
  const XmlNode root = beacon::rootElement(document);
  const XmlNode wanted = defaults != nullptr ? beacon::rootElement(*defaults) : XmlNode();
  // Without a valid defaults root the name is not compared. With a defaults root <settings>,
  // <Settings> passes and <config> is refused. The document has already been opened by then, so
  // callers must go by the returned text.
  if (root.isEmpty() || (wanted.isValid() && !sameName(root.nameText(), wanted.nameText()))) {
    return "it has no <" + platform::utf16ToUtf8(wanted.isValid() ? wanted.nameText() : u"settings") +
           "> root element";
  }
  return std::string();
}

void completeFromDefaults(beacon::Doc& document, const beacon::Doc& defaults) {
  const int added = beacon::addMissingKeys(document, defaults);
  if (added > 0) {
    logDump(Logger::instance(), u"Settings: %d elements added from the defaults.", added);
  }
}

void reportStartProblem(const std::u16string& text) {
  logError(Logger::instance(), false, u"%ls", text.c_str());
  // A logger that already writes to standard error has shown the text, so printing it again would
  // double it.
  if (Logger::instance().writesToStandardError()) return;
  std::fprintf(stderr, "%s\n", platform::utf16ToUtf8(text).c_str());
  std::fflush(stderr);
}

namespace {
std::u16string g_startNotice;
}  // namespace

void noteStartNotice(const std::u16string& text) { g_startNotice = text; }

// Empties the slot as it reads it, so a second call gets an empty text.
std::u16string takeStartNotice() { return std::exchange(g_startNotice, std::u16string()); }

}  // namespace korvane
