// "tth": inspects hashed TTH files: their header and columns, and lookups.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "platform/text_codec.h"
#include "storage/compress.h"
#include "storage/tth_files.h"

namespace ambrel_dev {
namespace {

// The shift is printed for key columns only; a data column's line ends after its type.
void printColumns(const char* kind, const tie_engine::TthColumns& columns) {
  for (const tie_engine::TthColumn& c : columns) {
    std::printf("%s %s type %u", kind, c.name.c_str(), static_cast<unsigned>(c.type));
    if (c.key) std::printf(" shift %u", c.shift);
    std::printf("\n");
  }
}

// A template because the integer file and the wide-string file are separate classes; it needs only
// header(), keyColumns() and dataColumns() from either.
template <class File>
void printInfo(const File& file) {
  const tie_engine::TthHeader& h = file.header();
  std::printf("keys %u data %u check_modulus %u slots %u\n", h.keyCount, h.dataCount, h.checkModulus, h.slotCount);
  std::printf("slot_item %u chain_item %u longest_chain %u worst_cases %u\n", h.slotItemSize, h.chainItemSize,
              h.longestChain, h.worstCount);
  std::printf("item_payload %u worst_payload %u\n", h.itemPayloadSize, h.worstPayloadSize);
  std::printf("offsets slots %u chains %u worst %u\n", h.slotOffset, h.chainOffset, h.worstOffset);
  printColumns("key", file.keyColumns());
  printColumns("data", file.dataColumns());
}

// tth info FILE [--book BOOK] | tth lookup FILE [--book BOOK] KEY...
// With a codebook the file is read as a wide-string file.
int runTth(const Arguments& args) {
  // The mode word and FILE are required; keys are not counted here, so the lookup itself receives
  // an empty key when none is given.
  if (args.size() < 2 || (args[0] != "info" && args[0] != "lookup")) {
    std::fprintf(stderr, "usage: tth info FILE [--book BOOK] | tth lookup FILE [--book BOOK] KEY...\n");
    return 2;
  }
  std::u16string path = platform::utf8ToUtf16(args[1]);
  std::string book;
  std::vector<std::uint32_t> key;
  // Words other than the codebook option become key values in the order typed, wherever "--book
  // BOOK" stands among them.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--book" && i + 1 < args.size()) {
      book = args[++i];
    } else {
      // Base 0 takes the base from the prefix: "16" and "0x10" both give 16, while "010" is octal
      // and gives 8.
      key.push_back(static_cast<std::uint32_t>(std::stoul(args[i], nullptr, 0)));
    }
  }
  try {
    // Opening and lookup errors arrive as exceptions and end with status 1, apart from status 2
    // for wrong usage.
    if (book.empty()) {
      tie_engine::TthFileInt file(path);
      if (args[0] == "info") {
        printInfo(file);
      } else {
        // An empty result prints nothing and still exits with 0.
        for (std::uint32_t v : file.lookup(key)) std::printf("%u\n", v);
      }
    } else {
      // The codec is set up before the file that is constructed with it, and being declared first
      // it is also destroyed after it.
      tie_engine::CompressCanHuff codec;
      codec.init(platform::utf8ToUtf16(book), true);
      tie_engine::TthFileWstringCompress file(path, codec);
      if (args[0] == "info") {
        printInfo(file);
      } else {
        for (const std::u16string& v : file.lookup(key)) std::printf("%s\n", platform::utf16ToUtf8(v).c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// The handler has internal linkage, so the command is reached only through this object.
const Registration kTth("tth", "tth info|lookup FILE [--book BOOK] [KEY...]   hashed TTH file header, lookups",
                        runTth);

}  // namespace
}  // namespace ambrel_dev
