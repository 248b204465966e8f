/*
 * Checks how the folder for a user's settings is found: a base folder from XDG_CONFIG_HOME or
 * HOME, then Ambrel, then a version read from a registry file in INI form. Some tests start the
 * command line tool in an emptied environment and compare the path it prints, others call the
 * functions in this process. The latter change state that the whole process shares, the
 * environment and the identifier in RegistrySettings, and put it back afterwards.
 */
#include "foundation/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "foundation/registry_settings.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using testsupport::shellQuote;
using testsupport::writeFile;

// Sets (or, with nullopt, removes) environment variables for the life of the
// object and restores them afterwards.
class ScopedEnvironment {
 public:
  // A name that was not set before is saved as nullopt, so the destructor removes it again and
  // does not leave it behind as an empty variable.
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // Copied into a string at once, because the pointer from getenv may no longer hold the old
      // value after setenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) set(name, value);
  }

 private:
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      // The 1 lets setenv replace a value that is already there; with 0 the old one would stay.
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// Ends with a line break so that value lines can be appended directly.
const char kKey[] = "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\n";

// Runs "ambrel-dev userdir /fb/" in an environment of exactly `environment`.
std::string userDir(const std::string& environment) {
  // With env -i the HOME of whoever runs the tests cannot decide the result. The environment goes
  // into the shell command as it stands, so callers quote the paths in it.
  auto result = testsupport::runCommand("env -i " + environment + " " + shellQuote(AMBREL_DEV_TOOL) + " userdir /fb/");
  EXPECT_EQ(result.exitCode, 0);
  return result.output;
}

TEST(UserFoldersTest, PerUserFolderFromTheEnvironmentAndTheRegistry) {
  struct Case {
    // The two numbers are joined by a point, 7 and 1 giving 7.1. Without major_ver the folder is
    // ".1", and with neither number the path ends at Ambrel.
    std::string registry;
    std::string extraEnvironment;
    std::string expected;  // relative to the temporary folder
  } cases[] = {
      {std::string(kKey) + "major_ver=7\nminor_ver=1\n", "", "/.config/Ambrel/7.1/"},
      {std::string(kKey) + "major_ver=7\nminor_ver=1\n", "XDG_CONFIG_HOME=@/xdg", "/xdg/Ambrel/7.1/"},
      {"; any case\r\n[software\\brastovel\\SET\\Glenmoor_7]\r\n MAJOR_VER = 7 \r\nMinor_Ver=1\r\n", "",
       "/.config/Ambrel/7.1/"},
      {std::string(kKey) + "minor_ver=1\n", "", "/.config/Ambrel/.1/"},
      {std::string(kKey) + "other=1\n", "", "/.config/Ambrel/"},
      {"[SOFTWARE\\Brastovel\\Set\\]\nmajor_ver=9\n", "", "/.config/Ambrel/"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    writeFile(dir.file("reg.ini"), c.registry);
    std::string extra = c.extraEnvironment;
    // The temporary path is not known when the table is written, so "@" holds its place. The check
    // for an empty string is needed: find would return npos there and replace would throw.
    if (!extra.empty()) extra.replace(extra.find('@'), 1, dir.path());
    std::string output = userDir("HOME=" + shellQuote(dir.path()) + " AMBREL_REGISTRY_FILE=" +
                                 shellQuote(dir.file("reg.ini")) + " " + extra);
    EXPECT_EQ(output, dir.path() + c.expected + "\n") << c.registry;
    // The printed path is not enough; the tool must also have made the folder, with its missing
    // parents.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + c.expected)) << c.registry;
  }
}

TEST(UserFoldersTest, FallbackWhenThereIsNoFolder) {
  testsupport::TempDir dir;
  writeFile(dir.file("reg.ini"), std::string(kKey) + "major_ver=7\n");
  EXPECT_EQ(userDir(""), "/fb/\n");
  EXPECT_EQ(userDir("AMBREL_REGISTRY_FILE=" + shellQuote(dir.file("reg.ini"))), "/fb/\n");
  // A relative HOME counts as none. Otherwise folders would appear under whatever directory the
  // tool was started in.
  EXPECT_EQ(userDir("HOME=relative/home"), "/fb/\n");
  // The one entry is reg.ini, so the runs above left nothing here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // The folder cannot be made, even by root: a plain file stands in its way.
  writeFile(dir.file(".config"), "");
  EXPECT_EQ(userDir("HOME=" + shellQuote(dir.path()) + " AMBREL_REGISTRY_FILE=" + shellQuote(dir.file("reg.ini"))),
            "/fb/\n");
}

TEST(UserFoldersTest, SettingsFilePairPlacesDocumentsInTheUserFolder) {
  testsupport::TempDir dir;
  writeFile(dir.file("reg.ini"), std::string(kKey) + "major_ver=7\nminor_ver=1\n");
  RegistrySettings& registry = RegistrySettings::instance();
  std::u16string savedIdentifier = registry.identifier;
  registry.identifier = u"glenmoor_7";
  std::u16string userPath;
  {
    ScopedEnvironment env({{"HOME", dir.path()},
                           {"XDG_CONFIG_HOME", std::nullopt},
                           {"AMBREL_REGISTRY_FILE", dir.file("reg.ini")}});
    // The file name alone is carried over; /opt/ambrel plays no part while a user folder can be
    // had.
    settingsFilePair(u"/opt/ambrel/settings.xml", userPath);
    EXPECT_EQ(platform::utf16ToUtf8(userPath), dir.path() + "/.config/Ambrel/7.1/settings.xml");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/.config/Ambrel/7.1"));
    EXPECT_EQ(userDataFolder(u"/fb/", false), platform::utf8ToUtf16(dir.path() + "/.config/Ambrel/7.1/"));
  }
  {
    ScopedEnvironment env({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}});
    settingsFilePair(u"/opt/ambrel/settings.xml", userPath);
    EXPECT_EQ(userPath, u"/opt/ambrel/settings.xml");
    // A bare name has no folder to fall back on, so the answer gets "./" in front.
    settingsFilePair(u"settings.xml", userPath);
    EXPECT_EQ(userPath, u"./settings.xml");
  }
  registry.identifier = savedIdentifier;
}

