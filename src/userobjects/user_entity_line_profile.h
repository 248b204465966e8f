// UserEntityLineProfile ("user_entity_line"): draws a user object as a
// polyline through the points of its "coordinates" in a line style of its
// own (fill, frame and style colours, pattern, end and join types, widths,
// size shrinking). Objects of equal style, zoom range and status share one
// line category (model 3). The profile adds attributes but no actions: its
// objects are shown, hidden and moved by the core's actions.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_LINE_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_LINE_PROFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/attribute_set.h"
#include "userobjects/user_entity_part_profile.h"

class UserEntityLineProfile : public UserEntityPartProfile<UserEntityLineProfile> {
 public:
  // The style of a line category, compared field by field in this order.
  struct styleKey {
    std::uint32_t fillColour = 0;
    std::uint32_t frameColour = 0;
    std::uint32_t styleColour = 0;
    std::string pattern;
    // End type: "round" 0, "square" 1, "trapezium" 2, "flat" 3; join type:
    // "round" 0, "bevel" 1, "miter" 2; any other text kUnnamed.
    std::int32_t endType = 0;
    std::int32_t joinType = 0;
    std::int32_t width = 0;
    std::int32_t widthMin = 0;
    std::int32_t shrinking = 0;
    auto operator<=>(const styleKey&) const = default;
  };
  static constexpr std::int32_t kUnnamed = -1;

  // Runs the core's describe, then defines the line attributes.
  UserEntityLineProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
  ~UserEntityLineProfile() override;

  std::string profileName() const override;
  // The core's below its action count; true past it (the profile has no
  // actions of its own); false for a negative index.
  bool applyAction(kanagom::usrObject& object, std::int32_t action, kanagom::usrObject* other) override;
  // The core's below its action count; false otherwise.
  bool isActionAvailable(kanagom::usrObject& object, std::int32_t action) override;
  // Joins the category of the object's style, zoom range and status, or
  // creates one with its twelve model parameters. False without
  // "EffectorMeat", without a new category id or when "add_category" fails
  // (the map id, record and style entry then stay).
  bool refreshCategory(kanagom::usrObject& object) override;
  // "add_entity_line" of the object's "coordinates" for each of its map ids
  // whose category draws lines; true when every call succeeded.
  bool addEntity(kanagom::usrObject& object) override;
  // addEntity for every object, whatever its category and status.
  void addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) override;

  // A new set holding the nine style attributes read from map category
  // `category`'s drawer model `modelClass` through "model_param". Throws
  // when the end or join type read is none of the allowed names.
  kanagom::usrObjectLoose syncModelParams(std::uint32_t category, std::uint32_t modelClass);

  // The style key of an object's attributes.
  static styleKey keyOf(const kanagom::usrObject& object);

 private:
  // The number of the core's actions.
  std::int32_t baseActionCount_;
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_LINE_PROFILE_H_
