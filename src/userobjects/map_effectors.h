// The map effectors: "EffectorMeat" puts user entities, user categories,
// their drawing parameters and highlights into the map; "EffectorFind"
// answers questions about map entities. The base classes hold the operation
// tables and turn a call by code into a typed operation; the Mh classes
// carry the operations out over a meat holder.
#ifndef AMBREL_USEROBJECTS_MAP_EFFECTORS_H_
#define AMBREL_USEROBJECTS_MAP_EFFECTORS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/MpvData.h"
#include "userobjects/effector.h"

namespace kanagom {
class MeatHolderCore;
}  // namespace kanagom

namespace effectors {

// Codes: 0 "data_meaning", 1 "entity_extend", 2 "entity_points",
// 3 "find_nearest".
class EffectorFind : public kanagom::effector {
 public:
  EffectorFind();

  std::string name() const override;
  // Reads the arguments (an empty one gives its type's default; the sheet
  // of "find_nearest" 0xFFFF), runs the operation, writes results[0] and
  // answers the operation's flag; false for a code outside the table.
  bool run(std::int32_t code, kanagom::cursorSlot &cursor, const kanagom::argList &args,
           const kanagom::resultList &results) override;
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot &cursor) const override;

  virtual bool dataMeaning(std::uint32_t category, std::uint32_t &meaning) = 0;
  virtual bool entityExtend(const magma::MpvIds &ids, magma::MpvIdsEx &extended) = 0;
  virtual bool entityPoints(const magma::MpvIds &ids, std::vector<TmPoint<int>> &points) = 0;
  virtual bool findNearest(std::uint32_t category, std::uint32_t sheet, TmPoint<int> point, std::uint32_t count,
                           std::uint32_t distance, std::vector<std::uint32_t> &found) = 0;
};

// The operation table of "EffectorMeat" (names, argument and result types,
// codes 0 to 18 in order), ending with a null entry: what every stand-in
// for the effector must register too.
const kanagom::effector::operation* meatOperations();

// Codes 0 to 18 in the order of the declarations below (13 "model_param"
// before 14 "set_model_param").
class EffectorMeat : public kanagom::effector {
 public:
  EffectorMeat();

  std::string name() const override;
  // Reads the arguments (an empty one gives its type's default: "block_redraw"
  // false, the show flags true), runs the operation, writes results[0] and
  // answers the operation's flag; false for a code outside the table.
  bool run(std::int32_t code, kanagom::cursorSlot &cursor, const kanagom::argList &args,
           const kanagom::resultList &results) override;
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot &cursor) const override;

  using Points = std::vector<TmPoint<int>>;
  using Numbers = std::vector<std::uint32_t>;
  using Ids = std::vector<magma::MpvIds>;

  virtual bool unusedId(std::uint32_t &id) = 0;
  virtual bool entityCount(std::uint32_t category, std::uint32_t &count) = 0;
  virtual bool blockRedraw(bool on) = 0;
  virtual bool addEntityPict(std::uint32_t category, std::uint32_t entity, TmPoint<int> point) = 0;
  virtual bool addEntityLine(std::uint32_t category, std::uint32_t entity, const Points &points) = 0;
  virtual bool addEntityArea(std::uint32_t category, std::uint32_t entity, const Points &points) = 0;
  virtual bool addEntityText(std::uint32_t category, std::uint32_t entity, TmPoint<int> point,
                             const std::u16string &text) = 0;
  virtual bool addEntitiesPict(std::uint32_t category, const Numbers &entities, const Points &points) = 0;
  virtual bool addEntitiesText(std::uint32_t category, const Numbers &entities, const Points &points,
                               const std::vector<std::u16string> &texts) = 0;
  virtual bool removeEntity(std::uint32_t category, std::uint32_t entity) = 0;
  virtual bool removeEntities(std::uint32_t category, const Numbers &entities) = 0;
  virtual bool addCategory(std::uint32_t category, std::uint32_t model) = 0;
  virtual bool removeCategory(std::uint32_t category) = 0;
  virtual bool setModelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                             const std::u16string &value) = 0;
  virtual bool modelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                          std::u16string &value) = 0;
  virtual bool setHighlightEntity(std::uint32_t category, const Ids &ids) = 0;
  virtual bool resetHighlightEntity(std::uint32_t category, const Ids &ids) = 0;
  virtual bool showHighlight(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre) = 0;
  virtual bool showHighlightPartial(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre, const Ids &ids) = 0;
};

}  // namespace effectors

