/*
 * Gives user objects a picture category chosen by icon path and draws them there at their
 * position. refreshCategory has to come before addEntity or addEntities, because these draw only
 * what the object's map ids name. The two setters change a drawn object: a new path moves it to
 * another category, while a new position keeps the category and only hides and shows the object
 * again. Both setters are reached through the action rows that iconDescribe fills.
 */
#include "userobjects/user_entity_icon_profile.h"


#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

using kanagom::attribute;
using kanagom::usrObject;

namespace {

constexpr std::uint32_t kPictureModel = 2;
constexpr const char* kIconMeatName = "EffectorMeat";

const kanagom::profile::attrTableEntry kIconAttributes[] = {
    {"icon_file_path", 12, u"Icon file path", u"Icon file path", 256, nullptr, 1, u"", 1},
    {"position", 10, nullptr, u"Icon position in geographical coordinates (WGS84)", -1, nullptr, 0, u"", 1},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

const kanagom::profile::actTableEntry kIconActions[] = {
    {"set_icon_file_path", kIconMeatName, u"Set icon file path", u"Set icon file path"},
    {"set_position", kIconMeatName, u"Set position", u"Set icon position"},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

UserEntityIconProfile::UserEntityIconProfile() { iconDescribe(); }

UserEntityIconProfile::UserEntityIconProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights)
    : UserEntityCoreProfile(engine, highlights) {
  iconDescribe();
}

UserEntityIconProfile::~UserEntityIconProfile() = default;

std::string UserEntityIconProfile::profileName() const { return "user_entity_icon"; }

void UserEntityIconProfile::describe() { iconDescribe(); }

void UserEntityIconProfile::iconDescribe() {
  describeTables(kIconAttributes, kIconActions);
  auto meatTest = [this](usrObject&) { return hasMeat(); };
  // The tables must be described before this, since actIndex looks up action names that they
  // define.
  rows_.set(actIndex("set_icon_file_path"),
            [this](usrObject& object, usrObject* other) { return setIconFilePath(object, other); }, meatTest);
  rows_.set(actIndex("set_position"),
            [this](usrObject& object, usrObject* other) { return setPosition(object, other); }, meatTest);
}

bool UserEntityIconProfile::refreshCategory(usrObject& object) {
  const std::u16string path = attributeOrEmpty(object, "icon_file_path").valueWstring(u"");
  // The lambda runs inside joinOrCreate, and only when no category fits, so path outlives its
  // capture by reference. Two objects of equal path but status 1 and 2 get two categories, both
  // entered under that path.
  return joinOrCreate(object, categories(), path, kPictureModel, [&path] { return modelParams{{"filename", path}}; });
}

bool UserEntityIconProfile::addEntity(usrObject& object) {
  attribute position = attributeOrEmpty(object, "position");
  return addEntitiesOfModel(object, kPictureModel, "add_entity_pict", {&position});
}

void UserEntityIconProfile::addEntities(std::uint32_t category, const std::vector<usrObject>& objects) {
  // The combined profile also passes text categories here, so the model is checked before anything
  // is collected. An empty list or a missing effector ends the call before the model is asked for.
  if (objects.empty() || !hasMeat() || profileDataMeaning(category) != kPictureModel) return;
  std::vector<std::uint32_t> entities;
  std::vector<TmPoint<int>> positions;
  for (const usrObject& object : objects) {
    // An object without a status counts as 2 and is drawn.
    if (intOf(object, "status", 2) < 1) continue;
    for (const magma::MpvIds& ids : mapIdsOf(object)) {
      if (ids.category != category) continue;
      // The two lists run in parallel: entity i is drawn at position i, so both must grow
      // together. An object with two map ids in the category appears twice with the same position,
      // and one without a position goes to {0, 0}.
      entities.push_back(ids.entity);
      positions.push_back(attributeOrEmpty(object, "position").valueCoord({0, 0}));
    }
  }
  if (entities.empty()) return;
  unblockRedraw block(*this);
  attribute id = attribute::fromUint(category);
  attribute numbers = attribute::fromUintArray(entities);
  attribute points = attribute::fromCoordArray(positions);
  meat("add_entities_pict", {&id, &numbers, &points});
}

bool UserEntityIconProfile::setIconFilePath(usrObject& object, usrObject* other) {
  // The qualified call keeps the refresh to the icon part. A virtual call would, in the combined
  // profile, also run the text part and append a second text map id, although restyle releases
  // only the picture ones.
  return restyle(object, other, "icon_file_path", kPictureModel,
                 [this](usrObject& changed) { return UserEntityIconProfile::refreshCategory(changed); });
}

bool UserEntityIconProfile::setPosition(usrObject& object, usrObject* other) {
  if (other == nullptr) return false;
  if (sameAttribute(object, *other, "position")) return true;
  unblockRedraw block(*this);
  // Read before hide, so that it tells the state the object had on entry. The object is hidden
  // while it still has its old position and shown after the new one is copied, all within one
  // redraw block.
  bool shown = intOf(object, "status", 2) >= 2;
  if (shown) hide(object, nullptr);
  copyAttributeFrom(object, *other, "position");
  return shown ? show(object, nullptr) : true;
}
