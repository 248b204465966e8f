/*
 * Loads PNG and icon files through PixmapLoader and IconReader and compares the pixels with fixed
 * words, PIL and ImageMagick. The fixture runs two Python writers once into a temporary folder;
 * their manifests pair each file with its expectation, and several tests choose their files by
 * that text. A transparent pixel shows as the word kKey. Some tests size a pixmap before loading,
 * because a decoding fault empties it while a file of no known kind leaves it as it was. The last
 * tests run the command-line tool on the same files.
 */
#include "render/pixmap_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "render/icon_reader.h"
#include "render/image_list.h"
#include "render/pixmap.h"
#include "render/pixmap_set.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using testsupport::shellQuote;

constexpr std::uint32_t kKey = PixmapData::kKey;

using testsupport::wide;

std::vector<std::uint32_t> wordsOf(const PixmapData& p) {
  // An empty pixmap may have no buffer, so it is answered before any pointer arithmetic. Otherwise
  // the rows follow each other without gaps.
  if (p.isEmpty()) return {};
  return {p.pixels, p.pixels + p.width * p.height};
}

// The manifest lines "<name> <expectation...>" of a fixture writer.
std::vector<std::pair<std::string, std::string>> readManifest(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // The split is at the first space, so the expectation may hold spaces itself, as in error 58.
    // In a line without a space, npos + 1 wraps to 0 and both parts are the whole line. A missing
    // manifest gives no lines, which the tests notice by counting their cases.
    std::size_t space = line.find(' ');
    lines.emplace_back(line.substr(0, space), line.substr(space + 1));
  }
  return lines;
}

// The PNG and icon files of tools/fixtures, written once for the suite.
class ImageLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    for (const char* writer : {"gen_png.py", "gen_ico.py"}) {
      // Character 4 of the writer's name, p or i, picks the folder that png() and ico() read from.
      std::string command = "/usr/bin/python3 " + shellQuote(std::string(AMBREL_SOURCE_DIR "/tools/fixtures/") + writer) +
                            " " + shellQuote(dir_->path() + "/" + (writer[4] == 'p' ? "png" : "ico"));
      ASSERT_EQ(testsupport::runCommand(command).exitCode, 0) << writer;
    }
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::string png(const std::string& name) { return dir_->path() + "/png/" + name + ".png"; }
  static std::string ico(const std::string& name) { return dir_->path() + "/ico/" + name + ".ico"; }

  static std::unique_ptr<Pixmap> loaded(const std::string& path) {
    auto p = std::make_unique<Pixmap>();
    PixmapLoader::loadPixmap(*p, wide(path), PixmapLoader::kDetect);
    return p;
  }

  static std::unique_ptr<testsupport::TempDir> dir_;
};

std::unique_ptr<testsupport::TempDir> ImageLoadingTest::dir_;

TEST_F(ImageLoadingTest, AlphaBelowHalfAndColourKeysBecomeTheKey) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> firstRow;
  } cases[] = {
      {"alpha_threshold", {kKey, 0x28323C, kKey, 0x010203}},
      // Only exact 16-bit matches of the key: 0x1235 and 0x1334 stay.
      {"key_grey16", {kKey, 0x121212, 0x131313, kKey}},
      // Key 1 of 2-bit grey: value 3 (white) stays.
      {"key_grey2", {0x000000, kKey, 0xAAAAAA, 0xFFFFFF}},
  };
  // 16-bit grey keeps its high byte, 0x1235 giving 0x121212, so the key has to be compared before
  // the low byte is lost. 2-bit grey is spread in steps of 0x55, so value 2 gives 0xAA.
  for (const Case& c : cases) {
    auto p = loaded(png(c.name));
    // Asserted first, as the next line reads that many words from the buffer.
    ASSERT_GE(p->width * p->height, static_cast<int>(c.firstRow.size())) << c.name;
    std::vector<std::uint32_t> row(p->pixels, p->pixels + c.firstRow.size());
    EXPECT_EQ(row, c.firstRow) << c.name;
  }
}

