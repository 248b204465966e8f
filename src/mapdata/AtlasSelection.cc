// The selection of sheets: listed by the start-up map list, available, and
// switched on and off by subtree.
#include "mapdata/AtlasTree.h"

#include "foundation/split_wide.h"

namespace {

constexpr std::u16string_view kAllMaps = u"allmaps";

// The comparison is exact, so "allmaps" counts only as the whole text; "allmaps,x" is split into
// ids like any other list.
bool meansEverySheet(const std::u16string& list) { return list.empty() || list == kAllMaps; }

// The ids of a list text, in order.
std::vector<std::u16string> idsOf(const std::u16string& list) { return nolt::splitWide(list, u",", false); }

// Sets the switch; the state follows (on and partly on are active).
void setSwitch(AtlasSheet& sheet, int32_t value) {
  sheet.switchValue = value;
  bool active = value == AtlasSheet::kOn || value == AtlasSheet::kPartlyOn;
  sheet.state = active ? AtlasSheet::kActive : AtlasSheet::kInactive;
}

}  // namespace

// A sheet outside the continents' subtrees keeps its switch, and so does the subtree of an
// excluded continent, because switchDown stops at it.
void AtlasTree::selectAll(int32_t value) {
  std::vector<std::u16string> continents;
  for (const AtlasSheet& sheet : store_) {
    if (sheet.level == AtlasSheet::kContinent) continents.push_back(sheet.id);
  }
  for (const std::u16string& id : continents) {
    Visited visited;
    switchDown(id, value, visited);
  }
}

void AtlasTree::setSelection(const std::u16string& sheetId, int32_t value) {
  // An excluded or unknown sheet changes nothing, its ancestors included.
  const AtlasSheet* sheet = findStored(sheetId);
  if (sheet == nullptr || sheet->switchValue == AtlasSheet::kExcluded) return;
  Visited visited;
  switchDown(sheetId, value, visited);
  // The upward pass must come last, since it derives each ancestor from the switches the downward
  // pass has just set.
  recomputeAncestors(sheetId);
}

void AtlasTree::setSelectionById(const std::u16string& list, uint8_t flag) {
  if (meansEverySheet(list)) {
    for (AtlasSheet& sheet : store_) sheet.listed = flag;
  } else {
    for (const std::u16string& id : idsOf(list)) {
      Visited visited;
      markListed(id, flag, visited);
    }
  }
  // The refresh puts each switch back to off or excluded, so sheets switched on before this call
  // must be switched on again.
  refreshSwitches();
}

void AtlasTree::selectMaps(const std::u16string& list) {
  if (meansEverySheet(list)) {
    for (AtlasSheet& sheet : store_) sheet.available = 1;
  } else {
    auto [first, last] = nextImportMapId();
    for (AtlasSheet& sheet : store_) {
      bool always = sheet.level == AtlasSheet::kContinent || sheet.id == u"outerworld_ta" || sheet.id == u"import" ||
                    (sheet.mapId >= first && sheet.mapId <= last);
      // Availability is reset before the list is applied, so each call replaces the previous list;
      // setSelectionById leaves the flags of unnamed sheets as they were.
      sheet.available = always ? 1 : 0;
    }
    for (const std::u16string& id : idsOf(list)) {
      Visited visited;
      markAvailable(id, visited);
    }
  }
  refreshSwitches();
}

void AtlasTree::markListed(const std::u16string& sheetId, uint8_t flag, Visited& visited) {
  AtlasSheet* sheet = findStored(sheetId);
  if (sheet == nullptr || !visited.insert(sheet).second) return;
  sheet->listed = flag;
  // A continent is marked alone, without its subtree.
  if (sheet->level == AtlasSheet::kContinent) return;
  for (const std::u16string& child : sheet->childIds) markListed(child, flag, visited);
}

// Unlike markListed, this descends through continents too, so naming a continent makes its whole
// subtree available.
void AtlasTree::markAvailable(const std::u16string& sheetId, Visited& visited) {
  AtlasSheet* sheet = findStored(sheetId);
  if (sheet == nullptr || !visited.insert(sheet).second) return;
  sheet->available = 1;
  for (const std::u16string& child : sheet->childIds) markAvailable(child, visited);
}

void AtlasTree::refreshSwitches() {
  for (AtlasSheet& sheet : store_) {
    setSwitch(sheet, sheet.listed != 0 && sheet.available != 0 ? AtlasSheet::kOff : AtlasSheet::kExcluded);
  }
  // The first loop must finish before ancestors are derived from it. A continent that is listed
  // and available still ends up excluded when all its children are excluded.
  for (const AtlasSheet& sheet : store_) {
    if (sheet.level == AtlasSheet::kCountry) recomputeAncestors(sheet.id);
  }
}

// An excluded sheet ends the descent, so sheets below it keep their switches even if they are not
// excluded themselves.
void AtlasTree::switchDown(const std::u16string& sheetId, int32_t value, Visited& visited) {
  AtlasSheet* sheet = findStored(sheetId);
  if (sheet == nullptr || sheet->switchValue == AtlasSheet::kExcluded || !visited.insert(sheet).second) return;
  setSwitch(*sheet, value);
  for (const std::u16string& child : sheet->childIds) switchDown(child, value, visited);
}

// Works from the nearest parent upwards, so each level reads switches already updated by the step
// before. The step limit ends the walk when repeated ids form a loop.
void AtlasTree::recomputeAncestors(const std::u16string& sheetId) {
  size_t steps = 0;
  for (AtlasSheet* parent = parentOf(sheetId); parent != nullptr && steps++ <= walkLimit();
       parent = parentOf(parent->id)) {
    bool any = false;
    bool allOn = true;
    bool allOff = true;
    for (const std::u16string& childId : parent->childIds) {
      const AtlasSheet* child = findStored(childId);
      // Excluded children have no vote: one child on and one excluded make the parent on.
      if (child == nullptr || child->switchValue == AtlasSheet::kExcluded) continue;
      any = true;
      allOn = allOn && child->switchValue == AtlasSheet::kOn;
      allOff = allOff && child->switchValue == AtlasSheet::kOff;
    }
    // Children on and off clear both flags and give partly on. A partly on child clears both as
    // well, so the mixed value carries on up to the higher ancestors.
    setSwitch(*parent, !any ? AtlasSheet::kExcluded : allOn ? AtlasSheet::kOn : allOff ? AtlasSheet::kOff
                                                                                         : AtlasSheet::kPartlyOn);
  }
}
