// UserEntityIconProfile ("user_entity_icon"): draws a user object as a
// picture, its "icon_file_path", at its "position". Objects of equal icon
// path, zoom range and status share one picture category (model 2). The
// system builds it as the icon part of UserEntityIconAndTextProfile, which
// shares one virtual core with the text part; on its own it serves tests.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_ICON_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_ICON_PROFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/user_entity_part_profile.h"

class UserEntityIconProfile : public UserEntityRowsProfile<UserEntityIconProfile> {
 public:
  // The style of a picture category: its icon path.
  using styleKey = std::u16string;

  // An icon profile of its own: the core bound to `engine`, then the icon
  // describe.
  UserEntityIconProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
  ~UserEntityIconProfile() override;

  std::string profileName() const override;
  void describe() override;
  // Joins the picture category of the object's icon path, zoom range and
  // status, or creates one with its four model parameters. False without
  // "EffectorMeat", without a new category id or when "add_category" fails
  // (the map id, record and style entry then stay).
  bool refreshCategory(kanagom::usrObject& object) override;
  // "add_entity_pict" at the object's "position" for each of its map ids
  // whose category draws pictures; true when every call succeeded.
  bool addEntity(kanagom::usrObject& object) override;
  // One "add_entities_pict" of the pictures of `category` of the objects
  // whose status is at least 1, in list order; nothing when none is.
  void addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) override;

  // "set_icon_file_path": moves the object to the category of the new path.
  bool setIconFilePath(kanagom::usrObject& object, kanagom::usrObject* other);
  // "set_position": moves a shown object's picture; an object of status
  // below 2 only takes the position.
  bool setPosition(kanagom::usrObject& object, kanagom::usrObject* other);

 protected:
  // The icon part: empty rows, then the icon describe (no engine yet).
  UserEntityIconProfile();
  // Runs the core's describe, defines the icon attributes and actions and
  // sets the icon rows.
  void iconDescribe();
  const UserEntityPartRows& iconRows() const { return rows_; }
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_ICON_PROFILE_H_
