/*
 * Drives the highlights profile through a tube and checks two things: the calls that reach a
 * recording effector, and the seven-value records kept in highlight_data. A group is opened,
 * filled and committed in that order. Opening stores a hidden object and blocks redrawing; the
 * commit gives the records highlight categories, colours and shows them, and unblocks. Tests then
 * apply actions to the stored object or delete it, and follow which categories are released.
 * Clearing meat.calls between steps limits the expectations to one step, while the counter
 * meat.blocks runs on. The last test leaves the recording effector out.
 */
#include "userobjects/highlights_profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/map_data_sets.h"
#include "mapdata/MpvData.h"
#include "recording_meat.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using Ids = std::array<std::uint16_t, 4>;  // category, sheet, plot, entity
using Data = std::vector<std::uint16_t>;

// Takes the parts in the order of Ids, category first. The records in highlight_data put the
// category last, so element(10, 20, 0, 1) shows up there as 20, 0, 1, 10.
magma::MpvIds element(std::uint16_t category, std::uint16_t sheet, std::uint16_t plot, std::uint16_t entity) {
  magma::MpvIds ids;
  ids.category = category;
  ids.sheet = sheet;
  ids.plot = plot;
  ids.entity = entity;
  return ids;
}

// Copies the elements into plain arrays, so that whole lists compare with == and their order
// counts.
std::vector<Ids> flat(const attribute& list) {
  std::vector<Ids> out;
  for (const magma::MpvIds& e : list.mpvArray()) out.push_back({e.category, e.sheet, e.plot, e.entity});
  return out;
}

// An empty list is not the same as no argument. Show, hide, recolor and zoom refuse the empty list
// and remove takes it to mean all records, while show, hide and zoom with a null argument act on
// the whole object.
usrObject idsArgument(const std::vector<std::uint32_t>& ids) {
  usrObject argument;
  argument.attrOrCreate("ids").setUintArray(ids);
  return argument;
}

class HighlightsTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the profile already exists while the engine still has no
  // effectors.
  HighlightsTest() {
    engine.registerEffector(&whole);
    engine.registerEffector(&meat);
  }
  // The stored objects go while the profile and the effectors still live.
  ~HighlightsTest() override { engine.deleteMatching(usrObjectLoose()); }

  std::vector<usrObject> objectsWithId(std::uint32_t id) {
    usrObjectLoose pattern;
    pattern.attrOrCreate("_id").setUint(id);
    return engine.findMatching(pattern);
  }
  // On a miss the expectation fails but the test runs on with an empty object, since front() of an
  // empty vector is undefined.
  usrObject stored(std::uint32_t id) {
    std::vector<usrObject> found = objectsWithId(id);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? usrObject() : found.front();
  }
  static Data dataOf(const usrObject& object) { return object.attpByName("highlight_data").ushortArray(); }
  static bool visible(const usrObject& object) { return object.attpByName("visible").valueBool(false); }

  // A committed group of the given entries (each a list of elements).
  std::uint32_t committed(const std::vector<std::vector<magma::MpvIds>>& entries) {
    // Group 0 in the calls below stands for the group now open, so the id is needed only for the
    // commit. Entries are numbered 0, 1 and so on in the order given, and an ids argument selects
    // by these numbers.
    std::uint32_t id = profile.openGroup(u"g", u"h", u"EA5020", true, true, true, false);
    for (const auto& entry : entries) EXPECT_TRUE(profile.addHighlightEntry(u"e", entry, 0));
    profile.commitGroup(id);
    meat.calls.clear();
    return id;
  }

  // Members are destroyed in reverse order, the profile first and the engine last. Objects still
  // in the engine would outlive their profile, so the destructor body, which runs before the
  // members go, has to delete them.
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  uotest::recordingMeat meat;
  kanagom::HighlightsProfile profile{&engine};
};

// Two sheets but a single element category, so the three fit one highlight category and one batch.
const std::vector<magma::MpvIds> kThree = {element(10, 20, 0, 1), element(10, 20, 0, 2), element(10, 21, 3, 4)};

