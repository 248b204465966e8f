// UserEntityCoreProfile: the common base of the profiles that draw user
// objects on the map as user entities (icons, texts, lines). It defines what
// every user entity has (name, description, zoom limits, status, hidden and
// highlightable flags, its map ids and highlight ids), the actions that show,
// hide, highlight and re-register an object, and the process-wide registry of
// the user categories that the derived profiles create through the tube's
// "EffectorMeat". Objects of equal owner, model, zoom range, status (and, in
// the derived profiles, style) share one category; each object is one entity
// of it. Every change made of several effector calls blocks map redrawing,
// so that the map is drawn once at its end.
//
// A map id this family creates is {user category, sheet of the "user" data
// set, plot 0, entity number}; map ids of other sheets are never released,
// numbered or removed here.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_CORE_PROFILE_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_CORE_PROFILE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "userobjects/profile.h"

namespace magma {
struct MpvIds;
}

namespace kanagom {
class AHighlightsProfile;
}

// One user category of the registry.
struct UserCategoryRecord {
  // The profile that created the category.
  const kanagom::profile* owner = nullptr;
  // Drawing model: 1 text, 2 picture, 3 line.
  std::uint32_t model = 0;
  std::int32_t minZoom = 0;
  std::int32_t maxZoom = 0;
  std::int32_t status = 0;
  // The last entity number handed out; the first entity is 1.
  std::uint32_t lastEntity = 0;
  // Object map ids that point into the category.
  std::uint32_t references = 0;
};

class UserEntityCoreProfile : public kanagom::profile {
 public:
  // The entity field of a map id is 16 bits wide: a category whose last
  // entity number reached this is joined no more.
  static constexpr std::uint32_t kLastEntityNumber = 65535;
  // The zoom limit that means none.
  static constexpr std::int32_t kNoZoomLimit = 2147483647;

  // Takes the redraw block (blockRedraw(true)) and releases it when the
  // scope ends, also when an exception passes.
  class unblockRedraw {
   public:
    explicit unblockRedraw(UserEntityCoreProfile& owner);
    ~unblockRedraw();
    unblockRedraw(const unblockRedraw&) = delete;
    unblockRedraw& operator=(const unblockRedraw&) = delete;

   private:
    UserEntityCoreProfile& owner_;
  };

  // Bound to `engine`; `highlights` (may be null) is the target of
  // "highlight". Runs describe.
  UserEntityCoreProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
  // Removes no objects and no categories: owners run remove() first.
  ~UserEntityCoreProfile() override;

  std::string profileName() const override;
  bool reservedQuery(const kanagom::attribute& question, kanagom::attribute& answer) override;
  // False for a negative index or one past the table; true for an empty
  // entry; otherwise the entry's answer.
  bool applyAction(kanagom::usrObject& object, std::int32_t action, kanagom::usrObject* other) override;
  // Runs "map_opened".
  bool attach(kanagom::usrObject& object) override;
  // Hides the object and releases its categories (not during remove()),
  // then deletes its highlight objects that hold no records.
  bool detach(kanagom::usrObject& object) override;
  // False for an index without entry.
  bool isActionAvailable(kanagom::usrObject& object, std::int32_t action) override;

  // Defines the core's attributes and actions (names present stay as they
  // are) and fills the tables by action index. Derived profiles run it
  // again from their own describe.
  virtual void describe();
  // Called when a category of this profile is released; derived profiles
  // forget their style entry of it.
  virtual void dropCategory(std::uint32_t category);
  // Finds or creates the object's category and appends its map id (entity
  // 0).
  virtual bool refreshCategory(kanagom::usrObject& object) = 0;
  // Adds the object's entities to the map.
  virtual bool addEntity(kanagom::usrObject& object) = 0;
  // Adds the entities of many objects of one category.
  virtual void addEntities(std::uint32_t category, const std::vector<kanagom::usrObject>& objects) = 0;
  // Makes `layer` (may be null) the target of "highlight" from now on.
  void setHighlights(kanagom::AHighlightsProfile* layer) { highlights_ = layer; }
  // Deletes from the tube the objects whose "_id" is `id`; true when
  // exactly one went. False without a tube.
  virtual bool removeObjectById(std::uint32_t id);
  // Deletes every object of this profile from the tube (without hiding
  // them one by one) and removes all its categories, in ascending id order.
  virtual void remove();

