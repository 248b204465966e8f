/*
 * Checks the user line profile and the category bookkeeping of its core by comparing recorded
 * effector calls, the object's map ids and the registry. An object with a profile joins a category
 * chosen by style, zoom limits and status; the category counts its references and hands out entity
 * numbers, and is removed with its last reference. Registry and style table are shared by the
 * whole process, so the fixture resets them before each test. Category ids start at 4096 and
 * depend on the order of creation, and most tests clear the recorded calls before the step they
 * look at.
 */
#include "userobjects/user_entity_line_profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/map_data_sets.h"
#include "mapdata/MpvData.h"
#include "model_meat.h"
#include "support/error_text.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using testsupport::errorOf;
using LineIds = std::array<std::uint32_t, 4>;  // category, sheet, plot, entity
using Names = std::vector<std::string>;
using P = TmPoint<int>;

const std::uint32_t kUser = nolt::mapSetId("user");
const std::vector<P> kThreePoints = {{0, 0}, {1000, 0}, {1000, 500}};

// The recording "EffectorMeat" that can also refuse operations, hand out no
// category id and answer "model_param" from a table.
class scriptedMeat : public uotest::modelMeat {
 public:
  // The base class runs first and records the call, so calls.back() is this very call; the special
  // cases then change the result it left.
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    bool ok = modelMeat::run(code, cursor, args, results);
    const std::string& name = calls.back().name;
    if (name == "unused_id" && noIds) {
      // Id 0 stands for no category. Taking nextCategory back by one cancels the number the base
      // class used up, so the next successful request still gets 4096.
      results[0]->setUint(0);
      --nextCategory;
    }
    if (name == "model_param") {
      auto found = params.find(calls.back().args.at(2).valueString(""));
      // A name missing from the table makes the read fail, so a test can take out one parameter by
      // erasing it.
      if (found == params.end()) return false;
      results[0]->setWstring(found->second);
    }
    return ok;
  }

  bool noIds = false;
  std::map<std::string, std::u16string> params;
};

// One operation, ended by a row of null pointers.
const kanagom::effector::operation kFindTable[] = {{"data_meaning", "uint", "uint"}, {nullptr, nullptr, nullptr}};

// The recorded call's arguments as numbers where they are numbers.
LineIds idsOf(const magma::MpvIds& ids) { return {ids.category, ids.sheet, ids.plot, ids.entity}; }

class UserEntityLineTest : public ::testing::Test {
 protected:
  UserEntityLineTest() {
    // Both tables are static and would carry records of the previous test into this one, where the
    // ids start at 4096 again.
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    engine.registerEffector(&whole);
    engine.registerEffector(&meat);
    engine.registerEffector(&find);
    find.resultValue = attribute::fromUint(3);
  }
  // The stored objects go while the profiles and the effectors still live.
  ~UserEntityLineTest() override { engine.deleteMatching(usrObjectLoose()); }