TEST_F(HighlightsTest, SearchResultsAreStoredShownColouredAndZoomedTo) {
  // The flags are centre, zoom out, zoom in and, last, the one that becomes the object's
  // expandable attribute.
  std::uint32_t id = profile.openGroup(u"Search Results", u"noname", u"EA5020", true, true, true, true);
  ASSERT_NE(id, 0u);
  // The handle is taken before the commit and read again after it. It refers to the stored object,
  // so the records the commit writes appear through it.
  usrObject object = stored(id);
  EXPECT_EQ(object.attpByName("_profile").valueString(""), "highlights");
  EXPECT_EQ(object.attpByName("group_name").valueWstring(u""), u"Search Results");
  EXPECT_TRUE(object.attpByName("expandable").valueBool(false));
  EXPECT_FALSE(visible(object));
  EXPECT_EQ(meat.blocks, 1);

  ASSERT_TRUE(profile.addHighlightEntry(u"Search highlight", kThree, 0));
  // Drops the calls made while opening and filling, so the indices into meat.calls below count
  // from the commit's first call.
  meat.calls.clear();
  profile.commitGroup(id);

  // A record is the entry index in two halves, the highlight category, sheet, plot, entity and
  // element category. The first one reads: entry 0, highlight category 4096, element 20, 0, 1 of
  // category 10.
  EXPECT_EQ(dataOf(object), (Data{0, 0, 4096, 20, 0, 1, 10, 0, 0, 4096, 20, 0, 2, 10, 0, 0, 4096, 21, 3, 4, 10}));
  EXPECT_TRUE(visible(object));
  // A category number is fetched first, then the elements join it, then its two colours are set,
  // and only then is it shown.
  EXPECT_EQ(meat.names(), (std::vector<std::string>{"block_redraw", "unused_id", "set_highlight_entity",
                                                    "block_redraw", "set_model_param", "set_model_param",
                                                    "show_highlight_partial", "block_redraw"}));
  const std::vector<Ids> three = {{10, 20, 0, 1}, {10, 20, 0, 2}, {10, 21, 3, 4}};
  const auto& set = meat.calls[2].args;
  EXPECT_EQ(set[0].valueUint(0), 4096u);
  EXPECT_EQ(flat(set[1]), three);
  for (int i : {4, 5}) {
    const auto& args = meat.calls[static_cast<size_t>(i)].args;
    EXPECT_EQ(args[0].valueUint(0), 4096u);
    EXPECT_EQ(args[1].valueUint(0), 65535u);
  }
  EXPECT_EQ(meat.calls[4].args[2].valueString(""), "fill_color");
  EXPECT_EQ(meat.calls[4].args[3].valueWstring(u""), u"EA5020");
  EXPECT_EQ(meat.calls[5].args[2].valueString(""), "frame_color");
  // The frame colour is the fill with each component halved: EA is 234, half of it 117 or hex 75,
  // while 50 gives 28 and 20 gives 10.
  EXPECT_EQ(meat.calls[5].args[3].valueWstring(u""), u"752810");
  const auto& show = meat.calls[6].args;
  EXPECT_EQ(show[0].valueUint(0), 4096u);
  EXPECT_EQ(flat(show[4]), three);
  EXPECT_EQ(meat.blocks, 0);
  // The group is over.
  EXPECT_FALSE(profile.addHighlightEntry(u"late", kThree, id));
  EXPECT_FALSE(profile.addHighlightEntry(u"late", kThree, 0));
}

