/*
 * Draws user objects as lines and turns their line attributes into the style of a map category and
 * back. keyOf condenses nine attributes into a key, and refreshCategory uses it to join a category
 * of the same style or to create one with the key sent as text parameters. addEntity then draws
 * the object's points under the map ids gained that way. syncModelParams goes the opposite way: it
 * reads the nine parameters from the map and builds an attribute set from them. Actions are left
 * to the core.
 */
#include "userobjects/user_entity_line_profile.h"

#include <array>
#include <string_view>

#include "foundation/colour.h"
#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

using kanagom::attribute;
using kanagom::usrObject;

namespace {

constexpr std::uint32_t kLineModel = 3;

const kanagom::profile::attrTableEntry kLineAttributes[] = {
    {"coordinates", 21, nullptr, u"Line points", -1, nullptr, 0, u"", 1},
    {"fill_color", 1, nullptr, u"Line fill color", -1, nullptr, 0, u"16777215", 1},
    {"frame_color", 1, nullptr, u"Line border color", -1, nullptr, 0, u"16777215", 1},
    {"style_color", 1, nullptr, u"Line style color", -1, nullptr, 0, u"16777215", 1},
    {"style_pattern", 8, nullptr, u"Line style pattern", -1, nullptr, 0, u"", 1},
    {"end_type", 7, nullptr, u"Line end type", -1, "round,square,trapezium,flat", 0, u"", 1},
    {"join_type", 7, nullptr, u"Line join type", -1, "round,bevel,miter", 0, u"", 1},
    {"line_width", 1, nullptr, u"Line width", -1, nullptr, 0, u"5", 1},
    {"line_width_min", 1, nullptr, u"Line minimal width", -1, nullptr, 0, u"1", 1},
    {"size_shrinking", 1, nullptr, u"Line size shrinking", -1, nullptr, 0, u"0", 1},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

constexpr const char* kEndTypes = "round,square,trapezium,flat";
constexpr const char* kJoinTypes = "round,bevel,miter";
// A name's place in the array is its code in the style key, so "trapezium" is 2 both when
// lineCodeOf reads it and when lineNameOf writes it. Reordering one array changes codes; the words
// must stay the same as in the comma-separated lists.
constexpr std::array<const char16_t*, 4> kEndNames = {u"round", u"square", u"trapezium", u"flat"};
constexpr std::array<const char16_t*, 3> kJoinNames = {u"round", u"bevel", u"miter"};

// The code of `text` among `names`, kUnnamed when it is none of them.
template <size_t N>
std::int32_t lineCodeOf(const std::string& text, const std::array<const char16_t*, N>& names) {
  std::u16string wide = nolt::toWide(text);
  for (size_t i = 0; i < N; ++i) {
    // The comparison is by content and exact, so a text that differs in case or has a space around
    // it is not found.
    if (wide == names[i]) return static_cast<std::int32_t>(i);
  }
  return UserEntityLineProfile::kUnnamed;
}

// The name of `code`, empty for kUnnamed.
template <size_t N>
std::u16string lineNameOf(std::int32_t code, const std::array<const char16_t*, N>& names) {
  // The sign is tested before the cast, which would turn a negative code into a huge index.
  return code >= 0 && static_cast<size_t>(code) < N ? names[static_cast<size_t>(code)] : u"";
}

std::u16string lineHexOf(std::uint32_t colour) { return nolt::Colour::fromRaw(colour).toHexText(); }

}  // namespace

// Base classes are built before members, so the core's describe has already run when actCount is
// read. baseActionCount_ is therefore the number of core actions, and the two action methods use
// it as the border of what they pass on.
UserEntityLineProfile::UserEntityLineProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights)
    : UserEntityCoreProfile(engine, highlights), baseActionCount_(static_cast<std::int32_t>(actCount())) {
  defineFromTable(kLineAttributes, nullptr, true);
}

UserEntityLineProfile::~UserEntityLineProfile() = default;

std::string UserEntityLineProfile::profileName() const { return "user_entity_line"; }

bool UserEntityLineProfile::applyAction(usrObject& object, std::int32_t action, usrObject* other) {
  if (action < 0) return false;
  if (action < baseActionCount_) return UserEntityCoreProfile::applyAction(object, action, other);
  // An index from baseActionCount_ upward is answered with true and leaves the object untouched,
  // while isActionAvailable answers false for the same index.
  return true;
}

bool UserEntityLineProfile::isActionAvailable(usrObject& object, std::int32_t action) {
  if (action < 0 || action >= baseActionCount_) return false;
  return UserEntityCoreProfile::isActionAvailable(object, action);
}

