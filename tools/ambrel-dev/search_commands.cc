// "search": the search wizard's lists over an atlas's search database, built
// with the resources the program builds at start-up.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "command.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "platform/text_codec.h"
#include "query/core/base.h"
#include "search/Revolver.h"
#include "search/SearchWizard.h"
#include "storage/driver_ttr.h"

namespace ambrel_dev {
namespace {

constexpr const char* kUsage =
    "usage: search list --atlas FILE PURPOSE MAPKEY [--parent KEY] [--same-map] [--page N] [--page-size N] "
    "[TEXT]\n";

struct ListOptions {
  std::string atlas;
  std::string purpose;
  std::string mapKey;
  std::string parent;
  bool sameMap = false;
  int32_t page = 0;
  int32_t pageSize = 4;
  std::string text;
};

bool parseNumber(const std::string& word, int32_t& value) {
  char* end = nullptr;
  long parsed = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool parseList(const Arguments& args, ListOptions& options) {
  if (args.size() < 5 || args[0] != "list" || args[1] != "--atlas") return false;
  options.atlas = args[2];
  options.purpose = args[3];
  options.mapKey = args[4];
  bool textSeen = false;
  for (size_t i = 5; i < args.size(); ++i) {
    const std::string& word = args[i];
    bool hasValue = i + 1 < args.size();
    if (word == "--parent" && hasValue) {
      options.parent = args[++i];
    } else if (word == "--same-map") {
      options.sameMap = true;
    } else if (word == "--page" && hasValue) {
      if (!parseNumber(args[++i], options.page)) return false;
    } else if (word == "--page-size" && hasValue) {
      if (!parseNumber(args[++i], options.pageSize) || options.pageSize == 0) return false;
    } else if (!textSeen && word.rfind("--", 0) != 0) {
      options.text = word;
      textSeen = true;
    } else {
      return false;
    }
  }
  return true;
}

// key, text, selectable, poiType, idList and spans, separated by tabs.
void printRow(const SearchRow& row) {
  std::string ids;
  for (uint32_t id : row.idList) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  std::string spans;
  for (auto [first, last] : row.matchSpans) {
    spans += (spans.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
  }
  std::printf("%s\t%s\t%u\t%u\t%s\t%s\n", row.key.c_str(), platform::utf16ToUtf8(row.text).c_str(), row.selectable,
              row.poiType, ids.c_str(), spans.c_str());
}

int runList(const ListOptions& options) {
  AtlasTree atlas(platform::utf8ToUtf16(options.atlas));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  config.init(atlas.appSetting(u"dbs_config"), translator, tie_deps::DbsConfig::standardWizardPurposes(),
              &atlas.importCategories());
  // The driver outlives the base, which closes it; the code tables come
  // before the relation files.
  tie_engine::driverTtr files(atlas, atlas, true, true);
  tie::base base;
  tie_deps::SearchRelations codes(config, base);
  base.registerDriver(files);
  SearchWizard wizard(base, config, atlas, nullptr, nullptr);
  SearchWizard::Revolver* list = wizard.revolver(platform::utf8ToUtf16(options.purpose));
  if (list == nullptr) {
    std::fprintf(stderr, "search: no list for purpose '%s'\n", options.purpose.c_str());
    return 2;
  }
  wizard.selectCountry(options.mapKey);
  list->setPageSize(options.pageSize);
  list->init(platform::utf8ToUtf16(options.text), options.mapKey, options.parent, options.sameMap);
  for (const SearchRow& row : list->pageRows(options.page)) printRow(row);
  std::printf("next %d\n", list->canPageDown(options.page) ? 1 : 0);
  return 0;
}

int runSearch(const Arguments& args) {
  ListOptions options;
  if (!parseList(args, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return runList(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "search: %s\n", e.what());
    return 1;
  }
}

const Registration kSearch("search",
                           "search list --atlas FILE PURPOSE MAPKEY [--parent KEY] [--same-map] [--page N] "
                           "[--page-size N] [TEXT]   one page of a narrowing list",
                           runSearch);

}  // namespace
}  // namespace ambrel_dev
