// "label abbrev" and "label split": the street-word abbreviation and the
// two-line split that the label placer falls back on when a name does not
// fit its line.
#include <cstdio>
#include <string>

#include "command.h"
#include "platform/text_codec.h"
#include "render/paver.h"
#include "render/street_words.h"

namespace ambrel_dev {
namespace {

// label abbrev TEXT: prints the text with its rightmost known street word
// abbreviated.
int runAbbrev(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: label abbrev TEXT\n");
    return 2;
  }
  laytext_engine::dictionary words;
  std::printf("%s\n", platform::utf16ToUtf8(words.abbreviate(platform::utf8ToUtf16(args[0]))).c_str());
  return 0;
}

// label split TEXT: prints "split: yes" or "split: no", then the two lines
// as the split left them (empty when it found no place to cut).
int runSplit(const Arguments& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: label split TEXT\n");
    return 2;
  }
  std::u16string first, second;
  bool split = laytext::paver::splitInTwoLines(platform::utf8ToUtf16(args[0]), first, second);
  std::printf("split: %s\nfirst: %s\nsecond: %s\n", split ? "yes" : "no", platform::utf16ToUtf8(first).c_str(),
              platform::utf16ToUtf8(second).c_str());
  return 0;
}

const Registration kAbbrev("label abbrev", "label abbrev TEXT   abbreviate the rightmost known street word",
                           runAbbrev);
const Registration kSplit("label split", "label split TEXT    cut a label text into two lines", runSplit);

}  // namespace
}  // namespace ambrel_dev