// Objects with equal keys can share a category, so an attribute that changes how the line is drawn
// has to be part of the key. An absent number counts as 0 here.
UserEntityLineProfile::styleKey UserEntityLineProfile::keyOf(const usrObject& object) {
  styleKey key;
  key.fillColour = uintOf(object, "fill_color", 0);
  key.frameColour = uintOf(object, "frame_color", 0);
  key.styleColour = uintOf(object, "style_color", 0);
  key.pattern = textOf(object, "style_pattern");
  // Every text outside the list gets the same code, so two objects with different unknown end
  // types do not differ in their keys by it, and the map is sent an empty name for both.
  key.endType = lineCodeOf(textOf(object, "end_type"), kEndNames);
  key.joinType = lineCodeOf(textOf(object, "join_type"), kJoinNames);
  key.width = static_cast<std::int32_t>(uintOf(object, "line_width", 0));
  key.widthMin = static_cast<std::int32_t>(uintOf(object, "line_width_min", 0));
  key.shrinking = static_cast<std::int32_t>(uintOf(object, "size_shrinking", 0));
  return key;
}

bool UserEntityLineProfile::refreshCategory(usrObject& object) {
  const styleKey key = keyOf(object);
  // The parameter texts are built only when a new category is created; an object that joins an
  // existing one sends no style. Colours go out as hex text, end and join types as names and sizes
  // as decimal text, which are the forms syncModelParams reads back.
  return joinOrCreate(object, categories(), key, kLineModel, [&key] {
    return modelParams{{"fill_color", lineHexOf(key.fillColour)},
                       {"frame_color", lineHexOf(key.frameColour)},
                       {"style_color", lineHexOf(key.styleColour)},
                       {"style_pattern", nolt::toWide(key.pattern)},
                       {"end_type", lineNameOf(key.endType, kEndNames)},
                       {"join_type", lineNameOf(key.joinType, kJoinNames)},
                       {"line_width", nolt::formatInt(key.width)},
                       {"line_width_min", nolt::formatInt(key.widthMin)},
                       {"size_shrinking", nolt::formatInt(key.shrinking)}};
  });
}

bool UserEntityLineProfile::addEntity(usrObject& object) {
  attribute points = attributeOrEmpty(object, "coordinates");
  // An object without points still passes a coordinate array, one of length zero, instead of an
  // attribute without a value.
  if (points.isEmpty()) points.setCoordArray({});
  return addEntitiesOfModel(object, kLineModel, "add_entity_line", {&points});
}

void UserEntityLineProfile::addEntities(std::uint32_t, const std::vector<usrObject>& objects) {
  // Each object is copied because addEntity takes a changeable reference and the list is const.
  // addEntity picks the map ids by their line model, so the category argument is not needed for
  // the choice.
  for (usrObject object : objects) addEntity(object);
}

// The inverse of the style sent by refreshCategory: a width of 5 went out as "5" and comes back as
// the number 5. Without the effector all texts stay empty, and the set is still returned with all
// nine attributes.
kanagom::usrObjectLoose UserEntityLineProfile::syncModelParams(std::uint32_t category, std::uint32_t modelClass) {
  // The enumerators index both kNames and texts, so their order must match that of the names
  // below; kNameCount has to stay last, as it gives both arrays their size.
  enum : size_t { kFill, kFrame, kStyle, kPattern, kEnd, kJoin, kWidth, kWidthMin, kShrinking, kNameCount };
  static const char* const kNames[kNameCount] = {"fill_color", "frame_color", "style_color",
                                                 "style_pattern", "end_type", "join_type",
                                                 "line_width", "line_width_min", "size_shrinking"};
  // A read that fails leaves its text empty.
  std::array<std::u16string, kNameCount> texts;
  if (kanagom::effector* e = effector("EffectorMeat")) {
    const operationRef read = operCode(e, "model_param");
    attribute id = attribute::fromUint(category);
    attribute cls = attribute::fromUint(modelClass);
    for (size_t i = 0; i < kNameCount; ++i) {
      attribute parameter = attribute::fromString(kNames[i]);
      attribute text;
      if (callOperation(read, {&id, &cls, &parameter}, text)) texts[i] = text.valueWstring(u"");
    }
  }
  kanagom::usrObjectLoose set;
  // The allowed values are put in place before the two attributes are given their names further
  // down.
  set.attrOrCreate("end_type").setAllowedValuesText(kEndTypes);
  set.attrOrCreate("join_type").setAllowedValuesText(kJoinTypes);
  for (size_t i : {kFill, kFrame, kStyle}) {
    // The second argument is the fallback colour, so a colour that was not read becomes
    // transparent.
    set.attrOrCreate(kNames[i]).setUint(nolt::Colour::parseHex(texts[i], nolt::Colour::transparent()).value());
  }
  set.attrOrCreate("style_pattern").assignString(nolt::toNarrow(texts[kPattern]));
  set.attrOrCreate("end_type") = nolt::toNarrow(texts[kEnd]).c_str();
  set.attrOrCreate("join_type") = nolt::toNarrow(texts[kJoin]).c_str();
  for (size_t i : {kWidth, kWidthMin, kShrinking}) {
    set.attrOrCreate(kNames[i]).setUint(nolt::parseWideUIntScanf(texts[i]));
  }
  return set;
}
