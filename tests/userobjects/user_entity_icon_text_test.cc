/*
 * Checks the profile that draws one object as an icon and a text label, by comparing the
 * operations it sends to a recording "EffectorMeat" with exact lists. A test puts objects into the
 * fixture's tube, clears the recorded calls, applies an action and reads back the calls and the
 * object's attributes. Category ids count up from 4096 and entity numbers from 1 within a
 * category, so the expected numbers depend on the order in which a test puts its objects. The icon
 * part and the text part each have their own category, and the icon is handled first.
 */
#include "userobjects/user_entity_icon_and_text_profile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/map_data_sets.h"
#include "mapdata/MpvData.h"
#include "model_meat.h"
#include "support/error_text.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using testsupport::errorOf;
using Names = std::vector<std::string>;
using P = TmPoint<int>;
using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The combination with its parts' base action counts in view.
class inspectable : public UserEntityIconAndTextProfile {
 public:
  using UserEntityIconAndTextProfile::UserEntityIconAndTextProfile;
  // Both bases are expected to be 27, the length of the whole combined action list, and not the 11
  // actions of the core.
  std::int32_t iconBase() const { return iconRows().baseActionCount(); }
  std::int32_t textBase() const { return textRows().baseActionCount(); }
};

const P kIconPlace = {5000, 7000};
const std::u16string kIcon = u"icons/home.png";

// The tube and the recorder come from the base class, so they outlive the profile member declared
// below.
class UserEntityIconTextTest : public ::testing::Test, protected uotest::modelTube<uotest::modelFinder> {
 protected:
  // The empty pattern matches every stored object. The deletion has to happen in this body,
  // because the profile the objects point to is destroyed right after it, before the base with the
  // tube.
  ~UserEntityIconTextTest() override { engine.deleteMatching(usrObjectLoose()); }

  // An object named "A" at kIconPlace with kIcon and `fields`, given `schema`
  // and put into the tube.
  usrObject put(std::initializer_list<usrObject::buildField> fields = {}, UserEntityCoreProfile* schema = nullptr) {
    // Built without a profile, so the hasAttribute checks below see only what the caller passed. A
    // name or icon path in `fields` is kept, while a position is overwritten with kIconPlace;
    // tests that need another place set it afterwards.
    usrObject object = usrObject::build(nullptr, fields);
    if (!object.hasAttribute("name")) object.attrOrCreate("name").setWstring(u"A");
    object.attrOrCreate("position").setCoord(kIconPlace);
    if (!object.hasAttribute("icon_file_path")) {
      object.attrOrCreate("icon_file_path").setWstringAsType(kIcon, 12);
    }
    // The profile is attached after the attributes, since the categories are chosen from the icon
    // path, the style values and the status the object holds.
    object.setProf(schema == nullptr ? &profile : schema);
    EXPECT_TRUE(engine.put(object));
    return object;
  }
  // One row per map id, in the order of the list. A freshly put object has its icon at index 0 and
  // its text at index 1, but changing the icon path turns that round.
  static std::vector<std::array<std::uint32_t, 4>> mapIds(const usrObject& object) {
    std::vector<std::array<std::uint32_t, 4>> out;
    for (const magma::MpvIds& ids : object.attpByName("map_ids_array").mpvArray()) {
      out.push_back({ids.category, ids.sheet, ids.plot, ids.entity});
    }
    return out;
  }
  // Leaves out the redraw blocks, so the expected lists hold just the drawing and category
  // operations; that the blocks are released is checked through meat.blocks.
  Names names() const {
    Names out;
    for (const std::string& name : meat.names()) {
      if (name != "block_redraw") out.push_back(name);
    }
    return out;
  }
  // Reads the first two arguments as numbers. For "add_category" the pair is category and model,
  // as in {4096, 2}; for the entity operations it is category and entity number.
  Pairs pairsOf(const std::string& name) const {
    Pairs out;
    for (const auto& c : meat.callsOf(name)) out.emplace_back(c.args[0].valueUint(0), c.args[1].valueUint(0));
    return out;
  }
  // The (name, value) pairs of the recorded "set_model_param" calls of
  // `category`.
  std::vector<std::pair<std::string, std::u16string>> paramsOf(std::uint32_t category) const {
    std::vector<std::pair<std::string, std::u16string>> out;
    for (const auto& c : meat.callsOf("set_model_param")) {
      // Checked ahead of the category filter, so it covers the recorded parameter calls of the
      // other categories too.
      EXPECT_EQ(c.args[1].valueUint(0), 65535u);
      if (c.args[0].valueUint(0) == category) out.emplace_back(c.args[2].valueString(""), c.args[3].valueWstring(u""));
    }
    return out;
  }
  std::vector<std::u16string> labels() const {
    std::vector<std::u16string> out;
    // The fallback "?" keeps a missing text from passing for an empty label, which is a valid
    // result in these tests.
    for (const auto& c : meat.callsOf("add_entity_text")) out.push_back(c.args[3].valueWstring(u"?"));
    return out;
  }
  // Actions look their arguments up by attribute name on a second object, so a plain object with a
  // single attribute is enough.
  static usrObject argument(const std::string& name, const attribute& value) {
    usrObject made;
    made.attrOrCreate(name).assign(value);
    return made;
  }