TEST_F(HighlightsTest, CommitPassesTheFocusFlagsAndDefaultsTheFill) {
  // Each case sets a single flag, a different one each time, so flags swapped on the way would be
  // noticed. openGroup takes centre, zoom out, zoom in; the show call takes them in the reverse
  // order.
  struct {
    bool centre, zoomOut, zoomIn;
  } cases[] = {{false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centre);
    meat.calls.clear();
    // A colour text that is not six digits.
    std::uint32_t id = profile.openGroup(u"route", u"r", u"red", c.centre, c.zoomOut, c.zoomIn, false);
    ASSERT_TRUE(profile.addHighlightEntry(u"e", {element(1, 20, 0, 1)}, id));
    profile.commitGroup(id);
    std::vector<uotest::recordingMeat::call> params = meat.callsOf("set_model_param");
    ASSERT_EQ(params.size(), 2u);
    // The unusable text falls back to the fill D05020, and the frame follows from that default: D0
    // is 208, half of it 104 or hex 68.
    EXPECT_EQ(params[0].args[3].valueWstring(u""), u"D05020");
    EXPECT_EQ(params[1].args[3].valueWstring(u""), u"682810");
    std::vector<uotest::recordingMeat::call> shows = meat.callsOf("show_highlight_partial");
    ASSERT_EQ(shows.size(), 1u);
    // (category, zoom in, zoom out, centre, elements)
    EXPECT_EQ(shows[0].args[1].valueBool(!c.zoomIn), c.zoomIn);
    // The fallback is the opposite of the expected value, so an absent argument fails the check
    // instead of passing by chance.
    EXPECT_EQ(shows[0].args[2].valueBool(!c.zoomOut), c.zoomOut);
    EXPECT_EQ(shows[0].args[3].valueBool(!c.centre), c.centre);
  }
}

TEST_F(HighlightsTest, RecordsAreSevenValuesWithoutTheColour) {
  Data data;
  // The entry index takes two 16-bit values, high half first: 70000 is 1 * 65536 + 4464. The
  // highlight category stays 0 until a commit assigns one.
  profile.appendRecord(70000, element(1, 7, 300, 12), 0xFFFFFF, data);
  EXPECT_EQ(data, (Data{1, 4464, 0, 7, 300, 12, 1}));

  // Road edges (map id, parcel, edge) are elements of category 1.
  std::uint32_t id = profile.openGroup(u"route", u"r", u"EA5020", true, true, true, false);
  ASSERT_TRUE(profile.addHighlightIds(u"leg", {kanagom::shortIds{7, 300, 12}}, 0));
  profile.commitGroup(id);
  EXPECT_EQ(dataOf(stored(id)), (Data{0, 0, 4096, 7, 300, 12, 1}));
}

TEST_F(HighlightsTest, HideAndShowEntries) {
  // Entry 0 holds two elements and entry 1 one, so hiding entry 1 must touch the third record
  // alone.
  std::uint32_t id = committed({{kThree[0], kThree[1]}, {kThree[2]}});
  usrObject object = stored(id);
  Data data = dataOf(object);
  ASSERT_EQ(data.size(), 21u);
  // The low half of the entry index stands at 7 * i + 1, here 1, 8 and 15.
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(data[8], 0);
  EXPECT_EQ(data[15], 1);

  usrObject second = idsArgument({1});
  EXPECT_TRUE(object.apply("hide", &second));
  ASSERT_EQ(meat.callsOf("reset_highlight_entity").size(), 1u);
  EXPECT_EQ(flat(meat.callsOf("reset_highlight_entity")[0].args[1]), (std::vector<Ids>{{10, 21, 3, 4}}));
  EXPECT_EQ(meat.callsOf("reset_highlight_entity")[0].args[0].valueUint(0), 4096u);
  // Hiding one entry clears the flag of the whole object, although the elements of entry 0 were
  // not reset.
  EXPECT_FALSE(visible(object));

  meat.calls.clear();
  EXPECT_TRUE(object.apply("show", nullptr));
  std::vector<uotest::recordingMeat::call> sets = meat.callsOf("set_highlight_entity");
  ASSERT_EQ(sets.size(), 1u);
  // Because the flag was cleared, show sets all three elements again, those of entry 0 included.
  // They keep the category they had, so no new number is asked for.
  EXPECT_EQ(flat(sets[0].args[1]).size(), 3u);
  EXPECT_TRUE(meat.callsOf("unused_id").empty());
  EXPECT_TRUE(visible(object));

  meat.calls.clear();
  EXPECT_TRUE(object.apply("show", nullptr));
  // On an object already visible, show succeeds without sending the elements again.
  EXPECT_TRUE(meat.callsOf("set_highlight_entity").empty());

  meat.calls.clear();
  usrObject none = idsArgument({});
  for (const char* action : {"show", "hide", "recolor", "zoom"}) {
    SCOPED_TRACE(action);
    EXPECT_FALSE(object.apply(action, &none));
  }
  EXPECT_TRUE(meat.calls.empty());
  // The copy dates from before the hide, so this also checks that hiding and showing leave the
  // records as they were.
  EXPECT_EQ(dataOf(object), data);
}