  // A line object through kThreePoints with `fields`, put into the tube; answers
  // its "_id" (the test keeps no handle, so deleting it from the tube is its
  // last release).
  std::uint32_t put(std::initializer_list<usrObject::buildField> fields = {}) {
    usrObject object = build(fields);
    EXPECT_TRUE(engine.put(object));
    return object.attpByName("_id").valueUint(0);
  }
  // Attaches the profile but does not put the object into the tube. This alone creates the
  // category, which lets tests look at that step without a stored object.
  usrObject build(std::initializer_list<usrObject::buildField> fields) {
    usrObject object = usrObject::build(nullptr, fields);
    if (!object.hasAttribute("coordinates")) object.attrOrCreate("coordinates").setCoordArray(kThreePoints);
    object.setProf(&line);
    return object;
  }
  // Looks the object up by its "_id" alone. If nothing is found the expectation has already
  // failed, and an empty object is returned because front() on an empty vector is undefined.
  usrObject stored(std::uint32_t id) {
    usrObjectLoose pattern;
    pattern.attrOrCreate("_id").setUint(id);
    std::vector<usrObject> found = engine.findMatching(pattern);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? usrObject() : found.front();
  }
  static std::vector<LineIds> mapIds(const usrObject& object) {
    std::vector<LineIds> out;
    const attribute& list = object.attpByName("map_ids_array");
    // An object whose list is unset gives the same empty result as one whose list has no entries.
    if (list.isEmpty()) return out;
    for (const magma::MpvIds& ids : list.mpvArray()) out.push_back(idsOf(ids));
    return out;
  }
  // The names of the recorded calls but "block_redraw".
  Names names() const {
    Names out;
    for (const std::string& name : meat.names()) {
      if (name != "block_redraw") out.push_back(name);
    }
    return out;
  }
  // The (category, entity) pairs of the recorded calls of `name`.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairsOf(const std::string& name) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto& c : meat.callsOf(name)) out.emplace_back(c.args[0].valueUint(0), c.args[1].valueUint(0));
    return out;
  }
  // Blocks taken and released balance.
  void expectBalancedBlocks() const {
    int taken = 0;
    int released = 0;
    // The first argument tells taking (true) from releasing (false); the conditional picks the
    // counter to increase.
    for (const auto& c : meat.callsOf("block_redraw")) (c.args[0].valueBool(false) ? taken : released)++;
    EXPECT_EQ(taken, released);
    EXPECT_EQ(meat.blocks, 0);
  }
  static usrObject argument(const std::string& name, const attribute& value) {
    usrObject made;
    made.attrOrCreate(name).assign(value);
    return made;
  }
  // The handle from stored() is a temporary and ends with the statement, so the tube is again the
  // sole holder afterwards.
  bool apply(std::uint32_t id, const std::string& action, usrObject* other = nullptr) {
    return stored(id).apply(action, other);
  }

  // Members are destroyed in reverse order, so `line` goes before the highlights profile it points
  // to, and the tube goes last.
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  scriptedMeat meat;
  uotest::recordingEffector find{"EffectorFind", kFindTable};
  kanagom::HighlightsProfile highlights{&engine};
  UserEntityLineProfile line{&engine, &highlights};
};

TEST_F(UserEntityLineTest, DescriptorsAndAvailability) {
  struct attr {
    const char* name;
    std::int32_t type;
    const char16_t* defaultValue;
  };
  // In index order. The colour default 16777215 is 0xFFFFFF, and the zoom limits span 0 to the
  // largest 32-bit signed value.
  const attr expected[] = {
      {"_profile", 8, u""},         {"_id", 1, u""},           {"map_ids_array", 27, u"0"},
      {"min_zoom", 2, u"0"},        {"max_zoom", 2, u"2147483647"}, {"status", 2, u"2"},
      {"name", 9, u""},             {"description", 9, u""},   {"hidden", 5, u"0"},
      {"highlightable", 5, u"1"},   {"highlight_ids", 13, u""}, {"coordinates", 21, u""},
      {"fill_color", 1, u"16777215"}, {"frame_color", 1, u"16777215"}, {"style_color", 1, u"16777215"},
      {"style_pattern", 8, u""},    {"end_type", 7, u""},      {"join_type", 7, u""},
      {"line_width", 1, u"5"},      {"line_width_min", 1, u"1"}, {"size_shrinking", 1, u"0"},
  };
  // Asserted, not just expected, because the loop uses the same index on `expected`.
  ASSERT_EQ(line.attrCount(), std::size(expected));
  for (std::uint32_t i = 0; i < line.attrCount(); ++i) {
    EXPECT_EQ(line.attrName(i), expected[i].name) << i;
    EXPECT_EQ(line.attrType(i), expected[i].type) << expected[i].name;
    EXPECT_EQ(line.attrDefaultValue(i), expected[i].defaultValue) << expected[i].name;
  }
  EXPECT_EQ(line.attrValidValues(16), (Names{"round", "square", "trapezium", "flat"}));
  EXPECT_EQ(line.attrValidValues(17), (Names{"round", "bevel", "miter"}));
  const Names actions = {"map_closed", "set_name",         "set_description",   "set_hidden",
                         "set_visible", "set_min_max_zoom", "set_highlightable", "show",
                         "hide",       "highlight"};
  ASSERT_EQ(line.actCount(), 11u);
  Names got;
  for (std::uint32_t i = 0; i < line.actCount(); ++i) {
    if (i != 1) got.push_back(line.actName(i));
  }
  EXPECT_EQ(line.actName(1), "map_opened");
  EXPECT_EQ(got, actions);
  EXPECT_EQ(line.profileName(), "user_entity_line");

  // Availability over a tube without "EffectorMeat" and a profile without
  // highlights, against this fixture's.
  kanagom::tube bare;
  UserEntityLineProfile plain(&bare, nullptr);
  usrObject object;
  object.attrOrCreate("highlightable").setBool(true);
  usrObject unhighlightable;
  unhighlightable.attrOrCreate("highlightable").setBool(false);
  for (std::int32_t i = 0; i < 11; ++i) {
    const std::string& name = line.actName(static_cast<std::uint32_t>(i));
    // The four actions that need the effector. "highlight" would be unavailable on `plain` in any
    // case, since that profile has no highlights profile either.
    bool needsMeat = name == "map_opened" || name == "show" || name == "hide" || name == "highlight";
    EXPECT_EQ(plain.isActionAvailable(object, i), !needsMeat) << name;
    EXPECT_TRUE(line.isActionAvailable(object, i)) << name;
    EXPECT_EQ(line.isActionAvailable(unhighlightable, i), name != "highlight") << name;
  }
  UserEntityLineProfile noHighlights(&engine, nullptr);
  // Index 10 is "highlight" and 9 is "hide": the missing highlights profile takes away the first
  // and leaves the second.
  EXPECT_FALSE(noHighlights.isActionAvailable(object, 10));
  EXPECT_TRUE(noHighlights.isActionAvailable(object, 9));
  // Indexes outside the actions.
  EXPECT_FALSE(line.isActionAvailable(object, -1));
  EXPECT_FALSE(line.isActionAvailable(object, 11));
  // The two ends differ: a negative index answers false, while one past the last action answers
  // true without doing anything.
  EXPECT_FALSE(line.applyAction(object, -1, nullptr));
  EXPECT_TRUE(line.applyAction(object, 11, nullptr));
  EXPECT_TRUE(meat.calls.empty());
}

