/*
 * Puts the font folders on disk and runs the outside programs that the font tests compare with.
 * fontFolders asks sharedRoot once per process; that returns an existing set at once, or lets
 * makeFolders fill a folder of its own and renames it into place. A set built while the test has a
 * failure is used by its own process and is not renamed.
 */
#include "render/font_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include <unistd.h>

namespace rendertest {
namespace {

std::string systemFont(const std::string& pattern) {
  // The format has no line end, so the output is the bare path and can be used as it is.
  testsupport::CommandResult result =
      testsupport::runCommand("fc-match -f '%{file}' " + testsupport::shellQuote(pattern));
  EXPECT_EQ(result.exitCode, 0) << pattern;
  return result.output;
}

// Builds the folders below `root`.
void makeFolders(const std::string& root) {
  namespace fs = std::filesystem;
  FontFolders folders{root + "/dejavu", root + "/mixed", root + "/tahoma", systemFont("DejaVu Sans")};
  const std::string bold = systemFont("DejaVu Sans:bold");
  const std::string mono = systemFont("DejaVu Sans Mono");
  const std::string generated = root + "/generated";
  for (const std::string& folder : {folders.dejavu, folders.mixed, folders.tahoma, generated}) {
    fs::create_directories(folder);
  }
  testsupport::CommandResult result = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/gen_fonts.py") +
      " " + testsupport::shellQuote(folders.sans) + " " + testsupport::shellQuote(mono) + " " +
      testsupport::shellQuote(generated));
  EXPECT_EQ(result.exitCode, 0) << "gen_fonts.py failed";
  // copy_file throws when the target exists, so `root` must not hold an earlier set.
  fs::copy_file(bold, folders.dejavu + "/DejaVuSans-Bold.ttf");
  fs::copy_file(folders.sans, folders.dejavu + "/DejaVuSans.ttf");
  fs::copy_file(mono, folders.dejavu + "/DejaVuSansMono.ttf");
  fs::copy_file(folders.sans, folders.mixed + "/DejaVuSans.ttf");
  for (const char* name : {"collection.ttc", "symbol.ttf", "bitmap.ttf"}) {
    fs::copy_file(generated + "/" + name, folders.mixed + "/" + name);
  }
  fs::copy_file(generated + "/tahoma.ttf", folders.tahoma + "/tahoma.ttf");
}

// The folders are made once per build tree and fixture script (writing them
// takes longer than most tests): built in a fresh folder and renamed into
// place, so that test programs running side by side never see half a set.
std::string sharedRoot() {
  namespace fs = std::filesystem;
  const std::string script = testsupport::readFile(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/gen_fonts.py");
  // A changed script or another font path gives another folder name and so a new set. The font
  // file's content is not part of the key.
  const std::string key = std::to_string(std::hash<std::string>()(script + systemFont("DejaVu Sans")));
  const std::string root = std::string(AMBREL_TEST_PICTURE_DIR) + "/../test-fonts-" + key;
  if (fs::exists(root)) return root;
  // The process id keeps builds that run side by side apart, and a sibling of `root` can be
  // renamed without copying.
  const std::string building = root + ".tmp" + std::to_string(::getpid());
  fs::remove_all(building);
  makeFolders(building);
  if (testing::Test::HasFailure()) return building;  // a broken set is never shared
  std::error_code error;
  fs::rename(building, root, error);  // fails harmlessly when another program was first
  // After a successful rename nothing is left under this name; after a failed one this removes the
  // surplus copy.
  fs::remove_all(building, error);
  return root;
}

}  // namespace

const FontFolders& fontFolders() {
  // Runs at the first call, which belongs inside a test, where failed commands can be reported.
  static const FontFolders folders = [] {
    const std::string root = sharedRoot();
    return FontFolders{root + "/dejavu", root + "/mixed", root + "/tahoma", systemFont("DejaVu Sans")};
  }();
  return folders;
}

std::string ftOracle(const std::string& arguments) {
  testsupport::CommandResult result = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/ft_oracle.py") + " " +
      arguments);
  EXPECT_EQ(result.exitCode, 0) << "ft_oracle.py " << arguments;
  return result.output;
}

void scanFolders(ptolemaios::PoolFont& pool, const std::vector<std::string>& folders) {
  pool.init();
  for (const std::string& folder : folders) pool.addFontFolder(platform::utf8ToUtf16(folder));
  pool.discoverFonts();
}

}  // namespace rendertest
