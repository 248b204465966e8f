/*
 * Turns a user object's attributes into a text label on the map, with its look held by a category
 * and its text and place by an entity. The describe fills the tables and ties the setter and flag
 * actions to their methods. Style setters go through restyle, which is handed refreshCategory to
 * find the category of the new look; label setters and flags change the object, hide it and show
 * it again if it was shown. keyOf and refreshCategory are a pair: the first packs the attributes,
 * the second unpacks them into model parameters.
 */
#include "userobjects/user_entity_text_profile.h"

#include <array>

#include "foundation/colour.h"
#include "foundation/number_text.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

using kanagom::attribute;
using kanagom::usrObject;

namespace {

constexpr std::uint32_t kTextModel = 1;
constexpr const char* kTextMeatName = "EffectorMeat";

// The row with a null name ends the table. The names listed for the alignments and the surround
// must agree with kHorizontal, kVertical and kSurround, since a name missing there gets code 0 and
// an empty model parameter.
const kanagom::profile::attrTableEntry kTextAttributes[] = {
    {"label_contains_name", 5, u"Label contains name", u"Label contains name", -1, nullptr, 1, u"1", 1},
    {"label_contains_description", 5, u"Label contains description", u"Label contains description", -1, nullptr, 1,
     u"0", 1},
    {"position", 10, nullptr, u"Text position in geographical coordinates (WGS84)", -1, nullptr, 0, u"", 1},
    {"font_size", 1, nullptr, u"Text font size", -1, nullptr, 0, u"12", 1},
    {"size_shrinking", 1, nullptr, u"Text size shrinking based on zoom", -1, nullptr, 0, u"0", 1},
    {"horizontal_align", 7, nullptr, u"Text horizontal alignment", -1, "left,center,right", 0, u"left", 1},
    {"vertical_align", 7, nullptr, u"Text vertical alignment", -1, "top,middle,bottom", 0, u"top", 1},
    {"surround", 7, nullptr, u"Text surround mode", -1, "none,box,outline,bubble3D", 0, u"box", 1},
    {"text_color", 1, nullptr, u"Text font color", -1, nullptr, 0, u"0", 1},
    {"fill_color", 1, nullptr, u"Text frame fill color", -1, nullptr, 0, u"16777215", 1},
    {"frame_color", 1, nullptr, u"Text frame border color", -1, nullptr, 0, u"0", 1},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// An action added here also needs a row from textDescribe: an action with an empty row past the
// core's count answers true without doing anything and counts as unavailable.
const kanagom::profile::actTableEntry kTextActions[] = {
    {"set_label_contains_name", kTextMeatName, u"Set label contains name", u"Set text label contains name attribute"},
    {"set_label_contains_description", kTextMeatName, u"Set label contains description",
     u"Set text label contains description attribute"},
    {"set_position", kTextMeatName, u"Set position", u"Set text position"},
    {"set_font_size", kTextMeatName, u"Set font size", u"Set text font size"},
    {"set_size_shrinking", kTextMeatName, u"Set size shrinking", u"Set text size shrinking"},
    {"set_horizontal_align", kTextMeatName, u"Set horizontal alignment", u"Set text horizontal alignment"},
    {"set_vertical_align", kTextMeatName, u"Set vertical alignment", u"Set text vertical alignment"},
    {"set_surround", kTextMeatName, u"Set surround", u"Set text surround mode"},
    {"set_text_color", kTextMeatName, u"Set text color", u"Set text color"},
    {"set_fill_color", kTextMeatName, u"Set frame fill color", u"Set text frame fill color"},
    {"set_frame_color", kTextMeatName, u"Set frame color", u"Set text frame color"},
    {"show_name", kTextMeatName, u"Show name", u"Show name in the label"},
    {"hide_name", kTextMeatName, u"Hide name", u"Hide name in the label"},
    {"show_description", kTextMeatName, u"Show description", u"Show description in the label"},
    {"hide_description", kTextMeatName, u"Hide description", u"Hide description in the label"},
    {nullptr, nullptr, nullptr, nullptr},
};

// set_name and set_description are not among kTextActions, so textDescribe relies on the core's
// describe to define them; their rows then take precedence over the core's handling.
const char* const kLabelAttributes[] = {"name", "description", "label_contains_name", "label_contains_description",
                                        "position"};
const char* const kStyleAttributes[] = {"font_size",  "size_shrinking", "horizontal_align", "vertical_align",
                                        "surround",   "text_color",     "fill_color",       "frame_color"};
// The flag actions: action, flag, value.
struct flagAction {
  const char* action;
  const char* flag;
  bool value;
};
const flagAction kFlagActions[] = {{"show_name", "label_contains_name", true},
                                   {"hide_name", "label_contains_name", false},
                                   {"show_description", "label_contains_description", true},
                                   {"hide_description", "label_contains_description", false}};

// The place in the array plus one is the code, so "right" is 3. codeOf and nameOf must be given
// the same array for a code to come back as the same text.
constexpr std::array<const char16_t*, 3> kHorizontal = {u"left", u"center", u"right"};
constexpr std::array<const char16_t*, 3> kVertical = {u"top", u"middle", u"bottom"};
constexpr std::array<const char16_t*, 4> kSurround = {u"none", u"box", u"outline", u"bubble3D"};

// The code of `text` among `names` from 1; 0 when it is none of them.
template <size_t N>
std::uint32_t codeOf(const std::string& text, const std::array<const char16_t*, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    if (std::u16string(text.begin(), text.end()) == names[i]) return static_cast<std::uint32_t>(i + 1);
  }
  return 0;
}

// The name of `code`, empty for 0.
template <size_t N>
std::u16string nameOf(std::uint32_t code, const std::array<const char16_t*, N>& names) {
  return code >= 1 && code <= N ? names[code - 1] : u"";
}

std::u16string hexOf(std::uint32_t colour) { return nolt::Colour::fromRaw(colour).toHexText(); }

std::u16string numberOf(std::uint32_t value) { return nolt::formatInt(static_cast<std::int32_t>(value)); }

}  // namespace