TEST_F(UserEntityLineTest, ADefaultLineCreatesItsCategoryWithTwelveParametersAndIsShown) {
  std::uint32_t id = put();
  usrObject object = stored(id);
  const std::uint32_t c = 4096;
  EXPECT_EQ(mapIds(object), (std::vector<LineIds>{{c, kUser, 0, 1}}));
  Names expected = {"unused_id", "add_category"};
  expected.insert(expected.end(), 12, "set_model_param");
  expected.push_back("add_entity_line");
  EXPECT_EQ(names(), expected);
  expectBalancedBlocks();
  EXPECT_FALSE(object.attpByName("hidden").valueBool(true));

  EXPECT_EQ(pairsOf("add_category"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c, 3}}));
  // "end_type" and "join_type" have empty defaults, yet "round" is sent for both, the first of
  // their allowed values. The colours are sent as six hex digits.
  const std::vector<std::pair<std::string, std::u16string>> params = {
      {"drawer_status", u"visible"}, {"zoom_min", u"minimum"},  {"zoom_max", u"maximum"},
      {"fill_color", u"FFFFFF"},     {"frame_color", u"FFFFFF"}, {"style_color", u"FFFFFF"},
      {"style_pattern", u""},        {"end_type", u"round"},     {"join_type", u"round"},
      {"line_width", u"5"},          {"line_width_min", u"1"},   {"size_shrinking", u"0"}};
  auto sent = meat.callsOf("set_model_param");
  ASSERT_EQ(sent.size(), params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(sent[i].args[0].valueUint(0), c);
    EXPECT_EQ(sent[i].args[1].valueUint(0), 65535u);
    EXPECT_EQ(sent[i].args[2].valueString(""), params[i].first);
    EXPECT_EQ(sent[i].args[3].valueWstring(u"?"), params[i].second) << params[i].first;
  }
  auto drawn = meat.callsOf("add_entity_line");
  EXPECT_EQ(drawn[0].args[0].valueUint(0), c);
  EXPECT_EQ(drawn[0].args[1].valueUint(0), 1u);
  EXPECT_EQ(drawn[0].args[2].coordArray(), kThreePoints);
  ASSERT_EQ(find.calls.size(), 1u);
  EXPECT_EQ(find.calls[0].args[0].valueUint(0), c);

  // Equal style joins the category; another width makes a new one.
  meat.calls.clear();
  std::uint32_t second = put();
  EXPECT_EQ(mapIds(stored(second)), (std::vector<LineIds>{{c, kUser, 0, 2}}));
  EXPECT_EQ(names(), (Names{"add_entity_line"}));
  meat.calls.clear();
  // One differing style value is enough for a new category, and its entity numbers start at 1
  // again.
  std::uint32_t wider = put({{"line_width", 1, {6}}});
  EXPECT_EQ(mapIds(stored(wider)), (std::vector<LineIds>{{c + 1, kUser, 0, 1}}));
  EXPECT_EQ(pairsOf("add_category"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c + 1, 3}}));
  EXPECT_EQ(meat.callsOf("set_model_param")[9].args[3].valueWstring(u""), u"6");

  // Status 0: category, map id and entity number, but not shown and
  // "hidden" untouched.
  meat.calls.clear();
  // Style and limits equal those of the first line, but the status differs, so this is a third
  // category with "drawer_status" set to "hidden".
  std::uint32_t loaded = put({{"status", 2, {0}}, {"hidden", 5, {1}}});
  usrObject quiet = stored(loaded);
  EXPECT_EQ(mapIds(quiet), (std::vector<LineIds>{{c + 2, kUser, 0, 1}}));
  EXPECT_EQ(meat.callsOf("set_model_param")[0].args[3].valueWstring(u""), u"hidden");
  EXPECT_TRUE(meat.callsOf("add_entity_line").empty());
  EXPECT_TRUE(quiet.attpByName("hidden").valueBool(false));
  expectBalancedBlocks();

  // Two of the four lines share this category, so the last number handed out and the reference
  // count are both 2.
  UserCategoryRecord record;
  ASSERT_TRUE(UserEntityCoreProfile::categoryInUse(c, record));
  EXPECT_EQ(record.owner, &line);
  EXPECT_EQ(record.model, 3u);
  EXPECT_EQ(record.lastEntity, 2u);
  EXPECT_EQ(record.references, 2u);
}