  inspectable profile{&engine, nullptr};
};

// In the order they are sent. The tests below pick values by position: 3 is the font size, 8 the
// text colour and 9 the fill colour.
const std::vector<std::pair<std::string, std::u16string>> kTextParams = {
    {"drawer_status", u"visible"}, {"zoom_min", u"minimum"},     {"zoom_max", u"maximum"},
    {"font_size", u"12"},          {"size_shrinking", u"0"},     {"horizontal_align", u"left"},
    {"vertical_align", u"top"},    {"surround", u"box"},         {"text_color", u"000000"},
    {"fill_color", u"FFFFFF"},     {"frame_color", u"000000"}};

// Order matters here: attributes and actions are addressed by index, the core's come first, then
// the icon part's and then the text part's.
TEST_F(UserEntityIconTextTest, Descriptors) {
  Names attributes;
  for (std::uint32_t i = 0; i < profile.attrCount(); ++i) attributes.push_back(profile.attrName(i));
  EXPECT_EQ(attributes,
            (Names{"_profile", "_id", "map_ids_array", "min_zoom", "max_zoom", "status", "name", "description",
                   "hidden", "highlightable", "highlight_ids", "icon_file_path", "position", "label_contains_name",
                   "label_contains_description", "font_size", "size_shrinking", "horizontal_align", "vertical_align",
                   "surround", "text_color", "fill_color", "frame_color"}));
  // Index 11 is "icon_file_path" and 12 is "position". Type 12 is the one put() passes to
  // setWstringAsType for the path.
  EXPECT_EQ(profile.attrType(11), 12);
  EXPECT_EQ(profile.attrType(12), 10);
  EXPECT_EQ(profile.attrValidValues(19), (Names{"none", "box", "outline", "bubble3D"}));
  Names actions;
  for (std::uint32_t i = 0; i < profile.actCount(); ++i) actions.push_back(profile.actName(i));
  EXPECT_EQ(actions,
            (Names{"map_closed", "map_opened", "set_name", "set_description", "set_hidden", "set_visible",
                   "set_min_max_zoom", "set_highlightable", "show", "hide", "highlight", "set_icon_file_path",
                   "set_position", "set_label_contains_name", "set_label_contains_description", "set_font_size",
                   "set_size_shrinking", "set_horizontal_align", "set_vertical_align", "set_surround",
                   "set_text_color", "set_fill_color", "set_frame_color", "show_name", "hide_name",
                   "show_description", "hide_description"}));
  EXPECT_EQ(profile.profileName(), "user_entity_icon_and_text");
  EXPECT_EQ(profile.iconBase(), 27);
  EXPECT_EQ(profile.textBase(), 27);

  // Availability: the parts' rows need "EffectorMeat", the core's own.
  kanagom::tube bare;
  // The same profile class over a tube with no effector registered, so an availability that
  // differs from `profile` comes from the missing "EffectorMeat".
  UserEntityIconAndTextProfile unbound(&bare, nullptr);
  usrObject object;
  for (const char* name : {"set_font_size", "set_position", "show"}) {
    EXPECT_TRUE(profile.isActionAvailable(object, profile.actIndex(name))) << name;
    EXPECT_FALSE(unbound.isActionAvailable(object, unbound.actIndex(name))) << name;
  }
  // The icon part hands "set_name" to the core, which always allows it.
  EXPECT_TRUE(unbound.isActionAvailable(object, unbound.actIndex("set_name")));
  EXPECT_FALSE(profile.isActionAvailable(object, -1));
}