TEST(RegistrySettingsTest, ReadsValuesCaseInsensitivelyAndAfresh) {
  testsupport::TempDir dir;
  ScopedEnvironment env({{"AMBREL_REGISTRY_FILE", dir.file("reg.ini")}});
  // The file starts with a byte order mark, which has to be skipped for the first section to be
  // found. Blanks around a value are dropped but the one inside it stays, and of the two patch_ver
  // lines the first counts.
  writeFile(dir.file("reg.ini"),
            "\xEF\xBB\xBF[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\n"
            "Atlas = /opt/ambrel/atlas \xc3\xa9.xml \n"
            "maps=\n"
            "patch_ver=3\n"
            "patch_ver=4\n"
            "[SOFTWARE\\Brastovel\\Set\\]\n"
            "Atlas=no identifier\n"
            "[SOFTWARE\\Brastovel\\Set\\other]\n"
            "major_ver=8\n");
  RegistrySettings& registry = RegistrySettings::instance();
  std::u16string savedIdentifier = registry.identifier;

  EXPECT_EQ(RegistrySettings::read(u"atlas", u"GLENMOOR_7"), u"/opt/ambrel/atlas \u00e9.xml");
  EXPECT_EQ(RegistrySettings::read(u"maps", u"glenmoor_7"), u"");
  EXPECT_EQ(RegistrySettings::read(u"patch_ver", u"glenmoor_7"), u"3");
  EXPECT_EQ(RegistrySettings::read(u"major_ver", u"glenmoor_7"), u"");  // only under another key
  EXPECT_EQ(RegistrySettings::read(u"Atlas", u"missing"), u"");
  // An empty identifier still names a section, the one whose key ends in a backslash.
  registry.identifier = u"";
  EXPECT_EQ(registry.value(u"Atlas"), u"no identifier");
  registry.identifier = u"other";
  EXPECT_EQ(registry.value(u"major_ver"), u"8");
  // Nothing is cached: a changed file is seen at the next read.
  writeFile(dir.file("reg.ini"), "[SOFTWARE\\Brastovel\\Set\\other]\nmajor_ver=9");
  // The last line of the new file has no line break and must be read all the same.
  EXPECT_EQ(registry.value(u"major_ver"), u"9");
  std::filesystem::remove(dir.file("reg.ini"));
  EXPECT_EQ(registry.value(u"major_ver"), u"");
  registry.identifier = savedIdentifier;
}

}  // namespace