TEST_F(ImageLoadingTest, StripsSplitIntoTheirImages) {
  auto loadedWhole = loaded(png("strip_16x16x4"));
  const Pixmap& whole = *loadedWhole;
  ASSERT_EQ(whole.width, 16);
  ASSERT_EQ(whole.height, 64);
  // A part is 16 rows of 16 words, so part k starts at word 256 * k.
  auto part = [&](int k) {
    return std::vector<std::uint32_t>(whole.pixels + 256 * k, whole.pixels + 256 * (k + 1));
  };
  struct Case {
    const char* name;
    int images, width, height;
  } cases[] = {{"strip_16x16x4", 4, 16, 16}, {"strip_16x16", 1, 16, 64}, {"strip_16x16x5", 5, 16, 16}};
  // The same 16 x 64 pixels come back as four images from strip_16x16x4 and as a single one from
  // strip_16x16.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageList list;
    list.add(1, 1);  // images are appended after what the list holds
    PixmapLoader::loadImages(list, wide(png(c.name)), PixmapLoader::kDetect);
    ASSERT_EQ(list.count(), 1 + c.images);
    for (int k = 0; k < c.images; ++k) {
      const PixmapData& image = list.at(1 + k);
      ASSERT_EQ(image.width, c.width);
      ASSERT_EQ(image.height, c.height);
      if (k < 4 && c.height == 16) {
        EXPECT_EQ(wordsOf(image), part(k)) << k;
      }
    }
    // Index 5 is the file's fifth image, since index 0 holds the one added above. It takes no
    // pixels from the strip and is filled with the key.
    if (c.images == 5) {
      EXPECT_EQ(wordsOf(list.at(5)), std::vector<std::uint32_t>(256, kKey));
    }
  }
  ImageList whole1;
  PixmapLoader::loadImages(whole1, wide(png("strip_16x16")), PixmapLoader::kPng);
  EXPECT_EQ(wordsOf(whole1.at(0)), wordsOf(whole));
}

// PIL reads each icon (alpha 0 where the mask has a hole); every pixel of
// ours equals its colour, or is the key where PIL's alpha is 0.
TEST_F(ImageLoadingTest, IconsMatchPil) {
  std::vector<std::string> files;
  std::string list;
  for (const auto& [name, expect] : readManifest(dir_->path() + "/ico/manifest.txt")) {
    if (expect == "pil" || expect.rfind("set", 0) == 0) {
      files.push_back(name);
      list += " " + shellQuote(ico(name));
    }
  }
  ASSERT_GT(files.size(), 10u);
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "for path in sys.argv[1:]:\n"
      "    im = Image.open(path)\n"
      "    # PIL orders the entries by size; the file's order is by offset.\n"
      "    for e in sorted(im.ico.entry, key=lambda e: e['offset']):\n"
      "        f = im.ico.frame(im.ico.entry.index(e)).convert('RGBA')\n"
      "        words = ['%06x' % (r << 16 | g << 8 | b) if a else 'key' for r, g, b, a in f.getdata()]\n"
      "        print(f.size[0], f.size[1], ' '.join(words))\n";
  testsupport::TempDir scratch;
  testsupport::writeFile(scratch.file("pil_icons.py"), script);
  testsupport::CommandResult pil = testsupport::runCommand("/usr/bin/python3 " + shellQuote(scratch.file("pil_icons.py")) + list);
  ASSERT_EQ(pil.exitCode, 0);
  // PIL prints one line per image in the order of its arguments, so the lines are used up while
  // `files` is walked in the same order. A file with too many or too few images would shift the
  // lines of those after it.
  std::istringstream lines(pil.output);
  int images = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ImageList icons;
    PixmapLoader::loadImages(icons, wide(ico(name)), PixmapLoader::kDetect);
    ASSERT_GE(icons.count(), 1);
    for (int i = 0; i < icons.count(); ++i) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream words(line);
      int w = 0, h = 0;
      words >> w >> h;
      const PixmapData& image = icons.at(i);
      ASSERT_EQ(image.width, w);
      ASSERT_EQ(image.height, h);
      std::vector<std::uint32_t> expected;
      for (std::string word; words >> word;) expected.push_back(word == "key" ? kKey : std::stoul(word, nullptr, 16));
      EXPECT_EQ(wordsOf(image), expected) << i;
      ++images;
    }
    // readFirst gives entry 0.
    EXPECT_EQ(wordsOf(*loaded(ico(name))), wordsOf(icons.at(0)));
  }
  // The icon set set3 holds three images and the other files one each, hence 2 more images than
  // files. The total also fails when images at the end were not loaded.
  EXPECT_EQ(images, static_cast<int>(files.size()) + 2);
}