TEST_F(UserEntityLineTest, VisibilityNamesAndHighlights) {
  std::uint32_t id = put();
  usrObject object = stored(id);
  meat.calls.clear();
  usrObject off;
  // The argument's "status" is a switch here: 0 hides and 1 shows. It is not copied, so the object
  // keeps its own status 2.
  off.attrOrCreate("status").setInt(0);
  EXPECT_TRUE(object.apply("set_visible", &off));
  EXPECT_EQ(pairsOf("remove_entity"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 1}}));
  EXPECT_EQ(object.attpByName("status").valueInt(0), 2);
  EXPECT_TRUE(object.attpByName("hidden").valueBool(false));
  meat.calls.clear();
  usrObject on;
  on.attrOrCreate("status").setInt(1);
  EXPECT_TRUE(object.apply("set_visible", &on));
  EXPECT_EQ(names(), (Names{"add_entity_line"}));
  EXPECT_FALSE(object.attpByName("hidden").valueBool(true));

  // A failed add leaves the object hidden.
  EXPECT_TRUE(object.apply("hide", nullptr));
  meat.refused = {"add_entity_line"};
  EXPECT_FALSE(object.apply("show", nullptr));
  EXPECT_TRUE(object.attpByName("hidden").valueBool(false));
  meat.refused.clear();

  // The setters copy and call nothing; "set_hidden" does not hide.
  meat.calls.clear();
  usrObject named = argument("name", attribute::fromWstringTyped(u"Home", 9));
  EXPECT_TRUE(object.apply("set_name", &named));
  EXPECT_EQ(object.attpByName("name").valueWstring(u""), u"Home");
  // The setter writes the flag and draws nothing; show and hide are the actions that change the
  // map and the flag together.
  usrObject hiddenFlag = argument("hidden", attribute::fromBool(false));
  EXPECT_TRUE(object.apply("set_hidden", &hiddenFlag));
  EXPECT_FALSE(object.attpByName("hidden").valueBool(true));
  EXPECT_TRUE(meat.calls.empty());
  EXPECT_FALSE(object.apply("set_name", nullptr));

  // "highlight": an id only with an argument object; nothing at all when
  // the object is not highlightable.
  std::uint32_t group = highlights.openGroup(u"g", u"h", u"FF0000", false, false, false, false);
  ASSERT_NE(group, 0u);
  EXPECT_TRUE(object.apply("highlight", nullptr));
  EXPECT_TRUE(object.attpByName("highlight_ids").uintArray().empty());
  usrObject highlightId = argument("highlight_id", attribute::fromUint(group));
  EXPECT_TRUE(object.apply("highlight", &highlightId));
  EXPECT_EQ(object.attpByName("highlight_ids").uintArray(), (std::vector<std::uint32_t>{group}));
  usrObject no = argument("highlightable", attribute::fromBool(false));
  EXPECT_TRUE(object.apply("set_highlightable", &no));
  meat.calls.clear();
  EXPECT_TRUE(object.apply("highlight", &highlightId));
  EXPECT_EQ(object.attpByName("highlight_ids").uintArray().size(), 1u);
  EXPECT_TRUE(meat.calls.empty());
  highlights.commitGroup(group);
  UserEntityLineProfile noHighlights(&engine, nullptr);
  EXPECT_FALSE(noHighlights.applyAction(object, noHighlights.actIndex("highlight"), nullptr));
}