// The core is a virtual base, so the most derived profile constructs it and this constructor
// passes it no arguments.
UserEntityTextProfile::UserEntityTextProfile() { textDescribe(); }

UserEntityTextProfile::UserEntityTextProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights)
    : UserEntityCoreProfile(engine, highlights) {
  textDescribe();
}

UserEntityTextProfile::~UserEntityTextProfile() = default;

std::string UserEntityTextProfile::profileName() const { return "user_entity_text"; }

void UserEntityTextProfile::describe() { textDescribe(); }

void UserEntityTextProfile::textDescribe() {
  // Comes first: it defines the actions and grows the rows, and set throws for an index past them.
  describeTables(kTextAttributes, kTextActions);
  auto meatTest = [this](usrObject&) { return hasMeat(); };
  for (const char* name : kLabelAttributes) {
    std::string action = std::string("set_") + name;
    rows_.set(actIndex(action),
              [this, name](usrObject& object, usrObject* other) { return setLabelAttribute(object, other, name); },
              meatTest);
  }
  for (const char* name : kStyleAttributes) {
    rows_.set(actIndex(std::string("set_") + name),
              [this, name](usrObject& object, usrObject* other) { return setStyleAttribute(object, other, name); },
              meatTest);
  }
  for (const flagAction& f : kFlagActions) {
    rows_.set(actIndex(f.action),
              [this, f](usrObject& object, usrObject*) {
                // The flag is written first, so that the label drawn by reshow is built from the
                // new value.
                object.attrOrCreate(f.flag).setBool(f.value);
                return reshow(object);
              },
              meatTest);
  }
}

UserEntityTextProfile::styleKey UserEntityTextProfile::keyOf(const usrObject& object) {
  styleKey key;
  key.fontSize = uintOf(object, "font_size", 0);
  key.shrinking = uintOf(object, "size_shrinking", 0);
  // Shifts bind tighter than the or, and each code fits its own byte. "left", "top" and "box" give
  // 1 << 16 | 1 << 8 | 2, which is 0x010102 or 65794.
  key.aligns = codeOf(textOf(object, "horizontal_align"), kHorizontal) << 16 |
               codeOf(textOf(object, "vertical_align"), kVertical) << 8 |
               codeOf(textOf(object, "surround"), kSurround);
  key.textColour = uintOf(object, "text_color", 0);
  key.fillColour = uintOf(object, "fill_color", 0);
  key.frameColour = uintOf(object, "frame_color", 0);
  return key;
}

