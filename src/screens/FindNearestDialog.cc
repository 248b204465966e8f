/*
 * Searches for the map objects nearest to a given centre and offers actions on the one chosen. The
 * user narrows the search over three lists, and the keys of the chosen rows, kept in groupKey_,
 * categoryKey_ and resultKey_, steer the next step. nearestHits turns the first two keys into hits
 * sorted by distance, and fillResults stores their descriptions in results_ and lists them. A
 * result row's key is its index in results_, which chosen resolves for the actions. Comparing a
 * new key with the kept one lets onNext reuse a filled list instead of searching again.
 */
#include "screens/FindNearestDialog.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "app/AKorvaneApplication.h"
#include "app/ListViewPage.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/map_data_sets.h"
#include "foundation/unit_convertor.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapview/map_view.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "render/drawer_farm.h"
#include "render/renderer_setup.h"
#include "screens/BubbleGui.h"
#include "screens/SearchResultActions.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

using magma::FindProcessor;

constexpr uint32_t kKindsTitle = 256;
constexpr uint32_t kResultsTitle = 348;
constexpr uint32_t kAnyText = 319;
constexpr uint32_t kNothingNearText = 302;
constexpr uint32_t kImportsText = 415;
constexpr int kGenericIcon = 161;
// A kind's icon is this base plus its number, so kind 42 has icon 80042.
constexpr int kKindIconBase = 80000;
constexpr const char* kAnyKey = "any";
constexpr const char* kImportsKey = "imp";
constexpr uint16_t kPoiCategory = 10;
constexpr uint16_t kEveryCategory = 0;
constexpr uint32_t kEveryClass = 0xFFFF;

// Search limits: a few of each kind, many of a group, more of one kind.
constexpr uint32_t kPerKindCount = 3;
constexpr int32_t kPerKindRadius = 10000;
// This count holds for all kinds of a group together, since they go into one call; kPerKindCount
// holds for each kind by itself.
constexpr uint32_t kGroupCount = 30;
constexpr int32_t kGroupRadius = 10000;
constexpr uint32_t kKindCount = 10;
constexpr int32_t kKindRadius = 100000;
constexpr uint32_t kImportCount = 10;
constexpr int32_t kImportRadius = 100000;
// The per-import pair applies when several sheets are searched at once: three sheets give at most
// 3 * 3 = 9 hits, where a single sheet may give 10 from a wider radius.
constexpr uint32_t kPerImportCount = 3;
constexpr int32_t kPerImportRadius = 10000;