  // Runs `action` with `arguments` on the tube's objects whose "_id" is
  // `id`: true when every one answered true, or none matched. False
  // without a tube.
  bool applyById(std::uint32_t id, const std::string& action, const kanagom::attrSet& arguments);
  // "block_redraw" of "EffectorMeat"; nothing without it.
  void blockRedraw(bool on);
  // "minimum" for 0, "maximum" for 2147483647, else the zoom in units with
  // five decimals ("1.50000").
  static std::u16string zoomText(std::int32_t zoom);
  // The model of `category` from "data_meaning" of "EffectorFind"; 0 when
  // the run fails. Throws without "EffectorFind".
  std::uint32_t profileDataMeaning(std::uint32_t category);
  // Registers a new category from "unused_id" of "EffectorMeat" (replacing
  // a record of that id) and answers its id; 0, registering nothing,
  // without the effector or an id. The caller runs "add_category".
  std::uint32_t newCategory(const kanagom::profile* owner, std::uint32_t model, std::int32_t minZoom,
                            std::int32_t maxZoom, std::int32_t status);
  // Copies the record of `category`; false when it has none.
  static bool categoryInUse(std::uint32_t category, UserCategoryRecord& out);
  // One reference more; answers the category's next entity number (0 for a
  // category without record).
  static std::uint32_t nextEntityNumber(std::uint32_t category);
  // One reference less; the last removes the category from the map, erases
  // its record and runs dropCategory. Nothing for a category without record.
  void releaseCategory(std::uint32_t category);

  // Empties the process-wide registry (tests start from it).
  static void resetCategories();
  // The registry, in ascending id order.
  static const std::map<std::uint32_t, UserCategoryRecord>& registry() { return categories; }

 protected:
  // No engine and no describe: the shared core of the icon-and-text family,
  // whose most-derived constructor binds it and runs the describes.
  UserEntityCoreProfile();
  // Sets the tube and the highlight groups profile of a core built without.
  void bind(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);

  // The core's "show" and "hide".
  bool show(kanagom::usrObject& object, kanagom::usrObject* other);
  bool hide(kanagom::usrObject& object, kanagom::usrObject* other);
  // The style of a derived profile's category, sent as model parameters.
  using modelParams = std::vector<std::pair<const char*, std::u16string>>;

