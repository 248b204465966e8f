// UserEntityIconAndTextProfile ("user_entity_icon_and_text"): one object
// drawn as an icon and a label. It joins the icon part and the text part
// over one shared virtual core: every object has one map id (one entity)
// in a picture category and one in a text category. Each action runs on
// the part that has a row for it, on both ("set_position"), or on the core.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_ICON_AND_TEXT_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_ICON_AND_TEXT_PROFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/user_entity_icon_profile.h"
#include "userobjects/user_entity_text_profile.h"

class UserEntityIconAndTextProfile : public UserEntityIconProfile, public UserEntityTextProfile {
 public:
  // Builds the core without engine, the icon part and the text part (each
  // running its describe), then binds the core to `engine` and
  // `highlights` and runs both describes again, so that both parts' base
  // action counts are the full action count.
  UserEntityIconAndTextProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
  ~UserEntityIconAndTextProfile() override;

  std::string profileName() const override;
  bool reservedQuery(const kanagom::attribute& question, kanagom::attribute& answer) override;
  // Throws "profile::actName overflow" for an index that is not one of the
  // actions; runs the icon row and then the text row (true when both
  // answered true), or the core's action when neither part has a row.
  bool applyAction(kanagom::usrObject& object, std::int32_t action, kanagom::usrObject* other) override;
  // The icon part's or the text part's availability.
  bool isActionAvailable(kanagom::usrObject& object, std::int32_t action) override;
  void describe() override;
  void dropCategory(std::uint32_t category) override;
  // The icon part's, then (when it succeeded) the text part's.
  bool refreshCategory(kanagom::usrObject& object) override;
  bool addEntity(kanagom::usrObject& object) override;
  void addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) override;
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_ICON_AND_TEXT_PROFILE_H_