// The parts of a key joined by ",".
std::vector<std::string> partsOfKey(const std::string& key) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are dropped, so "12,,7," gives "12" and "7", and an empty key gives nothing. After
  // the last part, start becomes key.size() + 1, which ends the loop.
  while (start <= key.size()) {
    size_t end = key.find(',', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The ids of a key of decimal ids joined by ","; a part that is no id is
// left out.
std::vector<int32_t> idsOfKey(const std::string& key) {
  std::vector<int32_t> ids;
  for (const std::string& part : partsOfKey(key)) {
    int32_t id = 0;
    // The number must fill the whole part: "12a" stops before the "a" and is left out, as is a
    // value beyond int32_t. A word such as kAnyKey therefore yields no ids.
    const auto [at, error] = std::from_chars(part.data(), part.data() + part.size(), id);
    if (error == std::errc() && at == part.data() + part.size()) ids.push_back(id);
  }
  return ids;
}

bool isImportSheet(const AtlasTree* atlas, uint16_t mapId) {
  if (atlas == nullptr) return false;
  // Both ends of the range count as imports. Without an atlas no sheet is one.
  const auto [first, last] = atlas->nextImportMapId();
  return mapId >= first && mapId <= last;
}

// The atlas's imported data sets, in the atlas's order.
std::vector<AtlasSheet> importSheets(const AtlasTree* atlas) {
  std::vector<AtlasSheet> sheets;
  if (atlas == nullptr) return sheets;
  for (const AtlasSheet& sheet : atlas->sheetsWithState(AtlasSheet::kActive)) {
    if (isImportSheet(atlas, sheet.mapId)) sheets.push_back(sheet);
  }
  return sheets;
}

}  // namespace

FindNearestDialog::FindNearestDialog(ResourceContainer& context, TmPoint<int> centre)
    : ClassicWizard(context), centre_(centre) {}

ListViewPage& FindNearestDialog::addListPage(uint32_t titleId) {
  auto page = std::make_unique<ListViewPage>(context(), false);
  // The reference is taken before the pointer is moved into the screen, which owns the page from
  // then on; the page object itself stays where it is. The three lists share the same two row
  // events, so their handling depends on the current page.
  ListViewPage& added = *page;
  addPage(std::move(page));
  added.setTitleById(titleId);
  added.setListMode(ListView::kIconTextColumn);
  added.setRowActivatedEvent(&rowActivatedEvent_);
  added.setRowSelectedEvent(&rowSelectedEvent_);
  return added;
}

void FindNearestDialog::createPages() {
  // The lists have to be added in the order of the page constants, because goTo shows pages by
  // index and onBack steps down by one. Only the groups are filled at this point; the other two
  // lists wait for a choice.
  groups_ = &addListPage(kKindsTitle);
  categories_ = &addListPage(kKindsTitle);
  resultsPage_ = &addListPage(kResultsTitle);
  MenuBuilder actions(context(), *this);
  actions.setTitleId(kResultsTitle);
  addPlaceActions(actions, {&navigateToEvent_, &setAsDepartureEvent_, &setAsWaypointEvent_, &setAsDestinationEvent_,
                            &showOnMapEvent_});
  actions.addItemIds(&addToFavouritesEvent_, kAddToFavouritesText, kAddToFavouritesIcon, 0, 0, 0);
  fillGroups();
}

void FindNearestDialog::onInit(platform::WindowHandle host) {
  ClassicWizard::onInit(host);
  enableButton1008(false);
}

void FindNearestDialog::fillGroups() {
  groups_->refresh();
  groups_->addRow(context().translator()->translateId(kAnyText), kAnyKey, u"", kGenericIcon, 0, {});
  const tie_deps::DbsConfig& config = *context().searchConfig();
  // The row's id is more than a key: fillCategories uses it to find the table with the kinds of
  // this group.
  for (const tie_deps::DbsTableRow& row : config.tableByName(u"poinames").rows) {
    // A group shows the symbol of its first kind.
    const uint16_t kind = config.symbolKind(u"poinames", row.id);
    const int icon = kind == tie_deps::DbsConfig::kNoSymbolKind ? kGenericIcon : kKindIconBase + kind;
    groups_->addRow(row.name, std::to_string(row.id), u"", icon, 0, {});
  }
  // The row for imports appears only if there is at least one active imported sheet, so choosing
  // it leads to a list with something in it.
  if (!importSheets(context().atlas()).empty()) {
    groups_->addRow(context().translator()->translateId(kImportsText), kImportsKey, u"", kGenericIcon, 0, {});
  }
}

void FindNearestDialog::fillImports() {
  const std::vector<AtlasSheet> sheets = importSheets(context().atlas());
  // With a single sheet, a row for all of them would only repeat that sheet's own. Otherwise its
  // key joins the sheet ids with commas, and nearestHits splits them again, so an id must not
  // contain a comma itself.
  if (sheets.size() > 1) {
    std::string all;
    for (const AtlasSheet& sheet : sheets) all += (all.empty() ? "" : ",") + platform::utf16ToUtf8(sheet.id);
    categories_->addRow(context().translator()->translateId(kAnyText), all, u"", kGenericIcon, 0, {});
  }
  for (const AtlasSheet& sheet : sheets) categories_->addRow(sheet.caption, platform::utf16ToUtf8(sheet.id), u"", kGenericIcon, 0, {});
}

void FindNearestDialog::fillCategories() {
  categories_->refresh();
  if (groupKey_ == kImportsKey) {
    fillImports();
    return;
  }
  // The key is widened character by character, which is enough because it consists of ASCII digits
  // here: "7" leads to the table "poinames_7".
  const std::u16string table = u"poinames_" + std::u16string(groupKey_.begin(), groupKey_.end());
  const std::vector<tie_deps::DbsTableRow> rows = context().searchConfig()->tableByName(table).rows;
  if (rows.empty()) {
    // A group without kinds has nothing to search.
    categories_->addRow(context().translator()->translateId(kNothingNearText), "", u"", 0, 0, {});
    // The row just added is a mere notice. Its empty key makes onNext ignore it and goTo keep Next
    // disabled.
    return;
  }
  // The first row stands for the whole group and carries all its ids: kinds 3, 5 and 9 give
  // "3,5,9", which idsOfKey takes apart for the search. If the group has one kind, both rows have
  // the same key and lead to the same search.
  std::string all;
  for (const tie_deps::DbsTableRow& row : rows) all += (all.empty() ? "" : ",") + std::to_string(row.id);
  categories_->addRow(context().translator()->translateId(kAnyText), all, u"", kGenericIcon, 0, {});
  for (const tie_deps::DbsTableRow& row : rows) {
    categories_->addRow(row.name, std::to_string(row.id), u"", kKindIconBase + row.id, 0, {});
  }
}

// Picks one of three searches by the keys: imported sheets one by one, every kind one by one, or
// the kinds listed in categoryKey_. A key from which no id can be read gives no hits, and
// fillResults then shows its notice.
std::vector<FindProcessor::MpvDistance> FindNearestDialog::nearestHits() {
  usr::AUserObjectManager& objects = *context().userObjects();
  std::vector<FindProcessor::MpvDistance> hits;
  if (groupKey_ == kImportsKey) {
    const std::vector<std::string> sheets = partsOfKey(categoryKey_);
    // A sheet chosen alone gets the larger count and radius, as a single kind does further down.
    const bool one = sheets.size() == 1;
    for (const std::string& sheet : sheets) {
      const uint16_t mapId = nolt::mapSetId(sheet.c_str());
      // An id that names no map set is passed over, and the remaining sheets are still searched.
      if (mapId == nolt::kNoMapSet) continue;
      // Each call gets its own vector, so the hits gathered so far do not depend on what
      // findNearest does with its output, and a call that answers false adds nothing.
      std::vector<FindProcessor::MpvDistance> found;
      if (objects.findNearest(kEveryCategory, kEveryClass, mapId, centre_, one ? kImportCount : kPerImportCount,
                              one ? kImportRadius : kPerImportRadius, found)) {
        hits.insert(hits.end(), found.begin(), found.end());
      }
    }
  } else if (categoryKey_ == kAnyKey) {
    const ptolemaios::DrawerFarm* farm = context().mapView()->rendererSetup().farmOf(kPoiCategory);
    // Without a farm the limit is -1 and the loop does not run. The limit itself is included: with
    // maxClass 4, kinds 0 to 4 are searched, for at most 5 * 3 = 15 hits.
    const int32_t maxClass = farm == nullptr ? -1 : farm->maxClass();
    for (int32_t kind = 0; kind <= maxClass; ++kind) {
      std::vector<FindProcessor::MpvDistance> found;
      if (objects.findNearest(kPoiCategory, static_cast<uint32_t>(kind), FindProcessor::kAllSheets, centre_,
                              kPerKindCount, kPerKindRadius, found)) {
        hits.insert(hits.end(), found.begin(), found.end());
      }
    }
  } else {
    const std::vector<int32_t> kinds = idsOfKey(categoryKey_);
    // One kind is searched farther out but for fewer hits than a group, so that a rare kind is
    // still found.
    if (kinds.size() == 1) {
      objects.findNearest(kPoiCategory, static_cast<uint32_t>(kinds.front()), FindProcessor::kAllSheets, centre_,
                          kKindCount, kKindRadius, hits);
    } else if (kinds.size() > 1) {
      objects.entityReader().findNearest(kPoiCategory, FindProcessor::kAllSheets, kinds, centre_, kGroupCount,
                                         kGroupRadius, hits);
    }
  }
  // The hits come in blocks, one for each kind or sheet, and have to be merged by distance. The
  // stable sort keeps the search order among hits that are equally far.
  std::stable_sort(hits.begin(), hits.end(), [](const FindProcessor::MpvDistance& a,
                                                const FindProcessor::MpvDistance& b) { return a.distance < b.distance; });
  return hits;
}

void FindNearestDialog::search() {
  platform::setCursor(platform::Cursor::kWait);
  fillResults(nearestHits());
  platform::setCursor(platform::Cursor::kArrow);
}

void FindNearestDialog::fillResults(const std::vector<FindProcessor::MpvDistance>& hits) {
  std::vector<magma::MpvIdsEx> entities;
  for (const FindProcessor::MpvDistance& hit : hits) entities.push_back(hit.id);
  results_ = describeMapObjects(context(), entities);
  // The old key is an index into the previous results and could now point to a different object.
  resultKey_.clear();
  resultsPage_->refresh();
  if (results_.empty()) {
    resultsPage_->addRow(context().translator()->translateId(kNothingNearText), "", u"", 0, 0, {});
    return;
  }
  for (size_t i = 0; i < results_.size(); ++i) {
    const ObjectDescription& result = results_[i];
    // The distance is found through the entity's ids and not through i, so it stays with its
    // object even if the descriptions differ from the hits in number or order.
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const FindProcessor::MpvDistance& h) {
      return magma::sameIds(h.id, result.entity);
    });
    std::u16string distance;
    context().unitConvertor()->format(hit->distance, nolt::UnitConvertor::kLength, distance, 3, 0);
    const int icon = isImportSheet(context().atlas(), result.entity.sheet) ? kGenericIcon : result.icon;
    // The key is the index in results_, so results_ must not change without this page being
    // refilled.
    resultsPage_->addRow(result.text, std::to_string(i), distance, icon, 0, {});
  }
}