TEST_F(HighlightsTest, ElementCategoriesGetTheirOwnHighlightCategories) {
  // Categories 10, 20, 10: three batches, two highlight categories.
  std::vector<magma::MpvIds> mixed = {element(10, 20, 0, 1), element(20, 20, 0, 2), element(10, 20, 0, 3)};
  std::uint32_t id = profile.openGroup(u"g", u"h", u"EA5020", true, true, true, false);
  ASSERT_TRUE(profile.addHighlightEntry(u"e", mixed, 0));
  profile.commitGroup(id);
  std::vector<uotest::recordingMeat::call> sets = meat.callsOf("set_highlight_entity");
  // Elements go out in record order and a new batch starts where the category changes, so the
  // third call returns to 4096.
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].args[0].valueUint(0), 4096u);
  EXPECT_EQ(sets[1].args[0].valueUint(0), 4097u);
  EXPECT_EQ(sets[2].args[0].valueUint(0), 4096u);
  std::vector<uotest::recordingMeat::call> commitShows = meat.callsOf("show_highlight_partial");
  // Showing goes by highlight category instead: records 0 and 2 are gathered into one call.
  ASSERT_EQ(commitShows.size(), 2u);
  EXPECT_EQ(flat(commitShows[0].args[4]), (std::vector<Ids>{{10, 20, 0, 1}, {10, 20, 0, 3}}));
  EXPECT_EQ(flat(commitShows[1].args[4]), (std::vector<Ids>{{20, 20, 0, 2}}));

  usrObject object = stored(id);
  meat.calls.clear();
  EXPECT_TRUE(object.apply("zoom", nullptr));
  std::vector<uotest::recordingMeat::call> zooms = meat.callsOf("show_highlight_partial");
  ASSERT_EQ(zooms.size(), 2u);
  EXPECT_EQ(zooms[0].args[0].valueUint(0), 4096u);
  EXPECT_EQ(zooms[1].args[0].valueUint(0), 4097u);

  meat.calls.clear();
  usrObject none = idsArgument({});
  EXPECT_TRUE(object.apply("remove", &none));
  EXPECT_TRUE(dataOf(object).empty());
  // The resets follow the same three batches as the sets did.
  EXPECT_EQ(meat.callsOf("reset_highlight_entity").size(), 3u);
  // Removing records does not give their categories back.
  EXPECT_TRUE(meat.callsOf("remove_category").empty());
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(HighlightsTest, AGroupWithoutEntriesLeavesNoObject) {
  std::uint32_t id = profile.openGroup(u"g", u"h", u"EA5020", true, true, true, false);
  EXPECT_FALSE(profile.addHighlightEntry(u"empty", {}, id));
  // The refused entry leaves the group with nothing to show. The commit then takes out the object
  // that openGroup stored, and must release the redraw block on this path too.
  profile.commitGroup(id);
  EXPECT_TRUE(objectsWithId(id).empty());
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(HighlightsTest, RecolorGivesVisibleRecordsNewCategories) {
  std::uint32_t id = committed({kThree});
  usrObject object = stored(id);
  usrObject argument = idsArgument({0});
  // Without a colour the call throws before the highlight changes.
  EXPECT_ANY_THROW(object.apply("recolor", &argument));
  EXPECT_TRUE(visible(object));
  EXPECT_TRUE(meat.calls.empty());
  argument.attrOrCreate("color").setUint(0x00FF00);
  EXPECT_TRUE(object.apply("recolor", &argument));

  // Three records used 4096, yet it is removed in one call after they have moved to 4097.
  ASSERT_EQ(meat.callsOf("remove_category").size(), 1u);
  EXPECT_EQ(meat.callsOf("remove_category")[0].args[0].valueUint(0), 4096u);
  Data data = dataOf(object);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(data[i * 7 + 2], 4097);
  EXPECT_TRUE(visible(object));
  EXPECT_EQ(object.attpByName("color").valueUint(0), 0x00FF00u);
  std::vector<uotest::recordingMeat::call> params = meat.callsOf("set_model_param");
  // Recolouring sets the fill alone, without the frame call a commit makes. The number 0x00FF00
  // travels as six-digit text, leading zeros kept.
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].args[0].valueUint(0), 4097u);
  EXPECT_EQ(params[0].args[2].valueString(""), "fill_color");
  EXPECT_EQ(params[0].args[3].valueWstring(u""), u"00FF00");
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(HighlightsTest, DeletingAShownHighlightReleasesItsCategoryOnce) {
  std::uint32_t id = committed({kThree});
  // Showing again keeps the categories' counts.
  usrObject object = stored(id);
  EXPECT_TRUE(object.apply("hide", nullptr));
  EXPECT_TRUE(object.apply("show", nullptr));
  // Lets go of the test's own handle before the tube deletes the object.
  object = usrObject();
  meat.calls.clear();
  usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  EXPECT_EQ(engine.deleteMatching(pattern), 1);
  EXPECT_EQ(meat.callsOf("reset_highlight_entity").size(), 1u);
  // A release per record would give three calls here, and a count raised by the second show would
  // give none.
  ASSERT_EQ(meat.callsOf("remove_category").size(), 1u);
  EXPECT_EQ(meat.callsOf("remove_category")[0].args[0].valueUint(0), 4096u);
  EXPECT_EQ(meat.blocks, 0);
}