TEST_F(ImageLoadingTest, BrokenIconsGiveNoImageOrKeyPixels) {
  int cases = 0;
  for (const auto& [name, expect] : readManifest(dir_->path() + "/ico/manifest.txt")) {
    if (expect == "pil" || expect.rfind("set", 0) == 0) continue;
    SCOPED_TRACE(name);
    ++cases;
    ImageList list;
    PixmapLoader::loadImages(list, wide(ico(name)), PixmapLoader::kIcon);
    Pixmap first;
    // Given a size first, so that a released pixmap can be told from one that was not touched.
    first.resize(2, 2);
    PixmapLoader::loadPixmap(first, wide(ico(name)), PixmapLoader::kDetect);
    if (expect == "empty") {
      EXPECT_EQ(list.count(), 0);  // an entry that does not decode adds no image
      EXPECT_EQ(first.pixels, nullptr);  // released
      continue;
    }
    ASSERT_EQ(list.count(), 1);
    int keys = 0;
    for (std::uint32_t w : wordsOf(list.at(0))) keys += w == kKey;
    // The whole text is compared, such as keyed 3 for three key pixels, so an expectation of
    // another form fails too.
    EXPECT_EQ("keyed " + std::to_string(keys), expect);
    EXPECT_EQ(wordsOf(first), wordsOf(list.at(0)));
  }
  EXPECT_GE(cases, 6);
}

TEST_F(ImageLoadingTest, IconEntriesPastTheFileAreNotRead) {
  // A directory announcing 200 entries with none present, and a file
  // shorter than its directory.
  const std::uint8_t directory[] = {0, 0, 1, 0, 200, 0};
  ImageList list;
  IconReader(directory, sizeof directory).readAll(list);
  EXPECT_EQ(list.count(), 0);
  Pixmap p;
  p.resize(1, 1);
  IconReader(directory, 4).readFirst(p);
  EXPECT_TRUE(p.isEmpty());
}

// Faults log the decoder's code as a warning and leave the pixmap empty;
// files that are empty, missing or of no known kind load nothing silently.
TEST_F(ImageLoadingTest, FaultsAreLoggedWithTheDecodersCode) {
  testsupport::TempDir logDir;
  ASSERT_TRUE(Logger::instance().openFile(wide(logDir.file("log.txt"))));
  std::vector<std::pair<std::string, int>> faults;
  for (const auto& [name, expect] : readManifest(dir_->path() + "/png/manifest.txt")) {
    if (expect.rfind("error ", 0) == 0) faults.emplace_back(name, std::stoi(expect.substr(6)));
  }
  ASSERT_GT(faults.size(), 40u);
  for (const auto& [name, code] : faults) {
    Pixmap p;
    p.resize(3, 3);
    PixmapLoader::loadPixmap(p, wide(png(name)), PixmapLoader::kPng);
    EXPECT_TRUE(p.isEmpty()) << name;
    ImageList list;
    PixmapLoader::loadImages(list, wide(png(name)), PixmapLoader::kPng);
    EXPECT_EQ(list.count(), 0) << name;
  }
  testsupport::writeFile(logDir.file("empty.png"), "");
  testsupport::writeFile(logDir.file("text.png"), "neither kind");
  // The last name is the folder itself. A log line from any of these would break the count below,
  // which allows exactly two lines per faulty file.
  for (const std::string& quiet : {logDir.file("empty.png"), logDir.file("text.png"), logDir.file("missing.png"), logDir.path()}) {
    Pixmap p;
    p.resize(2, 1);
    PixmapLoader::loadPixmap(p, wide(quiet), PixmapLoader::kDetect);
    EXPECT_EQ(p.width, 2) << quiet;  // left as it was
  }
  // The log belongs to the whole process, so it goes back to standard error before the file is
  // read and its folder goes away.
  Logger::instance().useStandardError();

  std::istringstream log(testsupport::readFile(logDir.file("log.txt")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2 * faults.size());
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const std::string expected = "PNG loading generated error : " + std::to_string(faults[i].second);
    for (const std::string& line : {lines[2 * i], lines[2 * i + 1]}) {
      // Just the start and the end are compared, as the text between them is not part of this
      // test.
      EXPECT_EQ(line.substr(0, 4), "WRN ") << faults[i].first;
      EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << faults[i].first;
    }
  }
}

