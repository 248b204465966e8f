// The canonical Huffman codec against tools/fixtures/tcb.py, a second reading
// of the codebook format and its code.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/text_codec.h"
#include "storage/compress.h"
#include "support/test_support.h"

namespace {

using storagetest::lines;

using storagetest::runFixture;
using storagetest::wide;
using tie_engine::CodeBuffer;
using tie_engine::CompressCanHuff;

// 5,000 words of Latin, Greek and Cyrillic letters, the letters of each
// alphabet drawn with falling frequencies so that code lengths spread.
constexpr char kWordScript[] = R"(
import random
r = random.Random(11)
alphabets = ['abcdefghijklmnopqrstuvwxyzäöüéèàçñßłřžš',
             'αβγδεζηθικλμνξοπρστυφχψωάέίόύώ',
             'абвгдеёжзийклмнопрстуфхцчшщыэюяђћџ']
for i in range(5000):
    a = alphabets[i % 3]
    weights = [0.7 ** k for k in range(len(a))]
    print(''.join(r.choices(a, weights)[0] for _ in range(r.randint(1, 12))))
)";

CodeBuffer fromHex(const std::string& hex) {
  CodeBuffer bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

class CompressOracleTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;

  // Encodes all words into one stream and compares it with tcb.py's; then
  // decodes tcb.py's stream back into the words.
  void checkAgainstOracle(const std::string& bookPath, const std::vector<std::string>& words) {
    std::string input;
    for (const std::string& w : words) input += w + "\n";
    std::vector<std::string> oracle = lines(runFixture("tcb.py", {"encode", bookPath}, input));
    ASSERT_EQ(oracle.size(), 3u);
    CodeBuffer expected = fromHex(oracle[0]);
    std::uint32_t expectedEnd = static_cast<std::uint32_t>(std::stoul(oracle[2]));

    CompressCanHuff codec;
    codec.init(wide(bookPath), false);
    CodeBuffer buffer;
    std::uint32_t position = 0;
    for (const std::string& w : words) codec.encode(buffer, wide(w), position);
    EXPECT_EQ(position, expectedEnd);
    tie_engine::finishCodeBuffer(buffer, position);
    EXPECT_EQ(buffer, expected);

    CompressCanHuff reader;
    reader.init(wide(bookPath), true);
    CodeBuffer stream = expected;
    tie_engine::prepareCodeBuffer(stream);
    std::uint32_t at = 0;
    std::size_t mismatches = 0;
    for (const std::string& w : words) mismatches += reader.decode(stream, at) != wide(w);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(at, expectedEnd);
  }
};

TEST_F(CompressOracleTest, WordsOfThreeAlphabetsMatchThePythonCodec) {
  std::vector<std::string> words = lines(testsupport::runPython(kWordScript));
  ASSERT_EQ(words.size(), 5000u);
  std::string words_text;
  for (const std::string& w : words) words_text += w + "\n";
  std::string bookPath = dir_.file("words.tcb");
  runFixture("mktcb.py", {"build", bookPath, "--max-length", "20", "--bigrams", "400"}, words_text);
  checkAgainstOracle(bookPath, words);
}

TEST_F(CompressOracleTest, DeepCodesUpToTwentyBitsMatchThePythonCodec) {
  // A staircase: one symbol of each length 1 to 19, then two of length 20.
  std::string json = R"({"symbols": [)";
  for (int n = 1; n <= 19; ++n) {
    json += "[\"" + std::string(1, static_cast<char>('a' + n - 1)) + "\", " + std::to_string(n) + "], ";
  }
  json += R"(["zz", 20], ["", 20]]})";
  std::string bookPath = dir_.file("stairs.tcb");
  storagetest::writeCodebook(bookPath, json);
  checkAgainstOracle(bookPath, {"abc", "s", "zzsa", "", "rqzzp", "mmmmmmmmmmmm"});
}

}  // namespace
