// "search": the search wizard's lists over an atlas's search database, and
// the wizard walked step by step, built with the resources the program
// builds at start-up.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "command.h"
#include "foundation/registry_settings.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvEntity.h"
#include "mapdata/SearchRelations.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "search/DetailsMerger.h"
#include "search/JunctioniserCbk.h"
#include "search/PolylineReader.h"
#include "search/Revolver.h"
#include "search/SearchWizard.h"
#include "search_resources.h"
#include "storage/driver_ttr.h"

namespace ambrel_dev {
namespace {

constexpr const char* kSearchUsage =
    "usage: search list --atlas FILE PURPOSE MAPKEY [--parent KEY] [--same-map] [--page N] [--page-size N] "
    "[TEXT...]\n"
    "         (several texts: each text's page after a line \"text TEXT\")\n"
    "       search walk --atlas FILE --style FILE STEP...\n"
    "         STEP: event:N choose:KEY pick:TEXT type:TEXT next back home up down\n"
    "         prints each step's page (rows: key, text, selectable, spans) and, on an action page,\n"
    "         the result and the built result (action, ids, x, y, title, text)\n";

// The words of "search list"; the first three come from fixed places, the others keep these
// defaults unless an option sets them.
struct ListOptions {
  std::string atlas;
  std::string purpose;
  std::string mapKey;
  std::string parent;
  bool sameMap = false;
  // Pages count from 0, so the default is the first page.
  int32_t page = 0;
  int32_t pageSize = 4;
  // No text at all is allowed; runList then searches once with an empty text.
  std::vector<std::string> texts;
};

// Accepts whole decimal numbers from 0 to 1000000 and leaves value alone otherwise. The upper
// limit also catches overflow, where strtol returns the largest long, and makes the cast to 32
// bits lossless.
bool parseCount(const std::string& word, int32_t& value) {
  char* end = nullptr;
  long parsed = std::strtol(word.c_str(), &end, 10);
  // The empty word needs its own test: strtol stops at once and *end is already the terminator. In
  // "12a" end points at the a, so that fails too.
  if (word.empty() || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool parseList(const Arguments& args, ListOptions& options) {
  // The length is tested first, as the fixed words up to args[4] are read without further checks.
  if (args.size() < 5 || args[0] != "list" || args[1] != "--atlas") return false;
  options.atlas = args[2];
  options.purpose = args[3];
  options.mapKey = args[4];
  for (size_t i = 5; i < args.size(); ++i) {
    const std::string& word = args[i];
    // An option that lacks its value falls through to the last branch and fails the whole line,
    // because it begins with "--".
    bool hasValue = i + 1 < args.size();
    if (word == "--parent" && hasValue) {
      options.parent = args[++i];
    } else if (word == "--same-map") {
      options.sameMap = true;
    } else if (word == "--page" && hasValue) {
      if (!parseCount(args[++i], options.page)) return false;
    } else if (word == "--page-size" && hasValue) {
      // 0 passes parseCount, which also serves page numbers, so a page size of 0 is refused
      // separately.
      if (!parseCount(args[++i], options.pageSize) || options.pageSize == 0) return false;
    } else if (word.rfind("--", 0) != 0) {
      options.texts.push_back(word);
    } else {
      return false;
    }
  }
  return true;
}

// The match spans as "first-last" joined by ",".
std::string spansText(const SearchRow& row) {
  std::string spans;
  for (auto [first, last] : row.matchSpans) {
    spans += (spans.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
  }
  return spans;
}

// key, text, selectable, poiType, idList and spans, separated by tabs.
void printRow(const SearchRow& row) {
  std::string ids;
  for (uint32_t id : row.idList) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  std::printf("%s\t%s\t%u\t%u\t%s\t%s\n", row.key.c_str(), platform::utf16ToUtf8(row.text).c_str(), row.selectable,
              row.poiType, ids.c_str(), spansText(row).c_str());
}

// Returns 2 for a purpose the wizard has no list for; exceptions pass through to runSearch.
int runList(const ListOptions& options) {
  SearchResources resources(options.atlas);
  // The two null arguments are the house-number and junction callbacks, which runWalk does supply.
  SearchWizard wizard(resources.base, resources.config, resources.atlas, nullptr, nullptr);
  SearchWizard::Revolver* list = wizard.revolver(platform::utf8ToUtf16(options.purpose));
  if (list == nullptr) {
    std::fprintf(stderr, "search: no list for purpose '%s'\n", options.purpose.c_str());
    return 2;
  }
  wizard.selectCountry(options.mapKey);
  list->setPageSize(options.pageSize);
  // One empty text in place of an empty list makes the loop run once, so a call without TEXT still
  // prints a page.
  std::vector<std::string> texts = options.texts.empty() ? std::vector<std::string>{""} : options.texts;
  for (const std::string& text : texts) {
    // The heading appears only with several texts, which keeps the output for a single one to its
    // rows and the next line.
    if (texts.size() > 1) std::printf("text %s\n", text.c_str());
    // The same list is set up anew for each text, with the map key, parent and page size
    // unchanged.
    list->init(platform::utf8ToUtf16(text), options.mapKey, options.parent, options.sameMap);
    for (const SearchRow& row : list->pageRows(options.page)) printRow(row);
    // Tells whether a further page follows the one just printed, so a script can go on with a
    // higher --page.
    std::printf("next %d\n", list->canPageDown(options.page) ? 1 : 0);
  }
  return 0;
}

// The map entities of the style's categories, read as the house-number
// lists ask for them.
class EntityRecords : public SearchWizard::HouseNumbersCbk {
 public:
  explicit EntityRecords(magma::FindProcessor& finder) : finder_(&finder) {}
  magma::MpvIdsEx entityRecord(const magma::MpvIds& ids) override { return finder_->readMpvEntity(ids).data(); }

 private:
  // Not owned: the finder must outlive this object, which runWalk ensures by declaring it first.
  magma::FindProcessor* finder_;
};

// Pairs a printed label with a pointer to the wizard's string member, so one loop can print them
// all.
struct Selection {
  const char* name;
  std::string SearchWizard::*key;
};

// The order here is the order of the printed lines; a further key needs just another entry.
constexpr Selection kSelections[] = {
    {"countryKey", &SearchWizard::countryKey},
    {"areaKey", &SearchWizard::areaKey},
    {"areaSelection", &SearchWizard::areaSelection},
    {"streetKey", &SearchWizard::streetKey},
    {"streetSelection", &SearchWizard::streetSelection},
    {"houseNumberKey", &SearchWizard::houseNumberKey},
    {"junctionKey", &SearchWizard::junctionKey},
    {"settlementKey", &SearchWizard::settlementKey},
    {"settlementSelection", &SearchWizard::settlementSelection},
    {"poiSuperTypeKey", &SearchWizard::poiSuperTypeKey},
    {"poiTypeKey", &SearchWizard::poiTypeKey},
    {"poiKey", &SearchWizard::poiKey},
    {"poiSelection", &SearchWizard::poiSelection},
    {"importKey", &SearchWizard::importKey},
    {"importSelection", &SearchWizard::importSelection},
    {"postcodeKey", &SearchWizard::postcodeKey},
};

// The page after a step: its rows are read first, as the search screen
// does, so that the keys show what the page preset.
void printPage(SearchWizard& wizard) {
  std::vector<SearchRow> rows = wizard.pageRows();
  // Fetched after the rows, since reading those can preset parts of the page.
  const SearchStep& step = wizard.currentRecord();
  std::printf("state %d\ntitle %s\nstatus %d\nkind %d\nkey %s\nselection %d\ntext %s\npage %d\n", step.state,
              platform::utf16ToUtf8(wizard.title()).c_str(), wizard.statusCode(), wizard.pageKind(),
              wizard.currentKey().c_str(), wizard.hasSelection() ? 1 : 0, platform::utf16ToUtf8(step.text).c_str(),
              step.page);
  for (const Selection& selection : kSelections) {
    // Member access binds tighter than the pointer-to-member operator, so this reads the wizard's
    // member chosen by selection.key.
    const std::string& value = wizard.*selection.key;
    // Empty keys are left out, so a label that does not appear means an empty value.
    if (!value.empty()) std::printf("%s %s\n", selection.name, value.c_str());
  }
  for (const SearchRow& row : rows) {
    std::printf("row %s\t%s\t%u\t%s\n", row.key.c_str(), platform::utf16ToUtf8(row.text).c_str(), row.selectable,
                spansText(row).c_str());
  }
}

// action, ids ("category,sheet,plot,entity" joined by ";"), x, y, title
// and text, separated by tabs.
std::string resultLine(const SearchResult& result) {
  // Two ids print as "3,1,0,7;3,1,0,8". Without ids the field is empty but its tab remains, so the
  // columns keep their places.
  std::string ids;
  for (const magma::MpvIds& id : result.ids) {
    ids += (ids.empty() ? "" : ";") + std::to_string(id.category) + "," + std::to_string(id.sheet) + "," +
           std::to_string(id.plot) + "," + std::to_string(id.entity);
  }
  return std::to_string(result.action) + "\t" + ids + "\t" + std::to_string(result.x) + "\t" +
         std::to_string(result.y) + "\t" + platform::utf16ToUtf8(result.title) + "\t" +
         platform::utf16ToUtf8(result.text);
}

// On an action page, the wizard's result and the one it builds.
void printResults(SearchWizard& wizard) {
  // Other pages print nothing here, which lets runWalk call this after each step.
  if (wizard.pageKind() != kPageAction) return;
  // Printed before buildResult is called, so this line shows the record as it stood until then.
  std::printf("result %s\n", resultLine(wizard.resultRecord()).c_str());
  std::printf("built %s\n", resultLine(wizard.buildResult()).c_str());
}

// Sets rest only on a match, and to an empty string when nothing follows the prefix. A word
// shorter than the prefix is no match, because compare() clips at its end.
bool startsWith(const std::string& word, const char* prefix, std::string& rest) {
  std::string p(prefix);
  if (word.compare(0, p.size(), p) != 0) return false;
  rest = word.substr(p.size());
  return true;
}

// Runs one step as the search screen would: an event canDo refuses and a
// row canProceed refuses are not fired ("refused"). False for a word that
// is no step or a pick without such a row.
bool runStep(SearchWizard& wizard, const std::string& word) {
  static const std::pair<const char*, int32_t> kEvents[] = {
      {"next", kEventNext}, {"back", kEventBack}, {"home", kEventHome}, {"up", kEventPageUp}, {"down", kEventPageDown}};
  std::string rest;
  for (const auto& [name, event] : kEvents) {
    // The whole word must match, so "nextx" is not taken for "next" and goes on to the prefix
    // tests.
    if (word != name) continue;
    // The comma operator prints and then yields true: a refused event is a valid outcome, so the
    // walk goes on and shows the unchanged page.
    if (!wizard.canDo(event)) return std::puts("refused"), true;
    wizard.fireEventWithKey(event);
    return true;
  }
  if (startsWith(word, "event:", rest)) {
    char* end = nullptr;
    long event = std::strtol(rest.c_str(), &end, 10);
    // Checks the word's form as parseCount does, but with a limit of 100. Whether the event suits
    // the current page is left to canDo.
    if (rest.empty() || *end != '\0' || event < 0 || event > 100) return false;
    if (!wizard.canDo(static_cast<int32_t>(event))) return std::puts("refused"), true;
    wizard.fireEventWithKey(static_cast<int32_t>(event));
    return true;
  }
  if (startsWith(word, "type:", rest)) {
    // Typing is passed on without a canDo or canProceed test, and "type:" alone hands over an
    // empty text.
    wizard.typedText(platform::utf8ToUtf16(rest));
    return true;
  }
  // Filled by either choose or pick; both then share the canProceed test and chooseRow at the end.
  std::string key;
  if (startsWith(word, "choose:", rest)) {
    // The key is taken as given, without a look at the rows, so canProceed is what decides on it.
    key = rest;
  } else if (startsWith(word, "pick:", rest)) {
    std::u16string text = platform::utf8ToUtf16(rest);
    // Kept apart from key so that a matching row whose key is empty still counts as found.
    bool found = false;
    for (const SearchRow& row : wizard.pageRows()) {
      // The whole text has to be equal, and of several equal rows the first one wins. Only the
      // current page is searched, so a row further on needs "down" first.
      if (row.text == text) {
        key = row.key;
        found = true;
        break;
      }
    }
    if (!found) {
      std::fprintf(stderr, "search: no row '%s' on the page\n", rest.c_str());
      return false;
    }
  } else {
    return false;
  }
  if (!wizard.canProceed(key)) return std::puts("refused"), true;
  wizard.chooseRow(key);
  return true;
}

int runWalk(const Arguments& args) {
  // args[0] is "walk", as runSearch has tested. The options have fixed places, and a line without
  // steps is accepted and prints nothing.
  if (args.size() < 5 || args[1] != "--atlas" || args[3] != "--style") {
    std::fputs(kSearchUsage, stderr);
    return 2;
  }
  // The user's documents live where the program keeps them.
  RegistrySettings::instance().identifier = u"glenmoor_7";
  // The objects from here on are built upon one another and passed by reference or pointer. Their
  // order of declaration matters: locals are destroyed in reverse, so the wizard goes first and
  // the resources it uses go last.
  SearchResources resources(args[2]);
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(args[4]));
  magma::CategorySet categories;
  // The categories are loaded from the atlas and the opened style before the provider is built on
  // them and refreshed.
  categories.load(resources.atlas, *style, true);
  magma::DataProvider provider(categories);
  provider.refresh(resources.atlas, true);
  magma::FindProcessor finder(provider);
  EntityRecords records(finder);
  search::FinderPolylines polylines(finder);
  search::DetailsMerger merger;
  // The merger gets its reader before it is handed to the wizard.
  merger.setEntityReader(&polylines);
  // Without a road graph it finds no crossing streets.
  SearchWizard::JunctioniserCbk junctions(resources.base, resources.config, resources.atlas, &polylines, &records);
  SearchWizard wizard(resources.base, resources.config, resources.atlas, &records, &junctions);
  wizard.setDetailsMerger(&merger);
  for (size_t i = 5; i < args.size(); ++i) {
    std::printf("step %s\n", args[i].c_str());
    // The first bad step ends the walk with exit code 2; the output of the steps before it has
    // already been printed. A refused step does not count as bad.
    if (!runStep(wizard, args[i])) {
      std::fprintf(stderr, "search: bad step '%s'\n", args[i].c_str());
      return 2;
    }
    printPage(wizard);
    printResults(wizard);
  }
  return 0;
}

int runSearch(const Arguments& args) {
  // Walk checks its own words, so it branches off before parseList, which accepts nothing but
  // "list". An empty command line also ends in parseList and gets the usage text.
  if (!args.empty() && args[0] == "walk") {
    try {
      return runWalk(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "search: %s\n", e.what());
      return 1;
    }
  }
  ListOptions options;
  if (!parseList(args, options)) {
    std::fputs(kSearchUsage, stderr);
    return 2;
  }
  // Failures while the resources load or the list runs arrive as exceptions and give exit code 1,
  // apart from the 2 for bad usage.
  try {
    return runList(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "search: %s\n", e.what());
    return 1;
  }
}

// One command name covers both forms; runSearch tells them apart by the first word.
const Registration kSearch("search",
                           "search list --atlas FILE PURPOSE MAPKEY [--parent KEY] [--same-map] [--page N] "
                           "[--page-size N] [TEXT]   one page of a narrowing list\n"
                           "search walk --atlas FILE --style FILE STEP...   the wizard step by step",
                           runSearch);

}  // namespace
}  // namespace ambrel_dev
