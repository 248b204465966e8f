/*
 * Turns effector calls made by numeric code into typed operations on the map and carries them out
 * over a meat holder. The two run methods read the arguments through Args, call a virtual
 * operation and put its answer into the first result; the Mh classes implement those operations on
 * the holder's category set, entity holders and renderer setup. Edits of entities, categories or
 * drawing parameters end in changed(), which must come last because it may redraw at once. Showing
 * a highlight needs a category that already has an entity holder, so the highlight has to be set
 * before it is shown.
 */
#include "userobjects/map_effectors.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/map_data_sets.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvEntity.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/renderer_setup.h"
#include "userobjects/attribute.h"
#include "userobjects/meat_holder.h"

namespace effectors {
namespace {

// Reads argument `i`, or gives the default for a missing or empty one.
struct Args {
  // Borrowed, so an Args must not outlive the call whose list it reads; both run methods keep
  // theirs on the stack.
  const kanagom::argList &list;

  // Folds three cases into one null answer: index past the end, null entry and empty attribute.
  // The bounds test has to come first, since the other two index the list.
  const kanagom::attribute *at(size_t i) const {
    return i < list.size() && list[i] != nullptr && !list[i]->isEmpty() ? list[i] : nullptr;
  }
  // The fallback serves twice: for an absent argument, and as the default handed to valueUint for
  // one that is present.
  std::uint32_t uint(size_t i, std::uint32_t fallback = 0) const {
    return at(i) ? at(i)->valueUint(fallback) : fallback;
  }
  bool flag(size_t i, bool fallback) const { return at(i) ? at(i)->valueBool(fallback) : fallback; }
  TmPoint<int> coord(size_t i) const { return at(i) ? at(i)->valueCoord({0, 0}) : TmPoint<int>{0, 0}; }
  std::string string(size_t i) const { return at(i) ? at(i)->valueString("") : std::string(); }
  std::u16string wstring(size_t i) const { return at(i) ? at(i)->valueWstring(u"") : std::u16string(); }
  magma::MpvIds ids(size_t i) const { return at(i) ? at(i)->valueMpvIds() : magma::MpvIds(); }
  // An absent list reads as an empty vector. For "add_entities_pict" with both lists absent, the
  // size check in addMany passes (0 points for 0 entities), so the category is still added and the
  // answer is true.
  std::vector<std::uint32_t> uints(size_t i) const { return at(i) ? at(i)->uintArray() : std::vector<std::uint32_t>(); }
  std::vector<TmPoint<int>> coords(size_t i) const { return at(i) ? at(i)->coordArray() : std::vector<TmPoint<int>>(); }
  std::vector<std::u16string> wstrings(size_t i) const {
    return at(i) ? at(i)->wstringArray() : std::vector<std::u16string>();
  }
  std::vector<magma::MpvIds> idList(size_t i) const { return at(i) ? at(i)->mpvArray() : std::vector<magma::MpvIds>(); }
};

// Null when the caller passed no result slots, which is why run tests the pointer before writing;
// the operation itself runs either way.
kanagom::attribute *result(const kanagom::resultList &results) { return results.empty() ? nullptr : results[0]; }

}  // namespace

EffectorFind::EffectorFind() {
  // The row number is the operation's code, so the rows must stay in the order of the cases in
  // run: "find_nearest" is row 3 and case 3. The null row ends the table.
  static const operation kTable[] = {
      {"data_meaning", "uint", "uint"},
      {"entity_extend", "mpvids", "mpvidsex"},
      {"entity_points", "mpvids", "coord[]"},
      {"find_nearest", "uint,uint,coord,uint,uint", "uint[]"},
      {nullptr, nullptr, nullptr},
  };
  registerOperations(kTable, false);
}

std::string EffectorFind::name() const { return "EffectorFind"; }

// The bound is the number of named rows in the table above and has to grow with it. The code is
// signed, so negative values need their own test.
bool EffectorFind::isValidOp(std::int32_t code, const kanagom::cursorSlot &) const { return code >= 0 && code < 4; }

bool EffectorFind::run(std::int32_t code, kanagom::cursorSlot &, const kanagom::argList &list,
                       const kanagom::resultList &results) {
  const Args a{list};
  kanagom::attribute *out = result(results);
  switch (code) {
    case 0: {
      std::uint32_t meaning = 0;
      const bool ok = dataMeaning(a.uint(0), meaning);
      // Written even when the operation fails, and then holds the 0 set above unless the operation
      // changed it.
      if (out) out->setUint(meaning);
      return ok;
    }
    case 1: {
      magma::MpvIdsEx extended;
      const bool ok = entityExtend(a.ids(0), extended);
      // Written only on success, so a failed read leaves the caller's result as it was instead of
      // filling it with a blank identity.
      if (ok && out) out->setMpvIdsEx(extended);
      return ok;
    }
    case 2: {
      std::vector<TmPoint<int>> points;
      const bool ok = entityPoints(a.ids(0), points);
      // On failure this stores an empty list, because entityPoints clears the vector before it
      // reads the entity.
      if (out) out->setCoordArray(points);
      return ok;
    }
    case 3: {
      std::vector<std::uint32_t> found;
      if (out) out->setUintArray(found);
      const bool ok = findNearest(a.uint(0), a.uint(1, 0xFFFF), a.coord(2), a.uint(3), a.uint(4), found);
      if (out) out->setUintArray(found);
      return ok;
    }
    default:
      return false;
  }
}

// Rows 0 to 18 are the codes that run switches on. A new operation needs its row before the null
// entry, a case with the same number in run, and a higher bound in isValidOp.
const kanagom::effector::operation* meatOperations() {
  static const kanagom::effector::operation kTable[] = {
      {"unused_id", "", "uint"},
      {"entity_count", "uint", "uint"},
      {"block_redraw", "bool", ""},
      {"add_entity_pict", "uint,uint,coord", ""},
      {"add_entity_line", "uint,uint,coord[]", ""},
      {"add_entity_area", "uint,uint,coord[]", ""},
      {"add_entity_text", "uint,uint,coord,wstring", ""},
      {"add_entities_pict", "uint,uint[],coord[]", ""},
      {"add_entities_text", "uint,uint[],coord[],wstring[]", ""},
      {"remove_entity", "uint,uint", ""},
      {"remove_entities", "uint,uint[]", ""},
      {"add_category", "uint,uint", ""},
      {"remove_category", "uint", ""},
      {"model_param", "uint,uint,string", "wstring"},
      {"set_model_param", "uint,uint,string,wstring", ""},
      {"set_highlight_entity", "uint,mpvids[]", ""},
      {"reset_highlight_entity", "uint,mpvids[]", ""},
      {"show_highlight", "uint,bool,bool,bool", ""},
      {"show_highlight_partial", "uint,bool,bool,bool,mpvids[]", ""},
      {nullptr, nullptr, nullptr},
  };
  return kTable;
}

EffectorMeat::EffectorMeat() { registerOperations(meatOperations(), false); }

std::string EffectorMeat::name() const { return "EffectorMeat"; }

bool EffectorMeat::isValidOp(std::int32_t code, const kanagom::cursorSlot &) const { return code >= 0 && code < 19; }

// Most cases pass the arguments straight on and return the operation's flag. Those with an output
// keep it in a local variable first, so an operation never has to deal with a null result.
bool EffectorMeat::run(std::int32_t code, kanagom::cursorSlot &, const kanagom::argList &list,
                       const kanagom::resultList &results) {
  const Args a{list};
  kanagom::attribute *out = result(results);
  switch (code) {
    case 0: {
      std::uint32_t id = 0;
      const bool ok = unusedId(id);
      if (out) out->setUint(id);
      return ok;
    }
    case 1: {
      std::uint32_t count = 0;
      const bool ok = entityCount(a.uint(0), count);
      if (out) out->setUint(count);
      return ok;
    }
    case 2:
      // A call without an argument counts as false, so it releases one block instead of taking
      // one.
      return blockRedraw(a.flag(0, false));
    case 3:
      return addEntityPict(a.uint(0), a.uint(1), a.coord(2));
    case 4:
      return addEntityLine(a.uint(0), a.uint(1), a.coords(2));
    case 5:
      return addEntityArea(a.uint(0), a.uint(1), a.coords(2));
    case 6:
      return addEntityText(a.uint(0), a.uint(1), a.coord(2), a.wstring(3));
    case 7:
      return addEntitiesPict(a.uint(0), a.uints(1), a.coords(2));
    case 8:
      return addEntitiesText(a.uint(0), a.uints(1), a.coords(2), a.wstrings(3));
    case 9:
      return removeEntity(a.uint(0), a.uint(1));
    case 10:
      return removeEntities(a.uint(0), a.uints(1));
    case 11:
      return addCategory(a.uint(0), a.uint(1));
    case 12:
      return removeCategory(a.uint(0));
    case 13: {
      std::u16string value;
      const bool ok = modelParam(a.uint(0), a.uint(1), a.string(2), value);
      // A refused read leaves the result untouched, so the caller can tell it from a parameter
      // whose value is empty only by the returned flag.
      if (ok && out) out->setWstring(value);
      return ok;
    }
    case 14:
      return setModelParam(a.uint(0), a.uint(1), a.string(2), a.wstring(3));
    case 15:
      return setHighlightEntity(a.uint(0), a.idList(1));
    case 16:
      return resetHighlightEntity(a.uint(0), a.idList(1));
    case 17:
      return showHighlight(a.uint(0), a.flag(1, true), a.flag(2, true), a.flag(3, true));
    case 18:
      return showHighlightPartial(a.uint(0), a.flag(1, true), a.flag(2, true), a.flag(3, true), a.idList(4));
    default:
      return false;
  }
}

}  // namespace effectors