// Zoom values are thousandths printed with five decimals, so 1500 gives 1.50000 and 1 gives
// 0.00100. The two default limits are sent as words instead.
TEST(UserEntityCoreTest, ZoomTexts) {
  const std::pair<std::int32_t, std::u16string> cases[] = {
      {0, u"minimum"}, {2147483647, u"maximum"}, {1500, u"1.50000"}, {-500, u"-0.50000"}, {1, u"0.00100"}};
  for (const auto& [zoom, text] : cases) EXPECT_EQ(UserEntityCoreProfile::zoomText(zoom), text) << zoom;
}

TEST_F(UserEntityLineTest, MapClosedReleasesAndTheLastReleaseRemovesTheCategory) {
  std::uint32_t first = put();
  std::uint32_t second = put();
  ASSERT_EQ(line.styles().size(), 1u);
  meat.calls.clear();
  EXPECT_TRUE(apply(first, "map_closed"));
  EXPECT_TRUE(mapIds(stored(first)).empty());
  // Closing twice must not give back a second reference; otherwise the category would vanish while
  // the other line still uses it.
  EXPECT_TRUE(apply(first, "map_closed"));
  EXPECT_TRUE(meat.calls.empty());
  EXPECT_EQ(line.styles().size(), 1u);
  EXPECT_TRUE(apply(second, "map_closed"));
  EXPECT_EQ(names(), (Names{"remove_category"}));
  EXPECT_EQ(meat.calls.back().args[0].valueUint(0), 4096u);
  EXPECT_TRUE(line.styles().empty());
  EXPECT_TRUE(UserEntityCoreProfile::registry().empty());

  // A category without record: no number, no removal.
  meat.calls.clear();
  // 0 means that no number was given, as real entity numbers start at 1.
  EXPECT_EQ(UserEntityCoreProfile::nextEntityNumber(4096), 0u);
  line.releaseCategory(4096);
  EXPECT_TRUE(meat.calls.empty());
}

TEST_F(UserEntityLineTest, AMissingArgumentThrowsAndReleasesTheBlock) {
  std::uint32_t id = put();
  usrObject object = stored(id);
  usrObject empty;
  EXPECT_EQ(errorOf([&] { object.apply("set_visible", &empty); }),
            uotest::kPrefix + "usrObject::attpByName cannot find attribute by name (status)");
  EXPECT_EQ(meat.blocks, 0);
  // The missing "max_zoom" is noticed after the object has left its category. The error therefore
  // leaves it without map ids, and as it was the only user, the registry is empty too.
  usrObject onlyMin;
  onlyMin.attrOrCreate("min_zoom").setInt(1000);
  EXPECT_EQ(errorOf([&] { object.apply("set_min_max_zoom", &onlyMin); }),
            uotest::kPrefix + "usrObject::attpByName cannot find attribute by name (max_zoom)");
  EXPECT_EQ(meat.blocks, 0);
  EXPECT_TRUE(mapIds(object).empty());
  EXPECT_TRUE(UserEntityCoreProfile::registry().empty());
}