TEST_F(UserEntityIconTextTest, ObjectsShareIconAndTextCategories) {
  usrObject first = put();
  const std::uint32_t icon = 4096;
  const std::uint32_t text = 4097;
  // Both categories are complete, with their parameters, before anything is drawn: four parameters
  // for the icon, eleven for the text, then the picture and the label.
  Names expected = {"unused_id", "add_category", "set_model_param", "set_model_param", "set_model_param",
                    "set_model_param", "unused_id", "add_category"};
  expected.insert(expected.end(), 11, "set_model_param");
  expected.insert(expected.end(), {"add_entity_pict", "add_entity_text"});
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(pairsOf("add_category"), (Pairs{{icon, 2}, {text, 1}}));
  EXPECT_EQ(paramsOf(icon), (std::vector<std::pair<std::string, std::u16string>>{
                                {"drawer_status", u"visible"},
                                {"zoom_min", u"minimum"},
                                {"zoom_max", u"maximum"},
                                {"filename", kIcon}}));
  EXPECT_EQ(paramsOf(text), kTextParams);
  auto pict = meat.callsOf("add_entity_pict");
  EXPECT_EQ(pict[0].args[2].valueCoord({}), kIconPlace);
  auto label = meat.callsOf("add_entity_text");
  EXPECT_EQ(label[0].args[2].valueCoord({}), kIconPlace);
  EXPECT_EQ(label[0].args[3].valueWstring(u""), u"A");
  const std::uint16_t user = nolt::mapSetId("user");
  EXPECT_EQ(mapIds(first), (std::vector<std::array<std::uint32_t, 4>>{{icon, user, 0, 1}, {text, user, 0, 1}}));
  EXPECT_FALSE(first.attpByName("hidden").valueBool(true));

  // Cleared so that the next list shows the second object alone. It has the same icon, style and
  // status, so it gets entity 2 in both categories and no category is made.
  meat.calls.clear();
  usrObject second = put();
  EXPECT_EQ(mapIds(second), (std::vector<std::array<std::uint32_t, 4>>{{icon, user, 0, 2}, {text, user, 0, 2}}));
  EXPECT_EQ(names(), (Names{"add_entity_pict", "add_entity_text"}));

  // Status 1: a second icon category of the same path (and a text one).
  meat.calls.clear();
  // The status is part of what tells categories apart: path and style equal those of the first
  // object, yet two new categories appear. The styles table therefore holds two entries for the
  // one path.
  usrObject loaded = put({{"status", 2, {1}}});
  EXPECT_EQ(pairsOf("add_category"), (Pairs{{4098, 2}, {4099, 1}}));
  EXPECT_EQ(UserEntityIconProfile::styles().count(kIcon), 2u);
  EXPECT_EQ(paramsOf(4098)[0].second, u"loaded");

  // Only the text colour differs: a second text category, the icon one shared.
  meat.calls.clear();
  // The ids 4096 to 4099 are taken, so the new text category is 4100, while the first map id still
  // names the shared icon category.
  usrObject red = put({{"text_color", 1, {0xFF0000}}});
  EXPECT_EQ(pairsOf("add_category"), (Pairs{{4100, 1}}));
  EXPECT_EQ(mapIds(red)[0][0], icon);
  EXPECT_EQ(paramsOf(4100)[8].second, u"FF0000");
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(UserEntityIconTextTest, Labels) {
  struct row {
    std::u16string name;
    std::u16string description;
    bool withName;
    bool withDescription;
    std::u16string label;
  };
  // The comma appears only between two non-empty parts that are both switched on. With both flags
  // off the label is empty, but the text entity is still added.
  const row rows[] = {{u"A", u"B", true, true, u"A,B"},
                      {u"", u"B", true, true, u"B"},
                      {u"A", u"", true, true, u"A"},
                      {u"A", u"B", false, false, u""},
                      {u"A", u"B", false, true, u"B"}};
  for (const row& r : rows) {
    meat.calls.clear();
    put({{"name", 9, {r.name}},
         {"description", 9, {r.description}},
         {"label_contains_name", 5, {r.withName ? 1 : 0}},
         {"label_contains_description", 5, {r.withDescription ? 1 : 0}}});
    EXPECT_EQ(labels(), (std::vector<std::u16string>{r.label}));
  }
  // Without the two flags the defaults apply: the name is in the label and the description is not.
  meat.calls.clear();
  put({{"description", 9, {std::u16string(u"B")}}});
  EXPECT_EQ(labels(), (std::vector<std::u16string>{u"A"}));
}

TEST_F(UserEntityIconTextTest, StyleSettersMoveTheObjectBetweenTextCategories) {
  usrObject object = put();
  meat.calls.clear();
  // 12 is the size the object already has, so the setter answers true without touching the map.
  usrObject same = argument("font_size", attribute::fromUint(12));
  EXPECT_TRUE(object.apply("set_font_size", &same));
  EXPECT_TRUE(meat.calls.empty());

  // A new size moves the text from 4097 to a new category 4098. Nobody else used 4097, so it is
  // removed. The icon is taken off and drawn again too, but keeps its category 4096 and entity 1.
  usrObject bigger = argument("font_size", attribute::fromUint(20));
  EXPECT_TRUE(object.apply("set_font_size", &bigger));
  EXPECT_EQ(names().front(), "remove_entity");
  EXPECT_EQ(pairsOf("remove_entity"), (Pairs{{4096, 1}, {4097, 1}}));
  EXPECT_EQ(pairsOf("add_category"), (Pairs{{4098, 1}}));
  auto params = paramsOf(4098);
  ASSERT_EQ(params.size(), 11u);
  EXPECT_EQ(params[3].second, u"20");
  EXPECT_EQ(meat.callsOf("remove_category").size(), 1u);
  EXPECT_EQ(meat.callsOf("remove_category")[0].args[0].valueUint(0), 4097u);
  EXPECT_EQ(pairsOf("add_entity_pict"), (Pairs{{4096, 1}}));
  EXPECT_EQ(pairsOf("add_entity_text"), (Pairs{{4098, 1}}));
  const std::uint16_t user = nolt::mapSetId("user");
  EXPECT_EQ(mapIds(object), (std::vector<std::array<std::uint32_t, 4>>{{4096, user, 0, 1}, {4098, user, 0, 1}}));
  EXPECT_EQ(UserEntityTextProfile::styles().size(), 1u);

  meat.calls.clear();
  // The highest byte, 0x40, does not reach the parameter: the text sent holds the lower six hex
  // digits, FF0000.
  usrObject flagged = argument("fill_color", attribute::fromUint(0x40FF0000));
  EXPECT_TRUE(object.apply("set_fill_color", &flagged));
  EXPECT_EQ(paramsOf(4099)[9], (std::pair<std::string, std::u16string>{"fill_color", u"FF0000"}));
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(UserEntityIconTextTest, LabelSettersAndFlagsRedrawTheObject) {
  usrObject object = put();
  meat.calls.clear();
  // A new name changes the label but no category, so both entities are removed and added again
  // under their old categories.
  usrObject renamed = argument("name", attribute::fromWstringTyped(u"Home", 9));
  EXPECT_TRUE(object.apply("set_name", &renamed));
  EXPECT_EQ(names(), (Names{"remove_entity", "remove_entity", "add_entity_pict", "add_entity_text"}));
  EXPECT_EQ(labels(), (std::vector<std::u16string>{u"Home"}));

  // The current position: the icon part calls nothing, the text part hides
  // and shows.
  meat.calls.clear();
  usrObject here = argument("position", attribute::fromCoord(kIconPlace));
  EXPECT_TRUE(object.apply("set_position", &here));
  EXPECT_EQ(names(), (Names{"remove_entity", "remove_entity", "add_entity_pict", "add_entity_text"}));
  meat.calls.clear();
  // back() reads the last drawing of each kind, so the check holds however often the two parts
  // redraw on the way to the new position.
  usrObject there = argument("position", attribute::fromCoord({1, 2}));
  EXPECT_TRUE(object.apply("set_position", &there));
  EXPECT_EQ(meat.callsOf("add_entity_pict").back().args[2].valueCoord({}), (P{1, 2}));
  EXPECT_EQ(meat.callsOf("add_entity_text").back().args[2].valueCoord({}), (P{1, 2}));

  meat.calls.clear();
  EXPECT_TRUE(object.apply("hide_name", nullptr));
  EXPECT_EQ(names(), (Names{"remove_entity", "remove_entity", "add_entity_pict", "add_entity_text"}));
  EXPECT_EQ(labels(), (std::vector<std::u16string>{u""}));
  EXPECT_FALSE(object.attpByName("label_contains_name").valueBool(true));

  // With status 1 the flag is stored but nothing is redrawn, unlike the object above with the
  // default status.
  usrObject quiet = put({{"status", 2, {1}}});
  meat.calls.clear();
  EXPECT_TRUE(quiet.apply("hide_name", nullptr));
  EXPECT_TRUE(meat.calls.empty());
  EXPECT_FALSE(quiet.attpByName("label_contains_name").valueBool(true));
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(UserEntityIconTextTest, IconSetters) {
  // Put first, so this icon gets category 4096 and the shared text 4097. The second object's icon
  // then gets 4098, the category that is removed when it changes its path.
  usrObject other = put({{"icon_file_path", 12, {std::u16string(u"icons/work.png")}}});
  usrObject object = put();
  meat.calls.clear();
  usrObject work = argument("icon_file_path", attribute::fromWstringTyped(u"icons/work.png", 12));
  EXPECT_TRUE(object.apply("set_icon_file_path", &work));
  // It joins the category of the other path as entity 2; its old picture
  // category had no other reference.
  EXPECT_EQ(mapIds(object)[1][0], 4096u);
  EXPECT_EQ(mapIds(object)[1][3], 2u);
  EXPECT_EQ(meat.callsOf("remove_category").size(), 1u);
  EXPECT_EQ(meat.callsOf("remove_category")[0].args[0].valueUint(0), 4098u);
  EXPECT_TRUE(meat.callsOf("add_category").empty());
  EXPECT_EQ(pairsOf("add_entity_pict"), (Pairs{{4096, 2}}));
  EXPECT_EQ(UserEntityIconProfile::styles().count(kIcon), 0u);

  // The icon part alone: status 1 only takes the position; -1 answers false.
  UserEntityIconProfile icons(&engine, nullptr);
  // Declared after `icons`, so this handle is released before the profile it points to.
  usrObject loaded = put({{"status", 2, {1}}}, &icons);
  meat.calls.clear();
  usrObject there = argument("position", attribute::fromCoord({1, 2}));
  EXPECT_TRUE(loaded.apply("set_position", &there));
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(loaded.attpByName("position").valueCoord({}), (P{1, 2}));
  EXPECT_FALSE(icons.applyAction(loaded, -1, nullptr));
  EXPECT_TRUE(icons.applyAction(loaded, 1000, nullptr));
  // `icons` is local and ends with this test, before the fixture's destructor runs, so the objects
  // that use it must leave the tube here.
  engine.deleteMatching(usrObjectLoose());
}

TEST_F(UserEntityIconTextTest, DispatchFailures) {
  usrObject object = put();
  EXPECT_EQ(errorOf([&] { object.apply("no_such_action", nullptr); }),
            uotest::kPrefix + "profile::actName overflow name=user_entity_icon_and_text");
  EXPECT_TRUE(object.apply("hide", nullptr));
  // The icon is drawn first. When that fails, "show" answers false, the text is not tried and the
  // object stays marked hidden.
  meat.refused = {"add_entity_pict"};
  meat.calls.clear();
  EXPECT_FALSE(object.apply("show", nullptr));
  EXPECT_TRUE(meat.callsOf("add_entity_text").empty());
  EXPECT_TRUE(object.attpByName("hidden").valueBool(false));
  EXPECT_EQ(meat.blocks, 0);
}

TEST_F(UserEntityIconTextTest, AddEntitiesSendsOneCallPerCategory) {
  usrObject a = put({{"name", 9, {std::u16string(u"a")}}});
  usrObject b = put({{"name", 9, {std::u16string(u"b")}}});
  usrObject c = put({{"name", 9, {std::u16string(u"c")}}});
  usrObject elsewhere = put({{"icon_file_path", 12, {std::u16string(u"x.png")}}});
  // Written straight into the attributes, not through an action, so nothing is redrawn. Status 0
  // then keeps b out of the bulk calls, and c is sent with its new position.
  b.attrOrCreate("status").setInt(0);
  c.attrOrCreate("position").setCoord({3, 4});
  const std::vector<usrObject> list = {a, b, elsewhere, c};
  meat.calls.clear();
  profile.addEntities(4096, list);
  profile.addEntities(4097, list);
  EXPECT_EQ(names(), (Names{"add_entities_pict", "add_entities_text"}));
  const auto pict = meat.callsOf("add_entities_pict")[0].args;
  EXPECT_EQ(pict[0].valueUint(0), 4096u);
  EXPECT_EQ(pict[1].uintArray(), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(pict[2].coordArray(), (std::vector<P>{kIconPlace, {3, 4}}));
  const auto text = meat.callsOf("add_entities_text")[0].args;
  // Entities follow the order of the list, not their numbers: a is 1, the object of the other icon
  // was put last and is 4, and c is 3.
  EXPECT_EQ(text[0].valueUint(0), 4097u);
  // The object of the other icon shares the text category.
  EXPECT_EQ(text[1].uintArray(), (std::vector<std::uint32_t>{1, 4, 3}));
  EXPECT_EQ(text[3].wstringArray(), (std::vector<std::u16string>{u"a", u"A", u"c"}));
  EXPECT_EQ(meat.blocks, 0);

  meat.calls.clear();
  // Three ways to have nothing to send: the sole object has status 0, the list is empty, or the
  // object has no entity in the category asked for.
  profile.addEntities(4096, {b});
  profile.addEntities(4096, {});
  profile.addEntities(4098, {a});
  EXPECT_TRUE(meat.calls.empty());
}

TEST_F(UserEntityIconTextTest, NoCategoryIdAddsNothing) {
  meat.refused = {"unused_id"};
  usrObject object = put();
  // An unset list and a list without entries both count; isEmpty is asked first, so mapIds reads
  // only a value that is set.
  EXPECT_TRUE(object.attpByName("map_ids_array").isEmpty() || mapIds(object).empty());
  EXPECT_TRUE(UserEntityCoreProfile::registry().empty());
  EXPECT_TRUE(UserEntityIconProfile::styles().empty());
  EXPECT_EQ(meat.blocks, 0);
}

}  // namespace