  // The refreshCategory of a derived profile whose style map `styles`
  // holds the categories of each style key: false without "EffectorMeat".
  // Inside one redraw block, the object joins the first category of `key`
  // (in map order) whose record matches this profile, `model` and the
  // object's zoom range and status and still has entity numbers left;
  // otherwise a new category is registered and entered under `key`, and
  // createCategory sends `style()`. Either way the object's map id (entity
  // 0) is appended. False without a new category id (nothing added) or when
  // "add_category" fails.
  template <typename Styles, typename Style>
  bool joinOrCreate(kanagom::usrObject& object, Styles& styles, const typename Styles::key_type& key,
                    std::uint32_t model, Style style) {
    if (!hasMeat()) return false;
    unblockRedraw block(*this);
    std::int32_t status = intOf(object, "status", 2);
    std::int32_t minZoom = intOf(object, "min_zoom", 0);
    std::int32_t maxZoom = intOf(object, "max_zoom", kNoZoomLimit);
    auto [first, last] = styles.equal_range(key);
    for (auto entry = first; entry != last; ++entry) {
      if (matchesRecord(entry->second, model, minZoom, maxZoom, status)) {
        appendUserMapId(object, entry->second);
        return true;
      }
    }
    std::uint32_t category = newCategory(this, model, minZoom, maxZoom, status);
    if (category == 0) return false;
    appendUserMapId(object, category);
    styles.emplace(key, category);
    return createCategory(category, model, minZoom, maxZoom, status, style());
  }
  // Erases the first entry of `styles` (in map order) whose category is
  // `category`.
  template <typename Styles>
  static void eraseStyleOf(Styles& styles, std::uint32_t category) {
    for (auto entry = styles.begin(); entry != styles.end(); ++entry) {
      if (entry->second == category) {
        styles.erase(entry);
        return;
      }
    }
  }
  bool matchesRecord(std::uint32_t category, std::uint32_t model, std::int32_t minZoom, std::int32_t maxZoom,
                     std::int32_t status) const;
  // Creates category `category` of `model` in the map ("add_category") and
  // sends its "drawer_status", "zoom_min" and "zoom_max", then `style`, as
  // model parameters of the whole farm. False, sending no parameter, when
  // "add_category" fails.
  bool createCategory(std::uint32_t category, std::uint32_t model, std::int32_t minZoom, std::int32_t maxZoom,
                      std::int32_t status, const modelParams& style);
  // The style setter of the icon and text parts: true, and nothing else,
  // when the object's attribute `name` equals `other`'s. Otherwise, inside
  // one redraw block: hides the object when its status is 2 or more, copies
  // the attribute, releases the categories of its map ids of `model` and
  // takes those ids out, runs `refresh` (false gives false), numbers the new
  // map ids of `model` and shows the object again when it was hidden here.
  bool restyle(kanagom::usrObject& object, const kanagom::usrObject* other, const std::string& name,
               std::uint32_t model, const std::function<bool(kanagom::usrObject&)>& refresh);
  // The object's attribute `name` equals `other`'s (attribute equality);
  // false when the object lacks it.
  static bool sameAttribute(const kanagom::usrObject& object, const kanagom::usrObject& other,
                            const std::string& name);
  // The object's attribute `name` becomes a copy of `other`'s (which must
  // have it).
  static void copyAttributeFrom(kanagom::usrObject& object, const kanagom::usrObject& other,
                                const std::string& name);
  // The object's attribute `name`, or an empty one when it has none.
  static kanagom::attribute attributeOrEmpty(const kanagom::usrObject& object, const std::string& name);
  // The addEntity of a derived profile: for each of the object's map ids
  // whose category has `model`, `operation` of "EffectorMeat" with the
  // category, the entity and then `extra`. False without the effector;
  // otherwise true when every call succeeded (or there was none).
  bool addEntitiesOfModel(const kanagom::usrObject& object, std::uint32_t model, const char* operation,
                          const kanagom::argList& extra);
  // The operation `name` of "EffectorMeat" with `args`; false without it.
  bool meat(const char* name, const kanagom::argList& args);
  bool hasMeat() const;
  // Appends {category, "user" sheet, 0, 0} to the object's map ids.
  static void appendUserMapId(kanagom::usrObject& object, std::uint32_t category);
  // The object's map ids (empty when it has none).
  static std::vector<magma::MpvIds> mapIdsOf(const kanagom::usrObject& object);
  static bool isUserMapId(const magma::MpvIds& ids);
  // The object's attribute read with a default when absent or empty.
  static std::int32_t intOf(const kanagom::usrObject& object, const std::string& name, std::int32_t fallback);
  static std::uint32_t uintOf(const kanagom::usrObject& object, const std::string& name, std::uint32_t fallback);
  static bool boolOf(const kanagom::usrObject& object, const std::string& name, bool fallback);
  static std::string textOf(const kanagom::usrObject& object, const std::string& name);

 private:
  using action = bool (UserEntityCoreProfile::*)(kanagom::usrObject&, kanagom::usrObject*);
  using availability = bool (UserEntityCoreProfile::*)(kanagom::usrObject&);

  // The actions.
  bool mapClosed(kanagom::usrObject& object, kanagom::usrObject* other);
  bool mapOpened(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setName(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setDescription(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setHidden(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setHighlightable(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setVisible(kanagom::usrObject& object, kanagom::usrObject* other);
  bool setMinMaxZoom(kanagom::usrObject& object, kanagom::usrObject* other);
  bool highlight(kanagom::usrObject& object, kanagom::usrObject* other);
  // The availability tests.
  bool always(kanagom::usrObject& object);
  bool meatAvailable(kanagom::usrObject& object);
  bool highlightAvailable(kanagom::usrObject& object);

  // The object's attribute `name` becomes a copy of `other`'s (which must
  // have it); false without argument object.
  static bool copyFrom(kanagom::usrObject& object, const kanagom::usrObject* other, const std::string& name);
  // "remove_entity" for each of the object's "user" map ids.
  void removeEntities(const kanagom::usrObject& object);
  // Deletes the object's highlight objects that hold no records.
  void deleteEmptyHighlights(const kanagom::usrObject& object);

  static std::map<std::uint32_t, UserCategoryRecord> categories;

  kanagom::AHighlightsProfile* highlights_;
  // True while remove() deletes the profile's objects.
  bool massRemoval_;
  std::vector<availability> availability_;
  std::vector<action> actions_;
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_CORE_PROFILE_H_