// Records of two element categories, one of them on both sides of the
// other: each highlight category goes once, when its last record does, so
// the one in the middle goes first.
TEST_F(HighlightsTest, DeletingReleasesEachCategoryAtItsLastRecord) {
  std::uint32_t id = committed({{element(10, 20, 0, 1), element(11, 20, 0, 2), element(10, 20, 0, 3)}});
  Data data = dataOf(stored(id));
  ASSERT_EQ(data.size(), 21u);
  EXPECT_EQ((std::vector<std::uint16_t>{data[2], data[9], data[16]}), (std::vector<std::uint16_t>{4096, 4097, 4096}));
  usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  EXPECT_EQ(engine.deleteMatching(pattern), 1);
  std::vector<std::uint32_t> removed;
  // Going through the records in order, 4097 loses its only record at the second one and 4096 its
  // last at the third, hence the reverse of the order of assignment.
  for (const auto& c : meat.callsOf("remove_category")) removed.push_back(c.args[0].valueUint(0));
  EXPECT_EQ(removed, (std::vector<std::uint32_t>{4097, 4096}));
}

// An object stays only if each of its sheets is in the given set or is the user map. Sheets 10 and
// 11 against the set {10} fall because of 11, and a user sheet does not save the named sheet
// beside it.
TEST_F(HighlightsTest, PurgeKeepsHighlightsOfKnownAndUserMaps) {
  const std::uint16_t user = nolt::mapSetId("user");
  const std::uint16_t named = 10;
  const std::uint16_t unnamed = 7;
  // The cases rest on sheet 10 having a name and sheet 7 having none, so a change in the map table
  // stops the test here.
  ASSERT_NE(nolt::mapSetName(named), nullptr);
  ASSERT_EQ(nolt::mapSetName(unnamed), nullptr);
  struct {
    std::vector<std::uint16_t> sheets;
    std::set<std::uint16_t> maps;
    bool kept;
  } cases[] = {
      {{named, 11}, {named, 11}, true},
      {{named, 11}, {named}, false},
      {{user}, {}, true},
      {{user, named}, {}, false},
      {{unnamed}, {}, false},
  };
  for (const auto& c : cases) {
    std::vector<magma::MpvIds> elements;
    for (std::uint16_t sheet : c.sheets) elements.push_back(element(1, sheet, 0, 1));
    std::uint32_t id = committed({elements});
    profile.purgeForMaps(c.maps);
    EXPECT_EQ(objectsWithId(id).size(), c.kept ? 1u : 0u) << c.sheets.front() << " of " << c.sheets.size();
    // Clears a kept object, so that the next case starts with an empty tube.
    engine.deleteMatching(usrObjectLoose());
  }
}