namespace kanagom {

// "EffectorFind" over a meat holder (not owned).
class MhEffectorFind : public effectors::EffectorFind {
 public:
  explicit MhEffectorFind(MeatHolderCore &holder) : holder_(holder) {}

  // The category's data meaning (0 when unknown); true.
  bool dataMeaning(std::uint32_t category, std::uint32_t &meaning) override;
  // False, nothing written, when the entity cannot be read.
  bool entityExtend(const magma::MpvIds &ids, magma::MpvIdsEx &extended) override;
  // Empties `points`, then appends the entity's points; false when there is
  // no such entity.
  bool entityPoints(const magma::MpvIds &ids, std::vector<TmPoint<int>> &points) override;
  // Empties `found`, then six words per hit, nearest first: sheet, plot,
  // entity, class, flags, distance. False when the point lies farther than
  // `distance` outside the search area.
  bool findNearest(std::uint32_t category, std::uint32_t sheet, TmPoint<int> point, std::uint32_t count,
                   std::uint32_t distance, std::vector<std::uint32_t> &found) override;

 private:
  MeatHolderCore &holder_;
};

// "EffectorMeat" over a meat holder (not owned). Operations that change
// the map mark the categories they change and redraw unless redrawing is
// blocked; malformed input (lists shorter than needed, no points, a
// category without entity holder where one is needed) answers false and
// changes nothing.
class MhEffectorMeat : public effectors::EffectorMeat {
 public:
  explicit MhEffectorMeat(MeatHolderCore &holder) : holder_(holder) {}

  bool unusedId(std::uint32_t &id) override;
  bool entityCount(std::uint32_t category, std::uint32_t &count) override;
  bool blockRedraw(bool on) override;
  bool addEntityPict(std::uint32_t category, std::uint32_t entity, TmPoint<int> point) override;
  bool addEntityLine(std::uint32_t category, std::uint32_t entity, const Points &points) override;
  bool addEntityArea(std::uint32_t category, std::uint32_t entity, const Points &points) override;
  bool addEntityText(std::uint32_t category, std::uint32_t entity, TmPoint<int> point,
                     const std::u16string &text) override;
  bool addEntitiesPict(std::uint32_t category, const Numbers &entities, const Points &points) override;
  bool addEntitiesText(std::uint32_t category, const Numbers &entities, const Points &points,
                       const std::vector<std::u16string> &texts) override;
  bool removeEntity(std::uint32_t category, std::uint32_t entity) override;
  bool removeEntities(std::uint32_t category, const Numbers &entities) override;
  bool addCategory(std::uint32_t category, std::uint32_t model) override;
  bool removeCategory(std::uint32_t category) override;
  bool setModelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                     const std::u16string &value) override;
  bool modelParam(std::uint32_t category, std::uint32_t modelClass, const std::string &name,
                  std::u16string &value) override;
  bool setHighlightEntity(std::uint32_t category, const Ids &ids) override;
  bool resetHighlightEntity(std::uint32_t category, const Ids &ids) override;
  bool showHighlight(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre) override;
  bool showHighlightPartial(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre, const Ids &ids) override;

 private:
  // Replaces (or adds) one entity of `model` with these points.
  bool addOne(std::uint32_t category, std::uint32_t entity, std::int32_t model, const TmPoint<int> *points,
              std::int32_t count, const char16_t *text);
  // Adds one-point entities without replacing, then sorts once.
  bool addMany(std::uint32_t category, std::int32_t model, const Numbers &entities, const Points &points,
               const std::vector<std::u16string> *texts);
  // Removes the listed user entities of a category with a holder.
  bool removeListed(std::uint32_t category, const Numbers &entities);
  // Makes the highlight category a blinking copy of `source`'s styles.
  bool makeHighlight(std::uint16_t category, std::uint16_t source);
  bool showBox(std::uint32_t category, bool zoomIn, bool zoomOut, bool centre, const Ids *ids);
  // Marks the category (unless 0) and redraws.
  void changed(std::uint16_t category);

  MeatHolderCore &holder_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_MAP_EFFECTORS_H_
