/*
 * Gives user objects their presence on the map: an object keeps category and entity ids in
 * "map_ids_array", while effectors reached through the tube create the categories and draw the
 * entities. Attaching obtains a category, numbers the ids still at entity 0 and shows the object
 * unless its status is below 1. A change that needs another category removes the entity, releases
 * the old category and numbers a new id. Detaching hides the object and returns its references,
 * and a category goes with its last one. The category records are shared by all instances, each
 * record naming its owner.
 */
#include "userobjects/user_entity_core_profile.h"

#include <exception>

#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/highlight_groups.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;

namespace {

constexpr const char* kMeatName = "EffectorMeat";
constexpr const char* kFindName = "EffectorFind";
// The model class that addresses a category's drawer farm as a whole.
constexpr std::uint32_t kWholeFarm = 65535;

const kanagom::profile::attrTableEntry kAttributes[] = {
    {"map_ids_array", 27, nullptr, u"Array of mpv ids", -1, nullptr, 0, u"0", 0},
    {"min_zoom", 2, nullptr, u"Minimal zoom to show the object", -1, nullptr, 0, u"0", 1},
    {"max_zoom", 2, nullptr, u"Maximal zoom to show the object", -1, nullptr, 0, u"2147483647", 1},
    {"status", 2, nullptr, u"Object status (visibility, etc.)", -1, nullptr, 1, u"2", 1},
    {"name", 9, u"Name", u"User object name", 64, nullptr, 1, u"", 1},
    {"description", 9, u"Description", u"User object description", 128, nullptr, 1, u"", 1},
    {"hidden", 5, nullptr, u"Hidden from user", -1, nullptr, 0, u"0", 0},
    {"highlightable", 5, nullptr, u"User object is highlightable on the map", -1, nullptr, 0, u"1", 1},
    {"highlight_ids", 13, nullptr, u"User object highlight ids", -1, nullptr, 0, u"", 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// Each name has its row in describe, which binds it to a method and an availability test. An
// action listed here alone would never be available, although applyAction would answer true for it
// without doing anything.
const kanagom::profile::actTableEntry kActions[] = {
    {"map_closed", nullptr, u"Clear map entity ids", u"Clear map entity ids"},
    {"map_opened", kMeatName, u"Get new map entity ids", u"Get new map entity ids"},
    {"set_name", nullptr, u"Set name", u"Set user object name"},
    {"set_description", nullptr, u"Set description", u"Set user object description"},
    {"set_hidden", nullptr, u"Set hidden flag", u"Set user object is hidden"},
    {"set_visible", nullptr, u"Set visibility", u"Set user object visibility"},
    {"set_min_max_zoom", nullptr, u"Set min and max zooms", u"Set min and max visibility zooms"},
    {"set_highlightable", nullptr, u"Set highlightability", u"Set user object highlightability"},
    {"show", kMeatName, u"Show", u"Show user object on the map"},
    {"hide", kMeatName, u"Hide", u"Hide user object on the map"},
    {"highlight", kMeatName, u"Highlight", u"Highlight user object on the map"},
    {nullptr, nullptr, nullptr, nullptr},
};

// Indexed by the status of an object or category: 0 is hidden, 1 loaded, 2 visible, 3 blinking.
const char16_t* const kDrawerStatus[] = {u"hidden", u"loaded", u"visible", u"blinking"};

// The object's attribute `name` when present and not empty, else null.
const attribute* valueOf(const usrObject& object, const std::string& name) {
  // An absent attribute and an empty one are treated alike, so the fallbacks of intOf, uintOf and
  // boolOf apply to both.
  const attribute* a = object.findAttribute(name);
  return a == nullptr || a->isEmpty() ? nullptr : a;
}

usrObjectLoose idPattern(std::uint32_t id) {
  usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  return pattern;
}

}  // namespace

// One table for all instances of the class; the owner field keeps remove and matchesRecord from
// touching or reusing another profile's categories.
std::map<std::uint32_t, UserCategoryRecord> UserEntityCoreProfile::categories;

UserEntityCoreProfile::unblockRedraw::unblockRedraw(UserEntityCoreProfile& owner) : owner_(owner) {
  // Guards nest: setMinMaxZoom calls mapOpened, which calls show, so the effector gets three calls
  // with true before the first one with false.
  owner_.blockRedraw(true);
}

UserEntityCoreProfile::unblockRedraw::~unblockRedraw() {
  // The destructor may run while another exception unwinds the stack, and one leaving it would end
  // the program, so these are logged instead.
  try {
    owner_.blockRedraw(false);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
}

UserEntityCoreProfile::UserEntityCoreProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights)
    : profile(engine), highlights_(highlights), massRemoval_(false) {
  UserEntityCoreProfile::describe();
}

// Skips describe as well as the engine: bind supplies the engine and the highlights later, but
// does not fill the attribute and action tables.
UserEntityCoreProfile::UserEntityCoreProfile() : highlights_(nullptr), massRemoval_(false) {}

UserEntityCoreProfile::~UserEntityCoreProfile() = default;

void UserEntityCoreProfile::bind(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights) {
  setEngine(engine);
  highlights_ = highlights;
}

std::string UserEntityCoreProfile::profileName() const { return "user_entity_core"; }

bool UserEntityCoreProfile::reservedQuery(const attribute&, attribute&) { return false; }

void UserEntityCoreProfile::describe() {
  // Must come first: actCount and actIndex below rely on the actions this defines.
  defineFromTable(kAttributes, kActions, true);
  actions_.resize(actCount(), nullptr);
  availability_.resize(actCount(), nullptr);
  struct row {
    const char* name;
    action run;
    availability test;
  };
  static const row kRows[] = {
      {"map_closed", &UserEntityCoreProfile::mapClosed, &UserEntityCoreProfile::always},
      {"map_opened", &UserEntityCoreProfile::mapOpened, &UserEntityCoreProfile::meatAvailable},
      {"set_name", &UserEntityCoreProfile::setName, &UserEntityCoreProfile::always},
      {"set_description", &UserEntityCoreProfile::setDescription, &UserEntityCoreProfile::always},
      {"set_hidden", &UserEntityCoreProfile::setHidden, &UserEntityCoreProfile::always},
      {"set_visible", &UserEntityCoreProfile::setVisible, &UserEntityCoreProfile::always},
      {"set_min_max_zoom", &UserEntityCoreProfile::setMinMaxZoom, &UserEntityCoreProfile::always},
      {"set_highlightable", &UserEntityCoreProfile::setHighlightable, &UserEntityCoreProfile::always},
      {"show", &UserEntityCoreProfile::show, &UserEntityCoreProfile::meatAvailable},
      {"hide", &UserEntityCoreProfile::hide, &UserEntityCoreProfile::meatAvailable},
      {"highlight", &UserEntityCoreProfile::highlight, &UserEntityCoreProfile::highlightAvailable},
  };
  for (const row& r : kRows) {
    auto index = static_cast<size_t>(actIndex(r.name));
    actions_[index] = r.run;
    availability_[index] = r.test;
  }
}

bool UserEntityCoreProfile::applyAction(usrObject& object, std::int32_t action, usrObject* other) {
  if (action < 0 || static_cast<size_t>(action) >= actions_.size()) return false;
  // The type needs its qualified name because the parameter `action` hides it. A slot without a
  // method counts as success, while an index out of range is a failure.
  UserEntityCoreProfile::action entry = actions_[static_cast<size_t>(action)];
  return entry == nullptr || (this->*entry)(object, other);
}

bool UserEntityCoreProfile::isActionAvailable(usrObject& object, std::int32_t action) {
  if (action < 0 || static_cast<size_t>(action) >= availability_.size()) return false;
  availability entry = availability_[static_cast<size_t>(action)];
  // The reverse of applyAction: a slot without a test means the action is not available.
  return entry != nullptr && (this->*entry)(object);
}

bool UserEntityCoreProfile::attach(usrObject& object) { return mapOpened(object, nullptr); }

bool UserEntityCoreProfile::detach(usrObject& object) {
  unblockRedraw block(*this);
  // During remove the categories are dropped whole afterwards, so hiding and releasing object by
  // object is left out.
  if (!massRemoval_) {
    // Hiding comes before the release because the entity has to be taken out of a category that
    // other objects may keep alive. If it fails, no reference is given back and the highlights
    // stay.
    if (!hide(object, nullptr)) return false;
    for (const magma::MpvIds& ids : mapIdsOf(object)) {
      if (isUserMapId(ids)) releaseCategory(ids.category);
    }
  }
  deleteEmptyHighlights(object);
  return true;
}

void UserEntityCoreProfile::deleteEmptyHighlights(const usrObject& object) {
  const attribute* ids = valueOf(object, "highlight_ids");
  if (engine() == nullptr || ids == nullptr) return;
  // Each listed highlight is an object of its own, found by id. It is deleted when its
  // "highlight_data" is missing or empty; an id that matches nothing is skipped.
  for (std::uint32_t id : ids->uintArray()) {
    usrObjectLoose pattern = idPattern(id);
    std::vector<usrObject> found = engine()->findMatching(pattern);
    if (found.empty()) continue;
    const attribute* data = valueOf(found.front(), "highlight_data");
    if (data == nullptr || data->ushortArray().empty()) engine()->deleteMatching(pattern);
  }
}

// Does nothing here. releaseCategory calls it after erasing the record, remove before erasing it,
// so code placed here must not depend on the record being present or absent.
void UserEntityCoreProfile::dropCategory(std::uint32_t) {}

bool UserEntityCoreProfile::removeObjectById(std::uint32_t id) {
  if (engine() == nullptr) return false;
  // Exactly one deletion counts as success; with no match, or with several objects deleted under
  // the same id, the answer is false.
  return engine()->deleteMatching(idPattern(id)) == 1;
}

void UserEntityCoreProfile::remove() {
  if (engine() == nullptr) return;
  unblockRedraw block(*this);
  usrObjectLoose pattern;
  pattern.attrOrCreate("_profile").assignString(profileName());
  // Makes detach skip its hiding and releasing while the objects are deleted.
  massRemoval_ = true;
  try {
    engine()->deleteMatching(pattern);
  } catch (...) {
    // Without this reset a failed removal would leave later single detaches neither hiding their
    // entity nor releasing their category.
    massRemoval_ = false;
    throw;
  }
  massRemoval_ = false;
  // Drops the categories of this instance whatever their reference counts say, since the detaches
  // above did not count them down. erase returns the next record, as the erased iterator can no
  // longer be advanced.
  for (auto record = categories.begin(); record != categories.end();) {
    if (record->second.owner != this) {
      ++record;
      continue;
    }
    std::uint32_t id = record->first;
    attribute category = attribute::fromUint(id);
    meat("remove_category", {&category});
    dropCategory(id);
    record = categories.erase(record);
  }
}

bool UserEntityCoreProfile::applyById(std::uint32_t id, const std::string& action,
                                      const kanagom::attrSet& arguments) {
  if (engine() == nullptr) return false;
  // Also true when no object has that id, because applyToMatching starts from true.
  return engine()->applyToMatching(idPattern(id), action, &arguments);
}

bool UserEntityCoreProfile::hasMeat() const { return effector(kMeatName) != nullptr; }

bool UserEntityCoreProfile::meat(const char* name, const kanagom::argList& args) { return runByName(kMeatName, name, args); }

bool UserEntityCoreProfile::addEntitiesOfModel(const usrObject& object, std::uint32_t model, const char* operation,
                                               const kanagom::argList& extra) {
  if (!hasMeat()) return false;
  bool ok = true;
  for (const magma::MpvIds& ids : mapIdsOf(object)) {
    // Ids of other models are passed over, so an object without an id of this model gives true
    // with no operation run.
    if (profileDataMeaning(ids.category) != model) continue;
    attribute category = attribute::fromUint(ids.category);
    attribute entity = attribute::fromUint(ids.entity);
    kanagom::argList args = {&category, &entity};
    args.insert(args.end(), extra.begin(), extra.end());
    // The call stands before `ok` so that an earlier failure does not keep the remaining entities
    // from being handled.
    ok = meat(operation, args) && ok;
  }
  return ok;
}

void UserEntityCoreProfile::blockRedraw(bool on) {
  attribute flag = attribute::fromBool(on);
  meat("block_redraw", {&flag});
}

std::u16string UserEntityCoreProfile::zoomText(std::int32_t zoom) {
  // The two ends of the range are sent as words, other values as thousandths: 2500 is formatted as
  // 2.5.
  if (zoom == 0) return u"minimum";
  if (zoom == kNoZoomLimit) return u"maximum";
  return nolt::formatDouble(zoom / 1000.0, 5);
}

std::uint32_t UserEntityCoreProfile::profileDataMeaning(std::uint32_t category) {
  operationRef op = operCode(effector(kFindName), "data_meaning");
  attribute argument = attribute::fromUint(category);
  attribute result;
  // A failed query gives 0, which the callers' comparison takes as another model as long as they
  // do not ask for model 0.
  if (!callOperation(op, {&argument}, result)) return 0;
  return result.valueUint(0);
}

std::uint32_t UserEntityCoreProfile::newCategory(const kanagom::profile* owner, std::uint32_t model,
                                                 std::int32_t minZoom, std::int32_t maxZoom, std::int32_t status) {
  kanagom::effector* e = effector(kMeatName);
  if (e == nullptr) return 0;
  attribute result;
  if (!callOperation(operCode(e, "unused_id"), {}, result)) return 0;
  std::uint32_t id = result.valueUint(0);
  // 0 stands for "no category" in the answer, so it is never entered in the table.
  if (id == 0) return 0;
  // This only reserves the id in the table; the effector learns of the category in createCategory.
  // References and the last entity number both start at 0.
  categories[id] = UserCategoryRecord{owner, model, minZoom, maxZoom, status, 0, 0};
  return id;
}

bool UserEntityCoreProfile::categoryInUse(std::uint32_t category, UserCategoryRecord& out) {
  auto found = categories.find(category);
  if (found == categories.end()) return false;
  out = found->second;
  return true;
}

std::uint32_t UserEntityCoreProfile::nextEntityNumber(std::uint32_t category) {
  auto found = categories.find(category);
  if (found == categories.end()) return 0;
  // Taking a number also takes a reference, which releaseCategory later gives back. Numbers start
  // at 1, leaving 0 to mean "not numbered yet", and are not reused: after 1, 2 and 3 are given and
  // one is released, the next is 4 while the references go from 2 back to 3.
  ++found->second.references;
  return ++found->second.lastEntity;
}

void UserEntityCoreProfile::releaseCategory(std::uint32_t category) {
  auto found = categories.find(category);
  if (found == categories.end()) return;
  // With two references the first release only counts down to 1 and the second removes the
  // category. A record that never had an entity numbered is at 0 already and goes at once.
  if (found->second.references > 0) --found->second.references;
  if (found->second.references > 0) return;
  attribute removed = attribute::fromUint(category);
  meat("remove_category", {&removed});
  categories.erase(found);
  dropCategory(category);
}

void UserEntityCoreProfile::resetCategories() { categories.clear(); }

bool UserEntityCoreProfile::matchesRecord(std::uint32_t category, std::uint32_t model, std::int32_t minZoom,
                                          std::int32_t maxZoom, std::int32_t status) const {
  auto found = categories.find(category);
  if (found == categories.end()) return false;
  const UserCategoryRecord& r = found->second;
  // An existing category fits only when owner, model, zooms and status all agree, since these
  // belong to the category and not to the single entity. It must also have numbers left, because
  // map ids hold the entity number in 16 bits.
  return r.owner == this && r.model == model && r.minZoom == minZoom && r.maxZoom == maxZoom && r.status == status &&
         r.lastEntity < kLastEntityNumber;
}

bool UserEntityCoreProfile::createCategory(std::uint32_t category, std::uint32_t model, std::int32_t minZoom,
                                           std::int32_t maxZoom, std::int32_t status, const modelParams& style) {
  attribute id = attribute::fromUint(category);
  attribute kind = attribute::fromUint(model);
  if (!meat("add_category", {&id, &kind})) return false;
  // Guards the index into kDrawerStatus: a status outside 0 to 3 sends an empty text instead.
  bool known = status >= 0 && status < 4;
  modelParams params = {{"drawer_status", known ? kDrawerStatus[status] : u""},
                        {"zoom_min", zoomText(minZoom)},
                        {"zoom_max", zoomText(maxZoom)}};
  // The style comes after the common parameters, so a name it repeats is sent later than the value
  // set above.
  params.insert(params.end(), style.begin(), style.end());
  attribute modelClass = attribute::fromUint(kWholeFarm);
  for (const auto& [name, text] : params) {
    attribute parameter = attribute::fromString(name);
    attribute value = attribute::fromWstringTyped(text, 9);
    // The answer is ignored: once the category is added, a refused parameter does not make the
    // creation fail.
    meat("set_model_param", {&id, &modelClass, &parameter, &value});
  }
  return true;
}

void UserEntityCoreProfile::appendUserMapId(usrObject& object, std::uint32_t category) {
  std::vector<magma::MpvIds> ids = mapIdsOf(object);
  magma::MpvIds added;
  added.category = static_cast<std::uint16_t>(category);
  added.sheet = nolt::mapSetId("user");
  added.plot = 0;
  // Entity 0 marks the id as waiting for a number. No reference is held until mapOpened or restyle
  // numbers it through nextEntityNumber.
  added.entity = 0;
  ids.push_back(added);
  object.attrOrCreate("map_ids_array").setMpvArray(ids);
}

std::vector<magma::MpvIds> UserEntityCoreProfile::mapIdsOf(const usrObject& object) {
  const attribute* ids = valueOf(object, "map_ids_array");
  return ids == nullptr ? std::vector<magma::MpvIds>() : ids->mpvArray();
}

// Tells the ids made by these profiles from ids of other map sets, which mapOpened does not number
// and detach, mapClosed and removeEntities pass over.
bool UserEntityCoreProfile::isUserMapId(const magma::MpvIds& ids) { return ids.sheet == nolt::mapSetId("user"); }

std::int32_t UserEntityCoreProfile::intOf(const usrObject& object, const std::string& name, std::int32_t fallback) {
  const attribute* a = valueOf(object, name);
  return a == nullptr ? fallback : a->valueInt(fallback);
}

std::uint32_t UserEntityCoreProfile::uintOf(const usrObject& object, const std::string& name, std::uint32_t fallback) {
  const attribute* a = valueOf(object, name);
  return a == nullptr ? fallback : a->valueUint(fallback);
}

bool UserEntityCoreProfile::boolOf(const usrObject& object, const std::string& name, bool fallback) {
  const attribute* a = valueOf(object, name);
  return a == nullptr ? fallback : a->valueBool(fallback);
}

std::string UserEntityCoreProfile::textOf(const usrObject& object, const std::string& name) {
  const attribute* a = valueOf(object, name);
  return a == nullptr ? std::string() : a->valueString(std::string());
}

bool UserEntityCoreProfile::mapClosed(usrObject& object, usrObject*) {
  // This gives back the references but does not take out the entity itself; a caller whose
  // category may live on has to call removeEntities first, while the ids are still there.
  for (const magma::MpvIds& ids : mapIdsOf(object)) {
    if (isUserMapId(ids)) releaseCategory(ids.category);
  }
  // Emptying the list, ids of other map sets included, also keeps a second call from releasing the
  // same references again.
  object.attrOrCreate("map_ids_array").setMpvArray({});
  return true;
}

bool UserEntityCoreProfile::mapOpened(usrObject& object, usrObject*) {
  unblockRedraw block(*this);
  // Has to run before the numbering, which works on the ids the object has afterwards.
  if (!refreshCategory(object)) return false;
  std::vector<magma::MpvIds> ids = mapIdsOf(object);
  for (magma::MpvIds& id : ids) {
    // Ids that already have a number keep it, so opening the map again does not count a second
    // reference for them.
    if (isUserMapId(id) && id.entity == 0) id.entity = static_cast<std::uint16_t>(nextEntityNumber(id.category));
  }
  object.attrOrCreate("map_ids_array").setMpvArray(ids);
  // Status 0 leaves the object numbered but not drawn; 1 and above show it, and a missing status
  // counts as 2.
  return intOf(object, "status", 2) >= 1 ? show(object, nullptr) : true;
}

bool UserEntityCoreProfile::copyFrom(usrObject& object, const usrObject* other, const std::string& name) {
  if (other == nullptr) return false;
  copyAttributeFrom(object, *other, name);
  return true;
}

void UserEntityCoreProfile::copyAttributeFrom(usrObject& object, const usrObject& other, const std::string& name) {
  object.attrOrCreate(name).assign(other.attpByName(name));
}

bool UserEntityCoreProfile::sameAttribute(const usrObject& object, const usrObject& other, const std::string& name) {
  const attribute* mine = object.findAttribute(name);
  // An attribute the object lacks never counts as the same, even if the other's value is empty, so
  // restyle then goes through the full change.
  return mine != nullptr && *mine == other.attpByName(name);
}

attribute UserEntityCoreProfile::attributeOrEmpty(const usrObject& object, const std::string& name) {
  const attribute* a = object.findAttribute(name);
  return a != nullptr ? *a : attribute();
}

bool UserEntityCoreProfile::restyle(usrObject& object, const usrObject* other, const std::string& name,
                                    std::uint32_t model, const std::function<bool(usrObject&)>& refresh) {
  if (other == nullptr) return false;
  // An unchanged value ends here and spares the object a new category and entity number.
  if (sameAttribute(object, *other, name)) return true;
  unblockRedraw block(*this);
  bool shown = intOf(object, "status", 2) >= 2;
  // Must precede the release below, as removeEntities needs the old category and entity ids to
  // find what is drawn.
  if (shown) hide(object, nullptr);
  copyAttributeFrom(object, *other, name);
  std::vector<magma::MpvIds> kept;
  for (const magma::MpvIds& ids : mapIdsOf(object)) {
    // Only the ids of the restyled model are given up. With one id of this model and one of
    // another, the first is released and the second stays in the list with its number.
    if (profileDataMeaning(ids.category) == model) {
      releaseCategory(ids.category);
    } else {
      kept.push_back(ids);
    }
  }
  object.attrOrCreate("map_ids_array").setMpvArray(kept);
  // On failure the object keeps the new attribute value but has lost its ids of this model, and
  // stays hidden if it was shown before.
  if (!refresh(object)) return false;
  std::vector<magma::MpvIds> ids = mapIdsOf(object);
  for (magma::MpvIds& id : ids) {
    // Numbers just the ids that refresh left at 0 for this model; the kept ones are unaffected and
    // take no further reference.
    if (id.entity == 0 && profileDataMeaning(id.category) == model) {
      id.entity = static_cast<std::uint16_t>(nextEntityNumber(id.category));
    }
  }
  object.attrOrCreate("map_ids_array").setMpvArray(ids);
  return shown ? show(object, nullptr) : true;
}

bool UserEntityCoreProfile::setName(usrObject& object, usrObject* other) { return copyFrom(object, other, "name"); }

bool UserEntityCoreProfile::setDescription(usrObject& object, usrObject* other) {
  return copyFrom(object, other, "description");
}

bool UserEntityCoreProfile::setHidden(usrObject& object, usrObject* other) {
  return copyFrom(object, other, "hidden");
}

bool UserEntityCoreProfile::setHighlightable(usrObject& object, usrObject* other) {
  return copyFrom(object, other, "highlightable");
}

bool UserEntityCoreProfile::setVisible(usrObject& object, usrObject* other) {
  if (other == nullptr) return false;
  // The status is read from the arguments and not stored in the object; show and hide record the
  // outcome in "hidden". Without a usable value it counts as 2, which shows the object.
  std::int32_t status = other->attpByName("status").valueInt(2);
  return status >= 1 ? show(object, nullptr) : hide(object, nullptr);
}

bool UserEntityCoreProfile::setMinMaxZoom(usrObject& object, usrObject* other) {
  if (other == nullptr) return false;
  unblockRedraw block(*this);
  // Releasing the category alone would leave the old entity drawn in a
  // category that other objects keep.
  removeEntities(object);
  // The zoom limits are part of the category's record, so the object cannot stay in its old
  // category. The ids are cleared before the new limits are set, and mapOpened then finds a
  // category for them and numbers the object afresh.
  mapClosed(object, nullptr);
  object.attrOrCreate("min_zoom").setInt(other->attpByName("min_zoom").valueInt(0));
  object.attrOrCreate("max_zoom").setInt(other->attpByName("max_zoom").valueInt(kNoZoomLimit));
  return mapOpened(object, nullptr);
}

bool UserEntityCoreProfile::show(usrObject& object, usrObject*) {
  unblockRedraw block(*this);
  // The flag below changes only after the entity was added, so a failed show leaves "hidden" as it
  // was.
  if (!addEntity(object)) return false;
  object.attrOrCreate("hidden").setBool(false);
  return true;
}

void UserEntityCoreProfile::removeEntities(const usrObject& object) {
  for (const magma::MpvIds& ids : mapIdsOf(object)) {
    if (!isUserMapId(ids)) continue;
    attribute category = attribute::fromUint(ids.category);
    attribute entity = attribute::fromUint(ids.entity);
    meat("remove_entity", {&category, &entity});
  }
}

bool UserEntityCoreProfile::hide(usrObject& object, usrObject*) {
  // Without the effector nothing can be taken off the map, so the flag stays unchanged and detach,
  // which relies on this answer, fails too.
  if (!hasMeat()) return false;
  unblockRedraw block(*this);
  removeEntities(object);
  object.attrOrCreate("hidden").setBool(true);
  return true;
}

bool UserEntityCoreProfile::highlight(usrObject& object, usrObject* other) {
  if (engine() == nullptr || highlights_ == nullptr) return false;
  // An object that refuses highlighting is no error: the request is answered true and nothing is
  // recorded.
  if (!boolOf(object, "highlightable", true)) return true;
  if (other != nullptr) {
    const attribute* stored = valueOf(object, "highlight_ids");
    std::vector<std::uint32_t> ids = stored == nullptr ? std::vector<std::uint32_t>() : stored->uintArray();
    // The id is added without looking for an earlier equal one, and is 0 when the arguments carry
    // none. deleteEmptyHighlights goes through this list when the object is detached.
    ids.push_back(other->attpByName("highlight_id").valueUint(0));
    object.attrOrCreate("highlight_ids").setUintArray(ids);
  }
  unblockRedraw block(*this);
  const attribute* name = valueOf(object, "name");
  return highlights_->addHighlightEntry(name == nullptr ? std::u16string() : name->valueWstring(u""),
                                        mapIdsOf(object), 0);
}

bool UserEntityCoreProfile::always(usrObject&) { return true; }

bool UserEntityCoreProfile::meatAvailable(usrObject&) { return hasMeat(); }

bool UserEntityCoreProfile::highlightAvailable(usrObject& object) {
  // Stricter than highlight itself, which does not ask for the effector and answers true for an
  // object that is not highlightable.
  return engine() != nullptr && highlights_ != nullptr && hasMeat() && boolOf(object, "highlightable", true);
}
