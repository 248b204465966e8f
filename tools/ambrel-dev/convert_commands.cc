// "convert": map ids to database ids and back through an atlas's conversion
// tables, and house numbers. "texts": the texts of database ids through an
// entity text lookup.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "command.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/Lookup.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "storage/driver_ttr.h"

namespace ambrel_dev {
namespace {

constexpr const char* kConvertUsage =
    "usage: convert --atlas FILE m2d [--one|--one3] IDS | d2m IDS | house IDS\n"
    "  IDS: a file of one id per line: \"category sheet plot entity flags\" (m2d, house)\n"
    "  or \"category sheet row\" (d2m); numbers in decimal or 0x hex\n";

// The lines of a file as numbers; false when a line holds another count of
// numbers than `width` or a word that is not a number.
bool readIds(const std::string& path, size_t width, std::vector<std::vector<unsigned long>>& ids) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  // Blank lines are counted too, so the number in an error message matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::vector<unsigned long> values;
    bool numbers = true;
    // A bad word clears the flag, which ends the loop before a later word can set it again.
    for (std::string word; words >> word && numbers;) {
      size_t used = 0;
      try {
        // Base 0 takes the base from the prefix: 0x1F gives 31, and a leading 0 means octal, so
        // 010 gives 8. A word with no digits or too large a value throws.
        values.push_back(std::stoul(word, &used, 0));
      } catch (const std::exception&) {
        // A word read by >> has at least one character, so a used length of 0 can't equal its size
        // and the test below rejects it.
        used = 0;
      }
      // The whole word must have been consumed: for "12x" stoul stops after 2 of 3 characters, and
      // the line is refused.
      numbers = used == word.size();
    }
    // A blank line is skipped, not reported as having the wrong count.
    if (numbers && values.empty()) continue;
    if (!numbers || values.size() != width) {
      std::fprintf(stderr, "%s:%d: expected %zu numbers\n", path.c_str(), number, width);
      return false;
    }
    ids.push_back(std::move(values));
  }
  return true;
}

// Needs the five values that readIds guarantees with width 5, in the order of the usage text. The
// range is not checked there, and the casts keep only the low bits: a category of 65537 becomes 1.
magma::MpvIdsEx mapId(const std::vector<unsigned long>& v) {
  magma::MpvIdsEx id;
  id.category = static_cast<uint16_t>(v[0]);
  id.sheet = static_cast<uint16_t>(v[1]);
  id.plot = static_cast<uint16_t>(v[2]);
  id.entity = static_cast<uint16_t>(v[3]);
  id.flags = static_cast<uint8_t>(v[4]);
  return id;
}

void printDb(const magma::DbsIds& id) { std::printf("%u %u %u\n", id.category, id.sheet, id.row); }

