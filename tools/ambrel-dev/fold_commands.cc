// "fold": the collation's search keys, match ranges, next letters and tables.
// Arguments are UTF-8; keys are printed as they are (bytes 0x20-0x5A).
#include <cstdio>
#include <string>

#include "command.h"
#include "platform/text_codec.h"
#include "query_core/collate.h"

namespace ambrel_dev {
namespace {

constexpr char kFoldUsage[] =
    "usage: fold key TEXT... | fold bytes --codec NAME HEX | fold ranges TEXT PATTERN |\n"
    "       fold next KEY PREFIX | fold table | fold table8\n";

int usage() {
  std::fputs(kFoldUsage, stderr);
  return 2;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parseHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = hexDigit(hex[i]);
    int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

void printLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// fold key TEXT...: the key of each text, one per line.
int runKey(const Arguments& args) {
  tie::Collate collate;
  for (size_t i = 1; i < args.size(); ++i) printLine(collate.wideToKey(platform::utf8ToUtf16(args[i])));
  return 0;
}

// fold bytes --codec NAME HEX: the key of the narrow text HEX through the
// table pair that NAME chooses.
int runBytes(const Arguments& args) {
  std::string bytes;
  if (args.size() != 4 || args[1] != "--codec" || !parseHex(args[3], bytes)) return usage();
  std::string key;
  tie::appendNarrowKey(tie::charsetFoldTable(tie::charsetIndexByName(args[2])), bytes, key);
  printLine(key);
  return 0;
}

// fold ranges TEXT PATTERN: "start end" per match.
int runRanges(const Arguments& args) {
  if (args.size() != 3) return usage();
  tie::Collate collate;
  for (auto [start, end] : collate.matchRanges(platform::utf8ToUtf16(args[1]), platform::utf8ToUtf16(args[2]))) {
    std::printf("%d %d\n", start, end);
  }
  return 0;
}

// fold next KEY PREFIX: the next letters, separated by blanks.
int runNext(const Arguments& args) {
  if (args.size() != 3) return usage();
  std::string next = tie::wordPrefixNextChars(args[1], args[2]);
  std::string line;
  for (size_t i = 0; i < next.size(); ++i) {
    if (i > 0) line.push_back(' ');
    line.push_back(next[i]);
  }
  printLine(line);
  return 0;
}

// fold table: "CODE ENTRY" in hex for U+0000-U+04FF; the entry's low byte is
// the first letter.
int runTable(const Arguments& args) {
  if (args.size() != 1) return usage();
  tie::Collate collate;
  for (unsigned code = 0; code < tie::Collate::kTableEnd; ++code) {
    std::printf("%04X %04X\n", code, unsigned{collate.entry(static_cast<char16_t>(code))});
  }
  return 0;
}

// fold table8: "PAIR BYTE FIRST SECOND" (hex bytes) for the seven pairs.
int runTable8(const Arguments& args) {
  if (args.size() != 1) return usage();
  for (int pair = 0; pair < tie::kCharsetCount; ++pair) {
    const tie::CharsetFoldTable& table = tie::charsetFoldTable(pair);
    for (int byte = 0; byte < 256; ++byte) {
      std::printf("%d %02X %02X %02X\n", pair, byte, unsigned{table.first[byte]}, unsigned{table.second[byte]});
    }
  }
  return 0;
}

int runFold(const Arguments& args) {
  if (args.empty()) return usage();
  const std::string& what = args[0];
  if (what == "key") return runKey(args);
  if (what == "bytes") return runBytes(args);
  if (what == "ranges") return runRanges(args);
  if (what == "next") return runNext(args);
  if (what == "table") return runTable(args);
  if (what == "table8") return runTable8(args);
  return usage();
}

const Registration kFold("fold",
                         "fold key TEXT... | bytes --codec NAME HEX | ranges TEXT PATTERN | next KEY PREFIX | "
                         "table | table8   collation keys and tables",
                         runFold);

}  // namespace
}  // namespace ambrel_dev
