// Sheet selection on earth > europe_ta > (britain_ta with two states,
// germany_ta), through the start-up sequence and switching.
#include <gtest/gtest.h>

#include <map>

#include "support/mapdata/atlas_fixture.h"

namespace {

using atlas_fixture::Folder;
using atlas_fixture::sheet;

// Each test starts from a freshly opened atlas with no selection made; the helpers apply the
// start-up selection and turn the result into text that can be compared as a whole.
class AtlasSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.writeAtlas(sheet("earth", "<level>earth</level>" +
                                          sheet("europe_ta", sheet("britain_ta", sheet("britain_s1", "<level>state</level>") +
                                                                                     sheet("britain_s2", "<level>state</level>")) +
                                                                 sheet("germany_ta"))));
    atlas_ = folder_.open();
  }

  // The start-up selection of a map list.
  void startUp(const std::u16string& maps) {
    // The list decides which sheets take part and the second call switches those on, so the order
    // cannot be swapped.
    atlas_->setSelectionById(maps, 1);
    atlas_->selectAll(AtlasSheet::kOn);
  }

  // "switch/state" of every sheet.
  std::map<std::u16string, std::string> states() const {
    std::map<std::u16string, std::string> out;
    for (const AtlasSheet& s : atlas_->sheetStore()) {
      // The first number is the switch: 0 on, 1 off, 3 partly on, 4 excluded. The second is the
      // state: 0 active, 1 inactive.
      out[s.id] = std::to_string(s.switchValue) + "/" + std::to_string(s.state);
    }
    return out;
  }

  Folder folder_;
  std::unique_ptr<AtlasTree> atlas_;
};

using States = std::map<std::u16string, std::string>;

TEST_F(AtlasSelection, StartUpWithOneCountry) {
  startUp(u"britain_ta");
  // Naming a country also activates its states and the continent above it, while the country left
  // out is excluded rather than just off. The earth sheet stays off at start-up, even though a
  // sheet below it is active.
  EXPECT_EQ(states(), (States{{u"earth", "1/1"},
                              {u"europe_ta", "0/0"},
                              {u"britain_ta", "0/0"},
                              {u"britain_s1", "0/0"},
                              {u"britain_s2", "0/0"},
                              {u"germany_ta", "4/1"}}));
  EXPECT_EQ(atlas_->findSheet(u"britain_s2")->listed, 1);
  EXPECT_EQ(atlas_->findSheet(u"germany_ta")->listed, 0);
}

TEST_F(AtlasSelection, StartUpWithAllMaps) {
  // Both lists run on the same atlas, so the second pass also shows that repeating the start-up
  // selection leaves the states as they were.
  for (const std::u16string list : {u"allmaps", u""}) {
    startUp(list);
    EXPECT_EQ(states(), (States{{u"earth", "1/1"},
                                {u"europe_ta", "0/0"},
                                {u"britain_ta", "0/0"},
                                {u"britain_s1", "0/0"},
                                {u"britain_s2", "0/0"},
                                {u"germany_ta", "0/0"}}));
  }
}

TEST_F(AtlasSelection, AContinentAloneActivatesNothing) {
  startUp(u"europe_ta");
  // Looks at the last character, the state, since the switch values need not agree between sheets.
  for (const auto& [id, state] : states()) EXPECT_EQ(state.back(), '1') << std::string(id.begin(), id.end());
  EXPECT_EQ(atlas_->findSheet(u"europe_ta")->switchValue, AtlasSheet::kExcluded);
  EXPECT_EQ(atlas_->findSheet(u"britain_ta")->listed, 0);
}

// A change spreads both ways. Switching a country off takes its states with it, and each ancestor
// is worked out again: 3 while part of its sheets are on, 1 once none is. Switching one state back
// on reactivates its country and continent.
TEST_F(AtlasSelection, SwitchingCountriesOff) {
  startUp(u"allmaps");
  atlas_->setSelection(u"germany_ta", AtlasSheet::kOff);
  EXPECT_EQ(states()[u"europe_ta"], "3/0");
  // The earth sheet was 1/1 after start-up; it takes part in the calculation as soon as a sheet
  // below it is switched.
  EXPECT_EQ(states()[u"earth"], "3/0");
  atlas_->setSelection(u"britain_ta", AtlasSheet::kOff);
  EXPECT_EQ(states()[u"europe_ta"], "1/1");
  EXPECT_EQ(states()[u"britain_s1"], "1/1");
  atlas_->setSelection(u"britain_s1", AtlasSheet::kOn);
  EXPECT_EQ(states()[u"britain_ta"], "3/0");
  EXPECT_EQ(states()[u"europe_ta"], "3/0");
}

// An excluded sheet can't be switched on one by one, and an unknown id is ignored; comparing the
// whole map shows that no other sheet changed either.
TEST_F(AtlasSelection, ExcludedSheetsIgnoreSwitching) {
  startUp(u"britain_ta");
  States before = states();
  atlas_->setSelection(u"germany_ta", AtlasSheet::kOn);
  EXPECT_EQ(states(), before);
  atlas_->setSelection(u"unknown", AtlasSheet::kOn);
  EXPECT_EQ(states(), before);
}

TEST_F(AtlasSelection, SelectMapsLimitsAvailability) {
  // Has to come before the start-up selection, which excludes sheets that are not available even
  // when the list asks for every map.
  atlas_->selectMaps(u"britain_ta");
  startUp(u"allmaps");
  EXPECT_EQ(atlas_->findSheet(u"germany_ta")->available, 0);
  EXPECT_EQ(atlas_->findSheet(u"britain_ta")->available, 1);
  EXPECT_EQ(atlas_->findSheet(u"europe_ta")->available, 1);
  // Without imports the range is (0xFFFF, 0xFFFF): ids outside the data-set
  // table are always available.
  EXPECT_EQ(atlas_->findSheet(u"earth")->available, 1);
  EXPECT_EQ(states()[u"germany_ta"], "4/1");
  EXPECT_EQ(states()[u"britain_s1"], "0/0");

  // Lifts the limit again: availability is recomputed on each call and not narrowed further.
  atlas_->selectMaps(u"allmaps");
  EXPECT_EQ(atlas_->findSheet(u"germany_ta")->available, 1);
}

TEST(AtlasSelectionRepeatedIds, WalksEnd) {
  // A sheet below one of the same id: the walks must still end.
  Folder f;
  // The outer A holds an A with B inside and a second, empty A, so looking up a parent or child by
  // id can lead back to the same sheet.
  f.writeAtlas(sheet("A", sheet("A", sheet("B")) + sheet("A")));
  auto atlas = f.open();
  atlas->setSelectionById(u"A", 1);
  atlas->selectAll(AtlasSheet::kOn);
  atlas->setSelection(u"B", AtlasSheet::kOff);
  atlas->selectMaps(u"A");
  EXPECT_FALSE(atlas->subtreeOf(u"A").empty());
  // No sheet here has level 0, so the upward walk finds nothing and has to stop with the empty
  // sheet.
  EXPECT_EQ(atlas->sheetOf(u"B", 0).id, u"");
}

}  // namespace