TEST_F(UserEntityLineTest, ById) {
  std::uint32_t id = put();
  EXPECT_FALSE(line.removeObjectById(id + 1000));
  usrObjectLoose named;
  named.attrOrCreate("name").setWstring(u"Work");
  // An id that matches nothing is a success for applyById but a failure for removeObjectById.
  // Without a tube both answer false.
  EXPECT_TRUE(line.applyById(id + 1000, "set_name", named));
  EXPECT_TRUE(line.applyById(id, "set_name", named));
  EXPECT_EQ(stored(id).attpByName("name").valueWstring(u""), u"Work");
  meat.calls.clear();
  EXPECT_TRUE(line.removeObjectById(id));
  EXPECT_EQ(names(), (Names{"remove_entity", "remove_category"}));
  UserEntityLineProfile unbound(nullptr, nullptr);
  EXPECT_FALSE(unbound.removeObjectById(id));
  EXPECT_FALSE(unbound.applyById(id, "set_name", named));
}

TEST_F(UserEntityLineTest, NewZoomLimitsMoveTheObjectAndRemoveItsOldEntity) {
  std::uint32_t moved = put();
  std::uint32_t renumbered = put();
  // The third line keeps category 4096 in use. Without it, the last step below would remove the
  // category and create it anew, and the numbering would start over.
  put();
  meat.calls.clear();
  usrObject limits;
  limits.attrOrCreate("min_zoom").setInt(1500);
  limits.attrOrCreate("max_zoom").setInt(2147483647);
  ASSERT_TRUE(apply(moved, "set_min_max_zoom", &limits));
  usrObject object = stored(moved);
  EXPECT_EQ(mapIds(object), (std::vector<LineIds>{{4097, kUser, 0, 1}}));
  EXPECT_EQ(object.attpByName("min_zoom").valueInt(0), 1500);
  // The old entity is removed first, while its map id is still known. No "remove_category"
  // follows, because two other lines remain in 4096.
  Names expected = {"remove_entity", "unused_id", "add_category"};
  expected.insert(expected.end(), 12, "set_model_param");
  expected.push_back("add_entity_line");
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(pairsOf("remove_entity"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 1}}));
  EXPECT_EQ(meat.callsOf("set_model_param")[1].args[3].valueWstring(u""), u"1.50000");
  expectBalancedBlocks();

  // The limits it already has: released, joined again, renumbered.
  meat.calls.clear();
  usrObject same;
  same.attrOrCreate("min_zoom").setInt(0);
  same.attrOrCreate("max_zoom").setInt(2147483647);
  ASSERT_TRUE(apply(renumbered, "set_min_max_zoom", &same));
  // Numbers are not reused: 1 to 3 were handed out before, so the line comes back as 4 even though
  // 2 has just become free.
  EXPECT_EQ(mapIds(stored(renumbered)), (std::vector<LineIds>{{4096, kUser, 0, 4}}));
  EXPECT_EQ(names(), (Names{"remove_entity", "add_entity_line"}));
  EXPECT_EQ(pairsOf("remove_entity"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 2}}));
  EXPECT_EQ(pairsOf("add_entity_line"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 4}}));
}

