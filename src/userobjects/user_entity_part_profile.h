// The skeleton of the user-entity part profiles (icon, text, line), each a
// part over the shared core (virtual, so that the icon-and-text profile
// holds one core under both parts).
//
// UserEntityPartProfile<Part>: the part's process-wide style map, from the
// part's `styleKey` to the categories drawn in that style, which the part's
// refreshCategory joins or fills (joinOrCreate), dropCategory forgets and
// tests empty. A part answers no reserved query.
//
// UserEntityRowsProfile<Part>: a part that adds actions of its own (icon,
// text) over the core's: their action and availability rows, the dispatch
// of applyAction and isActionAvailable through them, and the start of the
// part's describe.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_PART_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_PART_PROFILE_H_

#include <cstdint>
#include <map>

#include "userobjects/user_entity_core_profile.h"
#include "userobjects/user_entity_part_rows.h"

template <typename Part>
class UserEntityPartProfile : public virtual UserEntityCoreProfile {
 public:
  bool reservedQuery(const kanagom::attribute&, kanagom::attribute&) override { return false; }
  // Forgets the first style entry of `category`.
  void dropCategory(std::uint32_t category) override { eraseStyleOf(categories(), category); }

  // Empties the part's style map (tests start from it).
  static void resetStyles() { categories().clear(); }
  // The style map: several categories may share one style.
  static const auto& styles() { return categories(); }

 protected:
  // One map per part, made on first use: the part's style key is complete
  // only once the part is.
  static auto& categories() {
    static std::multimap<typename Part::styleKey, std::uint32_t> map;
    return map;
  }
};

template <typename Part>
class UserEntityRowsProfile : public UserEntityPartProfile<Part> {
 public:
  // Part dispatch (UserEntityPartRows).
  bool applyAction(kanagom::usrObject& object, std::int32_t action, kanagom::usrObject* other) override {
    return rows_.apply(*this, object, action, other);
  }
  bool isActionAvailable(kanagom::usrObject& object, std::int32_t action) override {
    return rows_.available(*this, object, action);
  }

 protected:
  // Runs the core's describe, defines the part's attributes and actions
  // (names present stay as they are) and grows the rows to every action;
  // the part then sets the rows of its own actions.
  void describeTables(const kanagom::profile::attrTableEntry* attributes,
                      const kanagom::profile::actTableEntry* actions) {
    UserEntityCoreProfile::describe();
    rows_.begin(static_cast<std::int32_t>(this->actCount()));
    this->defineFromTable(attributes, actions, true);
    rows_.grow(this->actCount());
  }

  UserEntityPartRows rows_;
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_PART_PROFILE_H_
