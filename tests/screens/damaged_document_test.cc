// Damaged per-user documents: moved aside when they can be; when the rename
// fails (here a folder already takes the copy's name, which no rename may
// replace, even for root) the file stays byte for byte, one error names it,
// and neither the reader nor the writers of its document replace or delete
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "screens/AvoidedLinksDocument.h"
#include "screens/DamagedDocument.h"
#include "screens/NamedSets.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using testsupport::readFile;
using testsupport::wide;
using testsupport::writeFile;

constexpr char kCut[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<disabled_links><link><name>Landstrasse";

TEST(DamagedDocumentTest, SoundAndMissingDocumentsStayWhereTheyAre) {
  testsupport::TempDir dir;
  const std::string sound = dir.file("disabled_links.xml");
  writeFile(sound, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<disabled_links/>\n");
  EXPECT_FALSE(moveAsideWhenDamaged(wide(sound), u"disabled_links"));
  EXPECT_FALSE(moveAsideWhenDamaged(wide(dir.file("none.xml")), u"disabled_links"));
  EXPECT_TRUE(std::filesystem::exists(sound));
  EXPECT_FALSE(std::filesystem::exists(sound + ".damaged"));
  // Another root is damage for this document.
  EXPECT_TRUE(moveAsideWhenDamaged(wide(sound), u"routing_points"));
  EXPECT_TRUE(std::filesystem::exists(sound + ".damaged"));
}

TEST(DamagedDocumentTest, AFileThatCannotBeMovedAsideIsKeptAndNotWrittenOver) {
  struct Case {
    const char* name;
    const char16_t* root;
    std::function<void(const std::u16string&)> write;
  };
  const std::vector<AvoidedLink> links = {{u"Landstrasse", {78, 1, 2}}};
  const Case cases[] = {
      {"disabled_links.xml", u"disabled_links",
       [](const std::u16string& path) { EXPECT_THROW(writeAvoidedLinks(path, {}), nolt::exception); }},
      {"disabled_links.xml", u"disabled_links",
       [&](const std::u16string& path) { EXPECT_THROW(writeAvoidedLinks(path, links), nolt::exception); }},
      {"last_pts.nn2.xml", u"routing_points",
       [](const std::u16string& path) {
         EXPECT_THROW(writeNamedSet(path, u"Home", {}, [] { return true; }), nolt::exception);
       }},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    testsupport::LogFileCapture log(dir);
    const std::string path = dir.file(c.name);
    writeFile(path, kCut);
    std::filesystem::create_directory(path + ".damaged");
    EXPECT_TRUE(moveAsideWhenDamaged(wide(path), c.root)) << c.name;
    EXPECT_EQ(readFile(path), kCut) << c.name;
    EXPECT_EQ(log.count("cannot be moved aside"), 1u) << c.name;
    c.write(wide(path));
    EXPECT_EQ(readFile(path), kCut) << c.name;
  }
  // The reader starts with no links and leaves the file.
  testsupport::TempDir dir;
  const std::string path = dir.file("disabled_links.xml");
  writeFile(path, kCut);
  std::filesystem::create_directory(path + ".damaged");
  EXPECT_TRUE(readAvoidedLinks(wide(path)).empty());
  EXPECT_EQ(readFile(path), kCut);
}

}  // namespace
}  // namespace korvane