TEST_F(HighlightsTest, CallsOutsideTheirLimitsAreRefused) {
  std::uint32_t id = committed({kThree});
  usrObject object = stored(id);
  const Data data = dataOf(object);
  // These three need an argument, unlike show, hide and zoom, and must refuse before they touch
  // the records or the effector.
  for (const char* action : {"recolor", "remove", "set_data"}) {
    SCOPED_TRACE(action);
    EXPECT_FALSE(object.apply(action, nullptr));
  }
  EXPECT_TRUE(meat.calls.empty());
  EXPECT_EQ(dataOf(object), data);

  // No group open: group 0 and unknown groups are refused.
  EXPECT_FALSE(profile.addHighlightEntry(u"e", kThree, 0));
  EXPECT_FALSE(profile.addHighlightEntry(u"e", kThree, id + 1000));
  profile.commitGroup(0);
  EXPECT_TRUE(meat.calls.empty());

  // With a group open, committing another id leaves it open and blocked.
  std::uint32_t open = profile.openGroup(u"g", u"h", u"EA5020", true, true, true, false);
  profile.commitGroup(open + 1000);
  profile.commitGroup(0);
  EXPECT_EQ(meat.blocks, 1);
  // Group 0 is accepted again, which shows that the open group survived both commits with other
  // ids.
  EXPECT_TRUE(profile.addHighlightEntry(u"e", kThree, 0));
  // Its object left the tube: the commit drops the group and unblocks.
  engine.deleteMatching(usrObjectLoose());
  profile.commitGroup(open);
  EXPECT_EQ(meat.blocks, 0);
  EXPECT_TRUE(meat.callsOf("set_model_param").empty());

  // A highlight never shown releases nothing.
  usrObjectLoose values;
  usrObject hidden = usrObject::withProfile(values, &profile);
  // The 0 in third place means that no highlight category was assigned, so detaching has none to
  // give back.
  hidden.attrOrCreate("highlight_data").setUshortArray({0, 0, 0, 20, 0, 1, 10});
  meat.calls.clear();
  EXPECT_TRUE(profile.detach(hidden));
  EXPECT_TRUE(meat.callsOf("remove_category").empty());
}

TEST(HighlightsWithoutMeatTest, OnlyDataActionsWork) {
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  engine.registerEffector(&whole);
  kanagom::HighlightsProfile profile(&engine);
  // Without the recording effector no group can be opened, and the id 0 reports that.
  EXPECT_EQ(profile.openGroup(u"g", u"h", u"EA5020", true, true, true, false), 0u);
  {
    usrObjectLoose values;
    usrObject object = usrObject::withProfile(values, &profile);
    // set_data and remove can work on highlight_data alone, while show has to reach the missing
    // effector.
    EXPECT_TRUE(profile.isActionAvailable(object, profile.actIndex("set_data")));
    EXPECT_FALSE(profile.isActionAvailable(object, profile.actIndex("show")));
    usrObject argument;
    argument.attrOrCreate("highlight_data").setUshortArray({0, 0, 0, 20, 0, 1, 10, 0, 1, 0, 20, 0, 2, 10});
    EXPECT_TRUE(object.apply("set_data", &argument));
    EXPECT_FALSE(object.apply("show", nullptr));
    usrObject first = idsArgument({0});
    EXPECT_TRUE(object.apply("remove", &first));
    // The remaining record keeps its entry index 1 after entry 0 is gone; entries are not
    // renumbered, so later calls still address it as 1.
    EXPECT_EQ(object.attpByName("highlight_data").ushortArray(), (Data{0, 1, 0, 20, 0, 2, 10}));
  }
}

}  // namespace
