/*
 * Checks how TranslatorRC loads a dictionary of source and target texts and how it looks up texts
 * and string ids. The fixture tests keep lang.qmm and lang.strings side by side in a temporary
 * directory, open the language library on their common base name and build the translator from
 * that library. A test that needs a .qmm therefore writes it before making either object. What the
 * translator reports is seen in two places: the message boxes collected by the fixture's handler
 * and the log file the fixture opens. The reader is also called directly on raw bytes to pin down
 * its bounds.
 */
#include "app/TranslatorRC.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "platform_gui/language_library.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using korvane::TranslatorRC;

// Writes a .qmm file from a signature, a count and pairs with python's
// struct, independently of the reader.
void writeQmm(const std::string& path, const std::string& signature, int count,
              const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& tail = "") {
  // Layout written: signature, 16-bit little-endian count, then each text as UTF-16LE ended by a
  // 16-bit zero, so "ab" takes 6 bytes. The count is taken as given and not derived from the
  // pairs, so the two may disagree.
  std::string script =
      "import struct, sys\n"
      "sig, count, path, tail = sys.argv[1].encode('latin-1'), int(sys.argv[2]), sys.argv[3], sys.argv[4]\n"
      "data = sig + struct.pack('<H', count)\n"
      "for line in sys.stdin.read().splitlines():\n"
      "    source, target = line.split('\\t')\n"
      "    for text in (source, target):\n"
      "        data += text.encode('utf-16-le') + struct.pack('<H', 0)\n"
      "data += bytes.fromhex(tail)\n"
      "open(path, 'wb').write(data)\n";
  std::string input;
  // Each pair becomes one line split at a tab, so a text holding a tab or a line break would not
  // survive the trip.
  for (const auto& [source, target] : pairs) input += source + "\t" + target + "\n";
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("qmm.py"), script);
  testsupport::writeFile(dir.file("pairs.txt"), input);
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(dir.file("qmm.py")) + " " + testsupport::shellQuote(signature) +
      " " + std::to_string(count) + " " + testsupport::shellQuote(path) + " '" + tail + "' < " +
      testsupport::shellQuote(dir.file("pairs.txt")));
  // A fatal assertion in a helper leaves only the helper: the calling test is marked as failed but
  // carries on.
  ASSERT_EQ(r.exitCode, 0);
}

// Owns copies of both texts, because the handler receives them as views.
struct Box {
  std::u16string caption, text;
};

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))));
    // Answering No keeps the process alive after an error box, so the test can go on to look at
    // the box, the log and the translator.
    platform::setMessageBoxHandler([this](std::u16string_view caption, std::u16string_view text, unsigned) {
      boxes_.push_back(Box{std::u16string(caption), std::u16string(text)});
      return platform::kIdNo;
    });
  }
  void TearDown() override {
    // The handler captures this, so it has to be gone before the fixture is.
    platform::setMessageBoxHandler(nullptr);
    Logger::instance().useStandardError();
  }

  // A library whose string table holds `strings` (lines "id<TAB>text").
  std::unique_ptr<platform::LanguageLibrary> library(const std::string& strings = "") {
    // The version line comes first, the caller's rows follow; with no argument the string table
    // has no entries.
    testsupport::writeFile(dir_.file("lang.strings"), "#version 1.0.0\n" + strings);
    std::string error;
    auto opened = platform::LanguageLibrary::open(dir_.file("lang"), error);
    EXPECT_NE(opened, nullptr) << error;
    return opened;
  }
  std::string log() const { return testsupport::readFile(dir_.file("log.txt")); }

  testsupport::TempDir dir_;
  std::vector<Box> boxes_;
};

TEST_F(TranslatorTest, SourceTextsTranslateExactlyWithTheLaterPairWinning) {
  // "Shop" is listed twice on purpose and both entries count towards the 3; "shop" shows that case
  // matters.
  writeQmm(dir_.file("lang.qmm"), "qmm\x01", 3, {{"Shop", "Laden"}, {"shop", "x"}, {"Shop", "Geschäft"}});
  auto lib = library();
  TranslatorRC translator(lib.get());
  EXPECT_EQ(translator.translateText(u"Shop"), u"Geschäft");
  EXPECT_EQ(translator.translateText(u"shop"), u"x");
  EXPECT_EQ(translator.translateText(u"Unknown"), u"Unknown");
  localisation::ATranslator& asInterface = translator;
  EXPECT_EQ(asInterface.translate(u"Shop"), u"Geschäft");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(log(), "");
}

TEST_F(TranslatorTest, AnEmptyDictionaryIsNoError) {
  writeQmm(dir_.file("lang.qmm"), "qmm\x01", 0, {});
  auto lib = library();
  TranslatorRC translator(lib.get());
  EXPECT_TRUE(translator.dictionary().empty());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(log(), "");
}