namespace kanagom {
namespace {

// These four values serve both as the geometry kind of a user entity and as the model of the
// category that holds it; makeHighlight also compares a category's data meaning with the last two.
constexpr std::int32_t kText = 1;
constexpr std::int32_t kPicture = 2;
constexpr std::int32_t kLine = 3;
constexpr std::int32_t kArea = 4;
// As a model class this addresses all classes of a category's farm at once instead of a single
// one.
constexpr std::uint16_t kEffectorWholeFarm = 0xFFFF;

// Builds the identity under which a user entity is stored. Adding and removing both go through
// here, so the two always agree on sheet and plot. Category and entity are cut to 16 bits, so
// callers must stay within 0 to 65535: entity 65537 would become 1.
magma::MpvIds userIds(std::uint32_t category, std::uint32_t entity) {
  magma::MpvIds ids;
  ids.category = static_cast<std::uint16_t>(category);
  ids.sheet = nolt::mapSetId("user");
  ids.plot = 0;
  ids.entity = static_cast<std::uint16_t>(entity);
  return ids;
}

magma::MpvData userEntity(std::uint32_t category, std::uint32_t entity, std::int32_t model) {
  magma::MpvData record;
  // Assigns only the identity part of the record; points and text stay at their defaults until
  // addOne or addMany fills them in.
  static_cast<magma::MpvIds &>(record) = userIds(category, entity);
  record.geometryKind = model;
  return record;
}

// Copies char by char without decoding, which is right for ASCII parameter names but not for
// multi-byte text.
std::u16string widen(const std::string &text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

bool MhEffectorFind::dataMeaning(std::uint32_t category, std::uint32_t &meaning) {
  meaning = static_cast<std::uint32_t>(holder_.categorySet->dataMeaningOf(static_cast<std::uint16_t>(category)));
  return true;
}

bool MhEffectorFind::entityExtend(const magma::MpvIds &ids, magma::MpvIdsEx &extended) {
  const magma::MpvEntity entity = holder_.entityReader->readMpvEntity(ids);
  // Geometry kind 0 is how the reader's answer shows that no entity was found; entityPoints tests
  // the same field.
  if (entity.data().geometryKind == 0) return false;
  extended = entity.data();
  return true;
}

bool MhEffectorFind::entityPoints(const magma::MpvIds &ids, std::vector<TmPoint<int>> &points) {
  points.clear();
  const magma::MpvEntity entity = holder_.entityReader->readMpvEntity(ids);
  // A reference into the local entity, so the points have to be copied out before the method
  // returns.
  const magma::MpvData &data = entity.data();
  if (data.geometryKind == 0) return false;
  points.assign(data.points, data.points + data.pointCount);
  return true;
}

// Flattens the hits into one number list with a fixed stride of six: hit i starts at index 6 * i,
// so two hits give 12 numbers. The category is left out, as the caller supplied it.
bool MhEffectorFind::findNearest(std::uint32_t category, std::uint32_t sheet, TmPoint<int> point, std::uint32_t count,
                                 std::uint32_t distance, std::vector<std::uint32_t> &found) {
  found.clear();
  std::vector<magma::FindProcessor::MpvDistance> hits;
  if (!holder_.entityReader->findNearestOfClass(static_cast<std::uint16_t>(category),
                                                static_cast<std::uint16_t>(sheet), -1, point, count,
                                                static_cast<std::int32_t>(distance), hits)) {
    return false;
  }
  for (const magma::FindProcessor::MpvDistance &hit : hits) {
    found.insert(found.end(),
                 {hit.id.sheet, hit.id.plot, hit.id.entity, hit.id.modelClass, hit.id.flags, hit.distance});
  }
  return true;
}

// Only obtains a number. The entity holder and the drawers come later, with addCategory or the
// first entity added.
bool MhEffectorMeat::unusedId(std::uint32_t &id) {
  id = holder_.categorySet->newUserCategoryId();
  return true;
}

// A category without a holder reports 0xFFFFFFFF, which keeps it apart from an existing but empty
// one that reports 0. The flag is true in both cases.
bool MhEffectorMeat::entityCount(std::uint32_t category, std::uint32_t &count) {
  magma::EntityHolder *holder = holder_.dataProvider->findProviderByCategory(static_cast<std::uint16_t>(category));
  count = holder != nullptr ? holder->count() : 0xFFFFFFFFu;
  return true;
}

// Blocks are counted by the holder, so each true needs a matching false before drawing resumes.
bool MhEffectorMeat::blockRedraw(bool on) {
  holder_.blockRedraw(on);
  return true;
}

bool MhEffectorMeat::addEntityPict(std::uint32_t category, std::uint32_t entity, TmPoint<int> point) {
  return addOne(category, entity, kPicture, &point, 1, nullptr);
}

// An empty list is turned down by addOne, whose count test comes before the points are touched.
bool MhEffectorMeat::addEntityLine(std::uint32_t category, std::uint32_t entity, const Points &points) {
  return addOne(category, entity, kLine, points.data(), static_cast<std::int32_t>(points.size()), nullptr);
}

bool MhEffectorMeat::addEntityArea(std::uint32_t category, std::uint32_t entity, const Points &points) {
  return addOne(category, entity, kArea, points.data(), static_cast<std::int32_t>(points.size()), nullptr);
}

// The text goes on as a pointer without a length, so it ends at its first null character. The
// string stays alive until addOne returns.
bool MhEffectorMeat::addEntityText(std::uint32_t category, std::uint32_t entity, TmPoint<int> point,
                                   const std::u16string &text) {
  return addOne(category, entity, kText, &point, 1, text.c_str());
}

bool MhEffectorMeat::addOne(std::uint32_t category, std::uint32_t entity, std::int32_t model,
                            const TmPoint<int> *points, std::int32_t count, const char16_t *text) {
  // Tested before addCategory, so a call without points does not leave an empty category behind.
  if (count < 1) return false;
  magma::EntityHolder *holder = nullptr;
  const auto id = static_cast<std::uint16_t>(category);
  // Adding the category here lets a caller place an entity without a separate "add_category" call
  // first.
  if (!holder_.addCategory(id, model, 1, &holder, nullptr) || holder == nullptr) return false;
  magma::MpvData record = userEntity(category, entity, model);
  // Makes the add a replacement: without this step, a second add of entity 5 could leave the old
  // record beside the new one. The record needs only its identity for this, so points and text are
  // set afterwards.
  holder->remove(record);
  // The cast only satisfies the record's non-const field. Points and text remain the caller's and
  // are valid just for this call, so the code relies on addEntity not keeping the pointers.
  record.points = const_cast<TmPoint<int> *>(points);
  record.pointCount = count;
  record.text = text;
  holder->addEntity(record, true);
  // Comes after the entity is in place, since it may load the category and redraw immediately.
  changed(id);
  return true;
}

bool MhEffectorMeat::addEntitiesPict(std::uint32_t category, const Numbers &entities, const Points &points) {
  return addMany(category, kPicture, entities, points, nullptr);
}

bool MhEffectorMeat::addEntitiesText(std::uint32_t category, const Numbers &entities, const Points &points,
                                     const std::vector<std::u16string> &texts) {
  return addMany(category, kText, entities, points, &texts);
}

// Pairs the lists by index and adds one single-point entity per pair. Unlike addOne it removes
// nothing first, so a caller that wants to replace entities has to remove them beforehand.
bool MhEffectorMeat::addMany(std::uint32_t category, std::int32_t model, const Numbers &entities, const Points &points,
                             const std::vector<std::u16string> *texts) {
  // Surplus points or texts are ignored: 3 entities with 5 points use the first 3, while 3
  // entities with 2 points are refused before the category is added.
  if (points.size() < entities.size() || (texts != nullptr && texts->size() < entities.size())) return false;
  magma::EntityHolder *holder = nullptr;
  const auto id = static_cast<std::uint16_t>(category);
  if (!holder_.addCategory(id, model, 1, &holder, nullptr) || holder == nullptr) return false;
  for (size_t i = 0; i < entities.size(); ++i) {
    magma::MpvData record = userEntity(category, entities[i], model);
    // A copy that lives for one pass of the loop, giving the record a non-const point to refer to;
    // it must not be used after addEntity returns.
    TmPoint<int> point = points[i];
    record.points = &point;
    record.pointCount = 1;
    if (texts != nullptr) record.text = (*texts)[i].c_str();
    holder->addEntity(record, false);
  }
  // One sort after the loop replaces ordering at each insertion, which is why addEntity gets false
  // above and true in addOne. It has to precede changed(), which may load the category.
  holder->sort();
  changed(id);
  return true;
}

bool MhEffectorMeat::removeEntity(std::uint32_t category, std::uint32_t entity) {
  return removeListed(category, {entity});
}

bool MhEffectorMeat::removeEntities(std::uint32_t category, const Numbers &entities) {
  return removeListed(category, entities);
}

// Does not create a missing category, but answers false. The numbers are first turned into full
// identities, and the category is marked changed even if none of them matched.
bool MhEffectorMeat::removeListed(std::uint32_t category, const Numbers &entities) {
  const auto id = static_cast<std::uint16_t>(category);
  magma::EntityHolder *holder = holder_.dataProvider->findProviderByCategory(id);
  if (holder == nullptr) return false;
  std::vector<magma::MpvIds> listed;
  listed.reserve(entities.size());
  for (std::uint32_t entity : entities) listed.push_back(userIds(category, entity));
  holder->removeEach(listed);
  changed(id);
  return true;
}

bool MhEffectorMeat::addCategory(std::uint32_t category, std::uint32_t model) {
  if (!holder_.addCategory(static_cast<std::uint16_t>(category), static_cast<std::int32_t>(model), 1, nullptr,
                           nullptr)) {
    return false;
  }
  // With 0 no category is marked for loading, as the new one has no entities yet, but a redraw is
  // still requested.
  changed(0);
  return true;
}

bool MhEffectorMeat::removeCategory(std::uint32_t category) {
  holder_.removeCategory(static_cast<std::uint16_t>(category));
  // Passing 0 matters here: marking the removed category would make the next redraw try to load it
  // again.
  changed(0);
  return true;
}

bool MhEffectorMeat::setModelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                                   const std::u16string &value) {
  if (category == 0) return false;
  // Tested before narrowing, because 70000 cut to 16 bits would address class 4464 instead of the
  // whole farm.
  const std::uint16_t cls = modelClass > 0xFFFF ? kEffectorWholeFarm : static_cast<std::uint16_t>(modelClass);
  holder_.rendererSetup->setCategoryProperty(static_cast<std::uint16_t>(category), cls, widen(name), value);
  changed(0);
  return true;
}

bool MhEffectorMeat::modelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                                std::u16string &value) {
  // A read needs one particular class, so the number that stands for the whole farm is refused.
  if (category == 0 || modelClass == 0xFFFF) return false;
  value = holder_.rendererSetup->categoryProperty(static_cast<std::uint16_t>(category),
                                                  static_cast<std::uint16_t>(modelClass), widen(name));
  return true;
}

// Kind 1 is refused. For kind 0 the category is first built in the style of the first id's
// category, so an empty list fails there; the other ids have no say in the style. For any other
// kind the present holder and style are reused.
bool MhEffectorMeat::setHighlightEntity(std::uint32_t category, const Ids &ids) {
  const auto id = static_cast<std::uint16_t>(category);
  const std::int32_t kind = holder_.categorySet->kindOf(id);
  if (kind == 1) return false;
  if (kind == 0) {
    if (ids.empty() || !makeHighlight(id, ids.front().category)) return false;
  }
  magma::EntityHolder *holder = holder_.dataProvider->findProviderByCategory(id);
  if (holder == nullptr) return false;
  holder_.entityReader->copyEntitiesToHolder(ids, *holder);
  changed(id);
  return true;
}

// Adds the category, copies the source's drawers and then changes some properties. An unknown
// source fails before anything has been added.
bool MhEffectorMeat::makeHighlight(std::uint16_t category, std::uint16_t source) {
  const magma::CategoryRecord *record = holder_.categorySet->find(source);
  if (record == nullptr) return false;
  ptolemaios::RendererSetup &setup = *holder_.rendererSetup;
  const ptolemaios::DrawerFarm *sourceFarm = setup.farmOf(source);
  // The source's main drawers, each of the model class its style names.
  // A style may leave classes out (an extract's compiled style lists only
  // the road classes it holds), so the copy has a drawer for every class up
  // to the highest one drawn, not only for as many as the style has models.
  const std::vector<ptolemaios::Drawer *> mains =
      sourceFarm != nullptr ? sourceFarm->collectDrawers(-1, ptolemaios::drawer_purpose::kMain)
                            : std::vector<ptolemaios::Drawer *>();
  std::int32_t classes = record->modelCount;
  // Classes count from 0, hence the + 1: with a model count of 3 and drawers for classes 0, 4 and
  // 7 the result is 8.
  for (const ptolemaios::Drawer *drawer : mains) classes = std::max(classes, drawer->modelClass() + 1);
  ptolemaios::DrawerFarm *farm = nullptr;
  if (!holder_.addCategory(category, record->dataMeaning, classes, nullptr, &farm) || farm == nullptr) {
    return false;
  }
  // The copy must come before the property changes below, which would otherwise be overwritten by
  // the source's values.
  if (sourceFarm != nullptr) farm->copyFrom(*sourceFarm);
  setup.setCategoryProperty(category, kEffectorWholeFarm, u"drawer_status", u"blinking");
  setup.setCategoryProperty(category, kEffectorWholeFarm, u"zoom_min", u"minimum");
  setup.setCategoryProperty(category, kEffectorWholeFarm, u"zoom_max", u"maximum");
  if (record->dataMeaning == kLine) {
    for (const ptolemaios::Drawer *drawer : mains) {
      const auto cls = static_cast<std::uint16_t>(drawer->modelClass());
      // Read from the source and not from the copy, so two main drawers of the same class both
      // arrive at the same width instead of widening it twice.
      const std::u16string width = setup.categoryProperty(source, cls, u"line_width");
      const std::string digits(width.begin(), width.end());
      // Properties are text, so the width is parsed and written back: "4" becomes "14". An empty
      // value, or one that does not start with a number, counts as 0 and gives "10".
      const long w = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);
      const std::string wider = std::to_string(w + 10);
      setup.setCategoryProperty(category, cls, u"line_width", std::u16string(wider.begin(), wider.end()));
    }
    setup.setCategoryProperty(category, kEffectorWholeFarm, u"line_width_min", u"7");
    setup.setCategoryProperty(category, kEffectorWholeFarm, u"frame_zoom", u"maximum");
    setup.setCategoryProperty(category, kEffectorWholeFarm, u"opacity", u"160");
  } else if (record->dataMeaning == kArea) {
    setup.setCategoryProperty(category, kEffectorWholeFarm, u"opacity", u"160");
  }
  return true;
}

