// UserEntityTextProfile ("user_entity_text"): draws a user object as a text
// label at its "position": its name, its description or both. The label's
// look (font size, shrinking, alignment, surround, three colours) belongs
// to the text category (model 1); objects of equal look, zoom range and
// status share one. The system builds it as the text part of
// UserEntityIconAndTextProfile; on its own it serves tests.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_TEXT_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_TEXT_PROFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/user_entity_part_profile.h"

class UserEntityTextProfile : public UserEntityRowsProfile<UserEntityTextProfile> {
 public:
  // The look of a text category, compared field by field in this order.
  // `aligns` packs the horizontal alignment ("left" 1, "center" 2, "right"
  // 3) in bits 16-23, the vertical one ("top" 1, "middle" 2, "bottom" 3) in
  // bits 8-15 and the surround ("none" 1, "box" 2, "outline" 3, "bubble3D"
  // 4) in bits 0-7; 0 for a text that is none of the names.
  struct styleKey {
    std::uint32_t fontSize = 0;
    std::uint32_t shrinking = 0;
    std::uint32_t aligns = 0;
    std::uint32_t textColour = 0;
    std::uint32_t fillColour = 0;
    std::uint32_t frameColour = 0;
    auto operator<=>(const styleKey&) const = default;
  };

  // A text profile of its own: the core bound to `engine`, then the text
  // describe.
  UserEntityTextProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
  ~UserEntityTextProfile() override;

  std::string profileName() const override;
  void describe() override;
  // Joins the text category of the object's look, zoom range and status,
  // or creates one with its eleven model parameters. False without
  // "EffectorMeat", without a new category id or when "add_category" fails
  // (the map id, record and style entry then stay).
  bool refreshCategory(kanagom::usrObject& object) override;
  // "add_entity_text" of the label at the object's "position" for each of
  // its map ids whose category draws texts; true when every call succeeded.
  bool addEntity(kanagom::usrObject& object) override;
  // One "add_entities_text" of the labels of `category` of the objects
  // whose status is at least 1, in list order; nothing when none is.
  void addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) override;

  // The label: the name when "label_contains_name", the description when
  // "label_contains_description", joined by "," when both are not empty.
  static std::u16string labelText(const kanagom::usrObject& object);
  // The label setters ("name", "description", the two flags, "position"):
  // copy the attribute, hide the object and show it again when its status
  // is 2 or more. No test for an unchanged value.
  bool setLabelAttribute(kanagom::usrObject& object, kanagom::usrObject* other, const std::string& name);
  // The style setters: move the object to the text category of its new
  // look (UserEntityCoreProfile::restyle).
  bool setStyleAttribute(kanagom::usrObject& object, kanagom::usrObject* other, const std::string& name);
  // Hides and shows the object again when its status is 2 or more; false
  // without "EffectorMeat".
  bool reshow(kanagom::usrObject& object);

  // The style key of an object's attributes.
  static styleKey keyOf(const kanagom::usrObject& object);

 protected:
  // The text part: empty rows, then the text describe (no engine yet).
  UserEntityTextProfile();
  // Runs the core's describe, defines the text attributes and actions
  // (names present stay as they are) and sets the text rows.
  void textDescribe();
  const UserEntityPartRows& textRows() const { return rows_; }
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_TEXT_PROFILE_H_
