/*
 * Writes the atlas document and the folders around it below one temporary folder, then opens an
 * AtlasTree on the result. Each document passes through writeXml, so malformed XML fails the test
 * that wrote it.
 */
#include "support/mapdata/atlas_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text_codec.h"

namespace atlas_fixture {

using testsupport::shellQuote;

void writeXml(const std::string& path, const std::string& body) {
  testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body);
  // xmllint's complaints go to standard error, so they are redirected into the output that the
  // failure message shows.
  auto r = testsupport::runCommand("xmllint --noout " + shellQuote(path) + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << path << ": " << r.output;
}

std::string sheet(const std::string& id, const std::string& inner) {
  return "<sheet><id>" + id + "</id>" + inner + "</sheet>";
}

void Folder::writeAtlas(const std::string& sheets, const std::string& app) {
  writeXml(atlasPath(), "<root><atlas>" + sheets + "</atlas><app>" + app + "</app></root>");
}

std::string Folder::folder(const std::string& name) const {
  std::string path = dir_.file(name);
  std::filesystem::create_directories(path);
  return path + "/";
}

void Folder::touch(const std::string& folderName, const std::string& name) const {
  // folder() creates the directory first, so the file always has a place to go.
  testsupport::writeFile(folder(folderName) + name, "");
}

std::unique_ptr<AtlasTree> Folder::open() const { return std::make_unique<AtlasTree>(wide(atlasPath())); }

}  // namespace atlas_fixture