// Runs one conversion; what it produced before a failure is printed before
// the error.
int convert(tie_deps::Convert& converter, const std::string& mode, const std::string& option,
            const std::vector<std::vector<unsigned long>>& ids) {
  // Declared outside the try block so that the handler can still print what was filled before the
  // exception.
  std::vector<magma::MpvIdsEx> mapIds;
  std::vector<magma::DbsIds> dbIds;
  std::vector<magma::MpvIds> entities;
  try {
    if (mode == "d2m") {
      for (const auto& v : ids) {
        dbIds.push_back(magma::DbsIds{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                                      static_cast<uint32_t>(v[2])});
      }
      converter.dbToMap(dbIds, entities);
    } else {
      for (const auto& v : ids) mapIds.push_back(mapId(v));
      // Prints one line per id, its texts joined by "|". An id without texts gives an empty line,
      // so output lines still match the ids in the file.
      if (mode == "house") {
        for (const magma::MpvIdsEx& id : mapIds) {
          std::vector<std::u16string> texts;
          converter.mapToHouseNumber(id, texts);
          std::string line;
          for (size_t i = 0; i < texts.size(); ++i) line += (i > 0 ? "|" : "") + platform::utf16ToUtf8(texts[i]);
          std::printf("%s\n", line.c_str());
        }
      } else if (option.empty()) {
        // Converts the whole list in one call; the results are printed after the try block.
        converter.mapToDb(mapIds, dbIds);
      } else {
        // These two options convert id by id and print each result at once. dbIds stays empty, so
        // the handler has nothing to print a second time.
        for (const magma::MpvIdsEx& id : mapIds) {
          magma::DbsIds out;
          if (option == "--one") {
            converter.mapToDbOne(id, out);
          } else {
            converter.mapToDbOne3(id, out);
          }
          printDb(out);
        }
      }
    }
  } catch (const std::exception& e) {
    for (const magma::DbsIds& id : dbIds) printDb(id);
    for (const magma::MpvIds& id : entities) std::printf("%u %u %u %u\n", id.category, id.sheet, id.plot, id.entity);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // The mode is tested because in d2m dbIds holds the input ids, which are not part of the answer.
  if (mode == "m2d" && option.empty()) {
    for (const magma::DbsIds& id : dbIds) printDb(id);
  }
  // Only d2m fills this list; in the other modes the loop prints nothing.
  for (const magma::MpvIds& id : entities) std::printf("%u %u %u %u\n", id.category, id.sheet, id.plot, id.entity);
  return 0;
}

int runConvert(const Arguments& args) {
  if (args.size() < 4 || args[0] != "--atlas") {
    std::fputs(kConvertUsage, stderr);
    return 2;
  }
  const std::string& mode = args[2];
  // The words are --atlas, FILE, the mode, perhaps an option, and IDS. Only with exactly five
  // words is the fourth an option; a longer line leaves it empty and is refused by the size test
  // below.
  std::string option = args.size() == 5 ? args[3] : "";
  bool known = (mode == "m2d" && (option.empty() || option == "--one" || option == "--one3")) ||
               ((mode == "d2m" || mode == "house") && option.empty());
  if (!known || args.size() > 5) {
    std::fputs(kConvertUsage, stderr);
    return 2;
  }
  std::vector<std::vector<unsigned long>> ids;
  // The ids are read before the atlas is opened, so a malformed file answers 2 without that work.
  // A d2m line has 3 numbers, the others 5.
  if (!readIds(args.back(), mode == "d2m" ? 3 : 5, ids)) return 2;
  try {
    AtlasTree atlas(platform::utf8ToUtf16(args[1]));
    // The start-up selection: every sheet of the atlas active.
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    // Declared after the atlas it is opened on, so it is destroyed first, while the atlas still
    // exists.
    tie_deps::Convert converter;
    converter.open(atlas);
    // convert reports the failures of the conversion itself; the handler below is for opening the
    // atlas and the tables.
    return convert(converter, mode, option, ids);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Puts quotes around the text so that an empty one shows as "" in the output. Quotes inside the
// text are not escaped.
std::string quoted(const std::u16string& text) { return "\"" + platform::utf16ToUtf8(text) + "\""; }

// Prints the answer and the texts of each id (category, sheet, row).
void printTexts(tie_deps::Lookup& lookup, const std::vector<std::vector<unsigned long>>& ids) {
  for (const auto& v : ids) {
    magma::DbsIds id{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint32_t>(v[2])};
    std::u16string name, caption, description, house;
    // Preset so that 65535 is printed when describe leaves the type unset.
    uint16_t type = 0xFFFF;
    bool found = lookup.describe(id, name, caption, description, house, &type);
    std::string answer;
    // The bar depends on the answer so far and not on the position: "A" and "" give "A|", but ""
    // and "A" give just "A".
    for (const std::u16string& text : lookup.resultsFor(id)) answer += (answer.empty() ? "" : "|") + platform::utf16ToUtf8(text);
    std::printf("%u %u %u answer %s\n", id.category, id.sheet, id.row, answer.c_str());
    std::printf("  found %d caption %s name %s house %s description %s type %u\n", found ? 1 : 0,
                quoted(caption).c_str(), quoted(name).c_str(), quoted(house).c_str(), quoted(description).c_str(),
                type);
  }
}

// texts --atlas FILE [--purpose P] IDS: the lookup of purpose P (default
// "L") over the atlas's relation files and its "dbs_config" document.
int runTexts(const Arguments& args) {
  // Three words without a purpose, five with one; the count is tested first, so the words looked
  // at afterwards exist.
  bool shape = (args.size() == 3 || (args.size() == 5 && args[2] == "--purpose")) && args[0] == "--atlas";
  if (!shape) {
    std::fputs("usage: texts --atlas FILE [--purpose P] IDS\n"
               "  IDS: a file of \"category sheet row\" lines\n", stderr);
    return 2;
  }
  std::u16string purpose = args.size() == 5 ? platform::utf8ToUtf16(args[3]) : u"L";
  std::vector<std::vector<unsigned long>> ids;
  if (!readIds(args.back(), 3, ids)) return 2;
  try {
    AtlasTree atlas(platform::utf8ToUtf16(args[1]));
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    UntranslatedText translator;
    tie_deps::DbsConfig config;
    // Unlike the "dbs" command, this hands over the atlas's import categories along with the
    // document.
    config.init(atlas.appSetting(u"dbs_config"), translator, tie_deps::DbsConfig::standardWizardPurposes(),
                &atlas.importCategories());
    // The driver outlives the base, which closes it.
    tie_engine::driverTtr files(atlas, atlas, true, true);
    tie::base base;
    base.registerDriver(files);
    // Declared last, so it is destroyed before the base and the configuration it is bound to.
    tie_deps::Lookup lookup;
    lookup.bind(base, config, purpose);
    printTexts(lookup, ids);
  } catch (const std::exception& e) {
    // Ids answered before the failure have already been printed and stay in the output.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

const Registration kConvert("convert", "convert --atlas FILE m2d [--one|--one3]|d2m|house IDS   id conversion",
                            runConvert);
const Registration kTexts("texts", "texts --atlas FILE [--purpose P] IDS   entity texts of database ids", runTexts);

}  // namespace
}  // namespace ambrel_dev