void FindNearestDialog::goTo(size_t index) {
  showPage(currentPage(), false);
  setCurrentPage(index);
  showPage(index, true);
  updateButtons();
  // The lists set Next themselves after updateButtons. Coming back to a list whose row is still
  // selected leaves Next enabled, while no selection or a notice row with an empty key disables
  // it.
  if (index <= kResultsPage) {
    ListViewPage& list = index == kGroupsPage ? *groups_ : index == kCategoriesPage ? *categories_ : *resultsPage_;
    enableButton1008(list.list().selectedIndex() >= 0 && !list.selectedKey().empty());
  }
}

void FindNearestDialog::onNext(platform::WindowHandle host) {
  switch (currentPage()) {
    case kGroupsPage: {
      const std::string key = groups_->selectedKey();
      if (key.empty()) return;
      if (key == kAnyKey) {
        // Both keys are set, although no kind was picked. A kind chosen later then differs from
        // categoryKey_ and starts its own search, instead of showing the results of this one.
        groupKey_ = key;
        categoryKey_ = kAnyKey;
        search();
        goTo(kResultsPage);
        return;
      }
      // For the same group as before, the list of kinds is left as it is, along with its selected
      // row.
      if (key != groupKey_) {
        groupKey_ = key;
        fillCategories();
      }
      goTo(kCategoriesPage);
      return;
    }
    case kCategoriesPage: {
      const std::string key = categories_->selectedKey();
      if (key.empty()) return;
      // An unchanged key keeps the results already listed. This works because centre and key alone
      // set the search apart from others in this dialog.
      if (key != categoryKey_) {
        categoryKey_ = key;
        search();
      }
      goTo(kResultsPage);
      return;
    }
    case kResultsPage: {
      const std::string key = resultsPage_->selectedKey();
      if (key.empty()) return;
      // The key has to be stored first, since chosen reads resultKey_.
      resultKey_ = key;
      const ObjectDescription* result = chosen();
      if (result == nullptr) return;
      goTo(kActionsPage);
      // An object without a name gets the general title; otherwise the page would still show the
      // name of the one chosen before.
      if (result->name.empty()) {
        page(kActionsPage).setTitleById(kResultsTitle);
      } else {
        page(kActionsPage).setTitle(result->name);
      }
      return;
    }
    default:
      ClassicWizard::onNext(host);
  }
}