TEST_F(UserEntityLineTest, DeletingAnObjectHidesReleasesAndDropsEmptyHighlights) {
  // Holds a second reference, so that deleting the other line does not remove the category.
  std::uint32_t keptNeighbour = put();
  std::uint32_t id = put();
  usrObject emptyHighlight = usrObject::withProfile(usrObjectLoose(), &highlights);
  usrObjectLoose records;
  records.attrOrCreate("highlight_data").setUshortArray({0, 0, 0, 1, 0, 1, 4096});
  usrObject fullHighlight = usrObject::withProfile(records, &highlights);
  ASSERT_TRUE(engine.put(emptyHighlight));
  ASSERT_TRUE(engine.put(fullHighlight));
  std::uint32_t emptyId = emptyHighlight.attpByName("_id").valueUint(0);
  std::uint32_t fullId = fullHighlight.attpByName("_id").valueUint(0);
  // One highlight without records, one with records and one id that no object has. Deleting the
  // line must drop the first, keep the second and pass over the third.
  stored(id).attrOrCreate("highlight_ids").setUintArray({emptyId, fullId, 99999});
  // The local handles are given up so that the tube holds the last reference to each highlight
  // when the line is deleted.
  emptyHighlight = usrObject();
  fullHighlight = usrObject();

  meat.calls.clear();
  ASSERT_TRUE(line.removeObjectById(id));
  EXPECT_EQ(pairsOf("remove_entity"), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4096, 2}}));
  EXPECT_TRUE(meat.callsOf("remove_category").empty());
  UserCategoryRecord record;
  ASSERT_TRUE(UserEntityCoreProfile::categoryInUse(4096, record));
  EXPECT_EQ(record.references, 1u);
  usrObjectLoose pattern;
  pattern.attrOrCreate("_profile").assignString("highlights");
  std::vector<usrObject> left = engine.findMatching(pattern);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].attpByName("_id").valueUint(0), fullId);
  expectBalancedBlocks();

  meat.calls.clear();
  ASSERT_TRUE(line.removeObjectById(keptNeighbour));
  EXPECT_EQ(names(), (Names{"remove_entity", "remove_category"}));
}

TEST_F(UserEntityLineTest, RemoveDeletesEveryObjectAndCategoryOfTheProfile) {
  // Another line profile's category shares the process-wide registry.
  kanagom::tube otherEngine;
  uotest::recordingMeat otherMeat;
  // The registry is keyed by category id and shared, so the second recorder must hand out ids away
  // from 4096.
  otherMeat.nextCategory = 5000;
  otherEngine.registerEffector(&otherMeat);
  UserEntityLineProfile other(&otherEngine, nullptr);
  ASSERT_NE(other.newCategory(&other, 3, 0, 10, 2), 0u);

  // Four lines but three categories: the two of width 7 share 4096, the default line gets 4097 and
  // status 3 makes 4098.
  put({{"line_width", 1, {7}}});
  put();
  put({{"line_width", 1, {7}}});
  put({{"status", 2, {3}}});
  meat.calls.clear();
  line.remove();
  // No "remove_entity" appears: the categories are removed whole, in ascending order of their ids.
  EXPECT_EQ(names(), (Names{"remove_category", "remove_category", "remove_category"}));
  std::vector<std::uint32_t> removed;
  for (const auto& c : meat.callsOf("remove_category")) removed.push_back(c.args[0].valueUint(0));
  EXPECT_EQ(removed, (std::vector<std::uint32_t>{4096, 4097, 4098}));
  EXPECT_TRUE(engine.findMatching(usrObjectLoose()).empty());
  EXPECT_TRUE(line.styles().empty());
  ASSERT_EQ(UserEntityCoreProfile::registry().size(), 1u);
  EXPECT_EQ(UserEntityCoreProfile::registry().begin()->second.owner, &other);
  expectBalancedBlocks();
}