TEST_F(TranslatorTest, MissingOrCorruptedDictionariesAskWhetherToExit) {
  struct Case {
    const char* name;
    const char* signature;  // null: no .qmm file
    const char16_t* box;
  };
  const Case cases[] = {
      {"corrupted", "qmm\x02", u"Corrupted Dictionary!\nExit?(recommended)\n"},
      {"missing", nullptr, u"Can't load language translations!\nExit?(recommended)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    // Removes what the previous case wrote; the result is ignored since there may be no such file
    // yet.
    std::remove(dir_.file("lang.qmm").c_str());
    if (c.signature != nullptr) writeQmm(dir_.file("lang.qmm"), c.signature, 1, {{"Shop", "Laden"}});
    ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))));
    auto lib = library();
    TranslatorRC translator(lib.get());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, u"Error");
    EXPECT_EQ(boxes_[0].text, c.box);
    std::string firstLine = platform::utf16ToUtf8(c.box);
    // Cuts the box text at its first line break, giving for example "Corrupted Dictionary!", which
    // must follow a space in the log entry.
    firstLine = firstLine.substr(0, firstLine.find('\n'));
    EXPECT_EQ(log().rfind("ERR ", 0), 0u);
    EXPECT_NE(log().find(" " + firstLine + "\nExit?(recommended)\n"), std::string::npos) << log();
    // After No the translator stays usable and hands source texts back unchanged.
    EXPECT_EQ(translator.translateText(u"Shop"), u"Shop");
  }
}

TEST_F(TranslatorTest, AnsweringYesEndsTheProgram) {
  auto lib = library();
  // No .qmm exists here, so the constructor asks. The statement runs in a child process, which
  // leaves the parent's handler alone; exit code 3 would show that the constructor had returned
  // after a Yes.
  EXPECT_EXIT(
      {
        platform::setMessageBoxHandler([](std::u16string_view, std::u16string_view, unsigned) {
          return platform::kIdYes;
        });
        TranslatorRC translator(lib.get());
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TranslatorReadTest, ReadsOnlyWithinTheResource) {
  // Five pairs announced: one whole, one cut inside its translation, and an
  // odd byte at the end.
  std::string bytes = testsupport::runPython(
      "import struct, sys\n"
      "z = struct.pack('<H', 0)\n"
      "d = b'qmm\\x01' + struct.pack('<H', 5)\n"
      "d += 'ab'.encode('utf-16-le') + z + 'AB'.encode('utf-16-le') + z\n"
      "d += 'cd'.encode('utf-16-le') + z + 'CD'.encode('utf-16-le') + b'E'\n"
      "sys.stdout.write(d.hex())\n");
  struct Case {
    const char* name;
    size_t size;  // bytes taken from the start
    size_t pairs;
    TranslatorRC::ReadResult result;
  };
  // Two hex digits make one byte. The whole is 29 bytes: 6 of header, 12 for the full pair, 6 for
  // "cd" and 5 for the cut rest.
  const size_t whole = bytes.size() / 2;
  // Once signature and count are complete, a short resource still counts as read and keeps its
  // whole pairs. Size 8 leaves one unit of the first source, size 5 cuts the count in half.
  const Case cases[] = {
      {"cut pair and odd byte", whole, 1, TranslatorRC::ReadResult::kRead},
      {"ends inside the first source", 8, 0, TranslatorRC::ReadResult::kRead},
      {"count only", 6, 0, TranslatorRC::ReadResult::kRead},
      {"no count", 5, 0, TranslatorRC::ReadResult::kCorrupted},
      {"empty", 0, 0, TranslatorRC::ReadResult::kCorrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A heap block of exactly the resource's size, so a read past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.size > 0 ? c.size : 1]);
    for (size_t i = 0; i < c.size; ++i) exact[i] = static_cast<uint8_t>(std::stoi(bytes.substr(2 * i, 2), nullptr, 16));
    TranslatorRC::Dictionary dictionary;
    EXPECT_EQ(TranslatorRC::readDictionary(exact.get(), c.size, dictionary), c.result);
    EXPECT_EQ(dictionary.size(), c.pairs);
    if (c.pairs == 1) {
      EXPECT_EQ(dictionary.at(u"ab"), u"AB");
    }
  }
}

TEST_F(TranslatorTest, TextIdsComeFromTheStringTable) {
  writeQmm(dir_.file("lang.qmm"), "qmm\x01", 0, {});
  std::string long300(300, 'w');
  // 253 units and then a character outside the basic plane: the cut at 254
  // units would split it.
  std::string splitPair = std::string(253, 'v') + "\xF0\x9F\x98\x80" + "tail";
  // Id 9 has an empty text and is expected to read like the absent id 6.
  auto lib = library("5\tShop\n7\t" + long300 + "\n8\t" + splitPair + "\n9\t\n");
  TranslatorRC translator(lib.get());
  struct Case {
    uint32_t id;
    std::u16string text;
  };
  // Id 0 gives an empty text, not the "not found" one. Id 7 is cut from 300 to 254 units; id 8
  // ends at 253, because unit 254 would be the first half of a surrogate pair.
  const Case cases[] = {
      {0, u""},
      {5, u"Shop"},
      {6, u"String not found"},
      {9, u"String not found"},
      {7, std::u16string(254, u'w')},
      {8, std::u16string(253, u'v')},
      {0x80000000u, u"String not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(translator.translateId(c.id), c.text) << c.id;
  EXPECT_EQ(static_cast<localisation::ATranslator&>(translator).text(5), u"Shop");
}

}  // namespace