// `args` reaches the shell as it is, so callers quote their paths.
std::string tool(const std::string& args) { return std::string(AMBREL_DEV_TOOL) + " image " + args; }

// ambrel-dev image prints ImageMagick's digest of the RGBA bytes, or the
// decoder's code with the warning.
TEST_F(ImageLoadingTest, ToolPrintsDigestsAndCodes) {
  for (const char* name : {"c3d4i1", "key_rgb8", "extra_data"}) {
    // sha256sum prints 64 hex digits and then a file name, so the first 64 characters are the
    // digest. The format given to identify has no line end, which lets the expected line be put
    // together as width, height and digest.
    testsupport::CommandResult magick = testsupport::runCommand(
        "/usr/bin/convert " + shellQuote(png(name)) + " -depth 8 rgba:- 2>/dev/null | sha256sum");
    testsupport::CommandResult size =
        testsupport::runCommand("/usr/bin/identify -format '%w %h' " + shellQuote(png(name)) + " 2>/dev/null");
    testsupport::CommandResult ours = testsupport::runCommand(tool(shellQuote(png(name)) + " --rgba"));
    ASSERT_EQ(ours.exitCode, 0);
    EXPECT_EQ(ours.output, size.output + " " + magick.output.substr(0, 64) + "\n") << name;
  }
  // The redirection brings the warning into the output. The last nine characters, line end
  // included, are the tool's own report of the code.
  testsupport::CommandResult fault = testsupport::runCommand(tool(shellQuote(png("adler")) + " 2>&1"));
  EXPECT_NE(fault.output.find("WRN "), std::string::npos);
  EXPECT_NE(fault.output.find("PNG loading generated error : 58"), std::string::npos);
  EXPECT_EQ(fault.output.substr(fault.output.size() - 9), "error 58\n");
}

// The images of a strip and of an icon set, side by side in a PNG for
// people to look at; an opaque image survives the round trip exactly.
TEST_F(ImageLoadingTest, ToolWritesImagesSideBySide) {
  std::filesystem::create_directories(AMBREL_TEST_PICTURE_DIR);
  struct Case {
    std::string source, out;
    int lines;
  } cases[] = {{png("strip_16x16x4"), AMBREL_TEST_PICTURE_DIR "/strip.png", 4},
               {ico("set3"), AMBREL_TEST_PICTURE_DIR "/icons.png", 3}};
  for (const Case& c : cases) {
    // A picture from an earlier run would otherwise satisfy pngcheck when the tool writes none.
    std::filesystem::remove(c.out);
    testsupport::CommandResult listed = testsupport::runCommand(tool(shellQuote(c.source) + " --list --out " + shellQuote(c.out)));
    ASSERT_EQ(listed.exitCode, 0) << c.source;
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), c.lines) << listed.output;
    EXPECT_EQ(testsupport::runCommand("pngcheck -q " + shellQuote(c.out)).exitCode, 0) << c.out;
  }
  testsupport::TempDir scratch;
  const std::string copy = scratch.file("copy.png");
  ASSERT_EQ(testsupport::runCommand(tool(shellQuote(png("c2d8i1")) + " --out " + shellQuote(copy))).exitCode, 0);
  // The AE metric counts the pixels that differ and is printed on standard error, hence the
  // redirection; null: throws the difference picture away.
  testsupport::CommandResult compare = testsupport::runCommand(
      "/usr/bin/compare -metric AE " + shellQuote(png("c2d8i1")) + " " + shellQuote(copy) + " null: 2>&1");
  EXPECT_EQ(compare.output, "0");
}

}  // namespace
}  // namespace ptolemaios