// Having nothing to remove counts as success and causes no redraw. The ids are used as given, not
// rebuilt through userIds, because highlighted entities are copied from other categories.
bool MhEffectorMeat::resetHighlightEntity(std::uint32_t category, const Ids &ids) {
  const auto id = static_cast<std::uint16_t>(category);
  magma::EntityHolder *holder = holder_.dataProvider->findProviderByCategory(id);
  if (holder == nullptr || holder->count() == 0) return true;
  holder->removeEach(ids);
  changed(id);
  return true;
}

bool MhEffectorMeat::showHighlight(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre) {
  return showBox(category, zoomIn, zoomOut, centre, nullptr);
}

bool MhEffectorMeat::showHighlightPartial(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre,
                                          const Ids &ids) {
  // An empty list is refused here, so that it is not taken for the null list with which
  // showHighlight asks for no selection.
  if (ids.empty()) return false;
  // The box covers the listed entities, roads too: a highlight category of
  // roads also holds the roads of other highlights (the route's), whose
  // box would leave the listed ones at the edge of the view.
  return showBox(category, zoomIn, zoomOut, centre, &ids);
}

// Only adds to the pending focus. While redrawing is blocked, the boxes of several calls unite and
// are shown together once the last block is released.
bool MhEffectorMeat::showBox(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre, const Ids *ids) {
  magma::EntityHolder *holder = holder_.dataProvider->findProviderByCategory(static_cast<std::uint16_t>(category));
  if (holder == nullptr) return false;
  holder_.addFocus(holder->extent(ids), zoomIn, zoomOut, centre);
  holder_.redrawIfDirty();
  return true;
}

// The mark and the flag must be set before redrawIfDirty, which uses them up. If redrawing is
// blocked, they stay pending for a later redraw.
void MhEffectorMeat::changed(std::uint16_t category) {
  holder_.markCategoryChanged(category);
  holder_.redrawNeeded = true;
  holder_.redrawIfDirty();
}

}  // namespace kanagom