TEST_F(UserEntityLineTest, SoundFormsOfCategoryCreation) {
  // No category id: nothing registered, nothing appended.
  meat.noIds = true;
  usrObject object = build({});
  EXPECT_TRUE(mapIds(object).empty());
  EXPECT_TRUE(UserEntityCoreProfile::registry().empty());
  EXPECT_TRUE(line.styles().empty());
  EXPECT_EQ(meat.blocks, 0);
  meat.noIds = false;

  // "add_category" refused: the map id, record and style entry stay.
  meat.refused = {"add_category"};
  meat.calls.clear();
  EXPECT_FALSE(line.refreshCategory(object));
  // The entity number is 0 because the failure comes before a number is handed out. The id is
  // 4096, as the attempt without an id used none up.
  EXPECT_EQ(mapIds(object), (std::vector<LineIds>{{4096, kUser, 0, 0}}));
  EXPECT_EQ(UserEntityCoreProfile::registry().count(4096), 1u);
  EXPECT_EQ(line.styles().size(), 1u);
  EXPECT_TRUE(meat.callsOf("set_model_param").empty());
  meat.refused.clear();
  // Gives up 4096, so the next line cannot join it by its equal style and gets 4097.
  object.apply("map_closed", nullptr);

  // A category whose entity numbers are used up is joined no more.
  std::uint32_t first = put();
  UserCategoryRecord record;
  // This also guards the loop below: for a category without a record nextEntityNumber answers 0,
  // which would never reach the limit.
  ASSERT_TRUE(UserEntityCoreProfile::categoryInUse(4097, record));
  // The condition does the work: each call uses up one number until the last one is gone.
  while (UserEntityCoreProfile::nextEntityNumber(4097) < UserEntityCoreProfile::kLastEntityNumber) {
  }
  std::uint32_t next = put();
  EXPECT_EQ(mapIds(stored(next)), (std::vector<LineIds>{{4098, kUser, 0, 1}}));
  EXPECT_EQ(mapIds(stored(first)), (std::vector<LineIds>{{4097, kUser, 0, 1}}));
}

TEST_F(UserEntityLineTest, StyleFromAMapLineModel) {
  // Some texts are odd on purpose: a colour of five digits, a number with a leading space and one
  // that is not a number.
  meat.params = {{"fill_color", u"A0B0C0"}, {"frame_color", u"12345"},    {"style_color", u"00FF00"},
                 {"style_pattern", u"10,5"}, {"end_type", u"round"},      {"join_type", u"bevel"},
                 {"line_width", u"12"},     {"line_width_min", u" 3"},    {"size_shrinking", u"x"}};
  usrObjectLoose set = line.syncModelParams(7, 2);
  EXPECT_EQ(set.attpByName("fill_color").valueUint(0), 0xA0B0C0u);
  // "12345" lacks a digit and is not read as a colour; the result is 0x80000000, a value outside
  // the six-digit range.
  EXPECT_EQ(set.attpByName("frame_color").valueUint(0), 0x80000000u);
  EXPECT_EQ(set.attpByName("style_color").valueUint(0), 0x00FF00u);
  EXPECT_EQ(set.attpByName("style_pattern").valueString(""), "10,5");
  EXPECT_EQ(set.attpByName("end_type").valueString(""), "round");
  EXPECT_EQ(set.attpByName("join_type").valueString(""), "bevel");
  EXPECT_EQ(set.attpByName("line_width").valueUint(0), 12u);
  EXPECT_EQ(set.attpByName("line_width_min").valueUint(0), 3u);
  // The fallback 9 shows that the 0 is really stored, as the result of reading "x".
  EXPECT_EQ(set.attpByName("size_shrinking").valueUint(9), 0u);
  auto reads = meat.callsOf("model_param");
  ASSERT_EQ(reads.size(), 9u);
  EXPECT_EQ(reads[0].args[0].valueUint(0), 7u);
  EXPECT_EQ(reads[0].args[1].valueUint(0), 2u);
  EXPECT_EQ(reads[8].args[2].valueString(""), "size_shrinking");

  // An object of the style joins the map's look.
  usrObject object = usrObject::withProfile(set, &line);
  EXPECT_EQ(meat.callsOf("set_model_param")[7].args[3].valueWstring(u""), u"round");
  EXPECT_EQ(meat.callsOf("set_model_param")[8].args[3].valueWstring(u""), u"bevel");

  meat.params["end_type"] = u"";
  EXPECT_EQ(errorOf([&] { line.syncModelParams(7, 2); }),
            uotest::kPrefix + "attribute::operator= value () cannot be found between allowed values");
  // "end_type" is valid again, so this error comes from "join_type": a parameter that cannot be
  // read counts as empty text, which is not an allowed value.
  meat.params.erase("join_type");
  meat.params["end_type"] = u"flat";
  EXPECT_EQ(errorOf([&] { line.syncModelParams(7, 2); }),
            uotest::kPrefix + "attribute::operator= value () cannot be found between allowed values");
}

}  // namespace
