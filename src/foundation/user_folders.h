// Where the current user's documents live: "<application data>/Ambrel/
// <major_ver>[.<minor_ver>]/" with the version values read from the registry
// (see registry_settings.h), or a fallback folder the caller passes when the
// system offers no application-data folder or the folder cannot be made.
// Paths are UTF-16; folders end in a separator. Nothing here throws.
#ifndef AMBREL_FOUNDATION_USER_FOLDERS_H_
#define AMBREL_FOUNDATION_USER_FOLDERS_H_

#include <string>
#include <string_view>

// The per-user data folder of this program version, created (with its
// parents) when `create` is set; `fallback` unchanged when there is no
// application-data folder, or when it had to be created and could not be.
// With "major_ver" 7 and "minor_ver" 1: "<appdata>/Ambrel/7.1/"; with only
// "minor_ver" 1: "<appdata>/Ambrel/.1/"; with neither: "<appdata>/Ambrel/".
std::u16string userDataFolder(std::u16string_view fallback, bool create);

// The entry the program calls; the same as userDataFolder.
std::u16string userAppDataFolder(std::u16string_view fallback, bool create);

// The user's copy of a document: userAppDataFolder (created; falling back to
// the folder of `path`) followed by the file name of `path`. So
// "/opt/ambrel/settings.xml" gives "<per-user folder>settings.xml", or
// "/opt/ambrel/settings.xml" itself when there is no per-user folder.
void settingsFilePair(std::u16string_view path, std::u16string& userPath);

#endif  // AMBREL_FOUNDATION_USER_FOLDERS_H_
