/*
 * Sends each call on an object drawn as icon and label to the icon part, the text part or both,
 * which share one core. An action runs on the parts that have a row for it and falls back to the
 * core when neither has. Category and entity work goes to the icon part first, and a failure there
 * keeps the text part from running, except in the bulk and drop calls, which return nothing.
 */
#include "userobjects/user_entity_icon_and_text_profile.h"

UserEntityIconAndTextProfile::UserEntityIconAndTextProfile(kanagom::tube* engine,
                                                           kanagom::AHighlightsProfile* highlights)
    : UserEntityCoreProfile(), UserEntityIconProfile(), UserEntityTextProfile() {
  bind(engine, highlights);
  iconDescribe();
  textDescribe();
}

UserEntityIconAndTextProfile::~UserEntityIconAndTextProfile() = default;

std::string UserEntityIconAndTextProfile::profileName() const { return "user_entity_icon_and_text"; }

bool UserEntityIconAndTextProfile::reservedQuery(const kanagom::attribute&, kanagom::attribute&) { return false; }

bool UserEntityIconAndTextProfile::applyAction(kanagom::usrObject& object, std::int32_t action,
                                               kanagom::usrObject* other) {
  // The name itself is not used; the call is there for its range check. The cast turns -1 into
  // 4294967295, so a negative index fails the same check.
  actName(static_cast<std::uint32_t>(action));
  const bool icon = iconRows().hasRow(action);
  const bool text = textRows().hasRow(action);
  if (!icon && !text) return UserEntityCoreProfile::applyAction(object, action, other);
  bool ok = true;
  if (icon) ok = iconRows().apply(*this, object, action, other);
  // The call stands left of && so that the text row runs even when the icon row answered false.
  if (text) ok = textRows().apply(*this, object, action, other) && ok;
  return ok;
}

bool UserEntityIconAndTextProfile::isActionAvailable(kanagom::usrObject& object, std::int32_t action) {
  return iconRows().available(*this, object, action) || textRows().available(*this, object, action);
}

void UserEntityIconAndTextProfile::describe() {
  iconDescribe();
  textDescribe();
}

void UserEntityIconAndTextProfile::dropCategory(std::uint32_t category) {
  UserEntityIconProfile::dropCategory(category);
  UserEntityTextProfile::dropCategory(category);
}

bool UserEntityIconAndTextProfile::refreshCategory(kanagom::usrObject& object) {
  return UserEntityIconProfile::refreshCategory(object) && UserEntityTextProfile::refreshCategory(object);
}

bool UserEntityIconAndTextProfile::addEntity(kanagom::usrObject& object) {
  return UserEntityIconProfile::addEntity(object) && UserEntityTextProfile::addEntity(object);
}

void UserEntityIconAndTextProfile::addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) {
  // Both parts get the same category id; the icon part leaves at once when that category does not
  // draw pictures.
  UserEntityIconProfile::addEntities(category, objects);
  UserEntityTextProfile::addEntities(category, objects);
}