void FindNearestDialog::onBack(platform::WindowHandle host) {
  // The choice of any kind skipped the list of kinds on the way forward, so the way back skips it
  // too.
  if (currentPage() == kResultsPage && groupKey_ == kAnyKey) {
    goTo(kGroupsPage);
    return;
  }
  if (currentPage() > kGroupsPage && currentPage() <= kActionsPage) {
    goTo(currentPage() - 1);
    return;
  }
  ClassicWizard::onBack(host);
}

// Resolves resultKey_ to an entry of results_, or to null when the key is empty, is not a single
// number or lies out of range: with five results "4" is the last valid key. The pointer goes into
// results_ and holds until the next search replaces them.
const ObjectDescription* FindNearestDialog::chosen() {
  const std::vector<int32_t> index = idsOfKey(resultKey_);
  if (index.size() != 1 || index.front() < 0 || static_cast<size_t>(index.front()) >= results_.size()) return nullptr;
  return &results_[static_cast<size_t>(index.front())];
}

void FindNearestDialog::setRoutingPoint(int role) {
  const ObjectDescription* result = chosen();
  if (result == nullptr) return;
  // A point that cannot be placed has been told; the screen stays.
  if (context().application()->setRoutingPointHere(result->entity, role, true, {})) {
    platform::endDialog(hostWindow(), platform::kIdOk);
  }
}

void FindNearestDialog::navigateTo(platform::WindowHandle) { setRoutingPoint(kRoleNavigateTo); }
void FindNearestDialog::setAsDeparture(platform::WindowHandle) { setRoutingPoint(kRoleDeparture); }
void FindNearestDialog::setAsWaypoint(platform::WindowHandle) { setRoutingPoint(kRoleWaypoint); }
void FindNearestDialog::setAsDestination(platform::WindowHandle) { setRoutingPoint(kRoleDestination); }

void FindNearestDialog::showOnMap(platform::WindowHandle) {
  const ObjectDescription* result = chosen();
  if (result == nullptr) return;
  platform::setCursor(platform::Cursor::kWait);
  context().application()->showSearchResults({result->entity});
  platform::setCursor(platform::Cursor::kArrow);
  platform::endDialog(hostWindow(), platform::kIdOk);
}

void FindNearestDialog::addToFavourites(platform::WindowHandle pageWindow) {
  const ObjectDescription* result = chosen();
  if (result == nullptr) return;
  // Both coordinates at the largest int mean that the position is to come from the entity, as
  // FavouriteNewManager::prepare understands it. The dialog is not ended here, so further actions
  // on the same result remain possible.
  constexpr int kUnknown = std::numeric_limits<int>::max();
  context().application()->addFavourite(pageWindow, result->name, TmPoint<int>{kUnknown, kUnknown}, {result->entity});
}

}  // namespace korvane