bool UserEntityTextProfile::refreshCategory(usrObject& object) {
  const styleKey key = keyOf(object);
  // The builder reads the key by reference, so it must run before this method returns. From
  // 0x010102 it takes 1, 1 and 2 back out and names them "left", "top" and "box".
  return joinOrCreate(object, categories(), key, kTextModel, [&key] {
    return modelParams{{"font_size", numberOf(key.fontSize)},
                       {"size_shrinking", numberOf(key.shrinking)},
                       {"horizontal_align", nameOf(key.aligns >> 16, kHorizontal)},
                       {"vertical_align", nameOf(key.aligns >> 8 & 0xFF, kVertical)},
                       {"surround", nameOf(key.aligns & 0xFF, kSurround)},
                       {"text_color", hexOf(key.textColour)},
                       {"fill_color", hexOf(key.fillColour)},
                       {"frame_color", hexOf(key.frameColour)}};
  });
}

std::u16string UserEntityTextProfile::labelText(const usrObject& object) {
  std::u16string label;
  // A missing flag counts as false, so an object with neither flag has an empty label.
  if (boolOf(object, "label_contains_name", false)) label = attributeOrEmpty(object, "name").valueWstring(u"");
  if (boolOf(object, "label_contains_description", false)) {
    std::u16string description = attributeOrEmpty(object, "description").valueWstring(u"");
    // Name "Home" and description "Blue door" give "Home,Blue door"; with an empty name the comma
    // is left out.
    if (!description.empty()) label += (label.empty() ? u"" : u",") + description;
  }
  return label;
}

bool UserEntityTextProfile::addEntity(usrObject& object) {
  attribute position = attributeOrEmpty(object, "position");
  attribute label = attribute::fromWstringTyped(labelText(object), 9);
  return addEntitiesOfModel(object, kTextModel, "add_entity_text", {&position, &label});
}

void UserEntityTextProfile::addEntities(std::uint32_t category, const std::vector<usrObject>& objects) {
  // Categories drawn by another model are left alone, so a category of icons handed in here adds
  // nothing.
  if (objects.empty() || !hasMeat() || profileDataMeaning(category) != kTextModel) return;
  std::vector<std::uint32_t> entities;
  std::vector<TmPoint<int>> positions;
  std::vector<std::u16string> labels;
  for (const usrObject& object : objects) {
    // An object without a status counts as 2 and is drawn.
    if (intOf(object, "status", 2) < 1) continue;
    for (const magma::MpvIds& ids : mapIdsOf(object)) {
      // An object may hold map ids in several categories. The three lists grow together, so that
      // one index means the same label in all of them.
      if (ids.category != category) continue;
      entities.push_back(ids.entity);
      positions.push_back(attributeOrEmpty(object, "position").valueCoord({0, 0}));
      labels.push_back(labelText(object));
    }
  }
  if (entities.empty()) return;
  unblockRedraw block(*this);
  attribute id = attribute::fromUint(category);
  attribute numbers = attribute::fromUintArray(entities);
  attribute points = attribute::fromCoordArray(positions);
  attribute texts = attribute::fromWstringArray(labels);
  meat("add_entities_text", {&id, &numbers, &points, &texts});
}

bool UserEntityTextProfile::setLabelAttribute(usrObject& object, usrObject* other, const std::string& name) {
  if (other == nullptr) return false;
  // The guard lasts to the end of the method and so spans both hide and show.
  unblockRedraw block(*this);
  copyAttributeFrom(object, *other, name);
  // Read before hide, so that the answer is about the state the object had on entry.
  bool shown = intOf(object, "status", 2) >= 2;
  hide(object, nullptr);
  return shown ? show(object, nullptr) : true;
}

bool UserEntityTextProfile::setStyleAttribute(usrObject& object, usrObject* other, const std::string& name) {
  // The qualified name keeps a derived profile's override out: the move concerns the text category
  // alone.
  return restyle(object, other, name, kTextModel,
                 [this](usrObject& changed) { return UserEntityTextProfile::refreshCategory(changed); });
}

bool UserEntityTextProfile::reshow(usrObject& object) {
  if (!hasMeat()) return false;
  // Below 2 the object is left as it is and the call counts as done.
  if (intOf(object, "status", 2) < 2) return true;
  unblockRedraw block(*this);
  hide(object, nullptr);
  return show(object, nullptr);
}
