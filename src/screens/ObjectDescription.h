// What the screens show of a map object found under a tap or by a search
// around a point: one line composed from the search database's texts of the
// entity, with the icon of its type. The bubble and the find-nearest screen
// share the composition.
#ifndef AMBREL_SCREENS_OBJECT_DESCRIPTION_H_
#define AMBREL_SCREENS_OBJECT_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"

namespace localisation {
class ATranslator;
}

namespace korvane {

struct ObjectDescription {
  // "name, second : details; kind" with the empty parts left out.
  std::u16string text;
  // 80000 + the entity's type word; 0 when it has none.
  int32_t icon = 0;
  magma::MpvIdsEx entity;
  // The object's name, else its second text.
  std::u16string name;
};

// The database texts of one entity.
struct ObjectTexts {
  std::u16string name;
  // The kind of object; an entity without one is not described.
  std::u16string kind;
  std::u16string details;
  // Such as a house number.
  std::u16string second;
  uint16_t typeWord = 0xFFFF;
};

// Where the texts come from: the atlas's id conversion and the search
// database's lookup tables. Either may throw nolt::exception (a damaged
// table or database).
class ObjectTextSource {
 public:
  virtual ~ObjectTextSource() = default;
  // The entity's database ids; empty when it has none.
  virtual std::vector<magma::DbsIds> databaseIds(const magma::MpvIdsEx& entity) = 0;
  // False when the row is not found.
  virtual bool lookUp(const magma::DbsIds& id, ObjectTexts& texts) = 0;
  // The lookup query's relation name of the database table `tableId`.
  virtual std::u16string tableName(uint32_t tableId) = 0;
};

// Describes `entities` in order, one description per distinct text (the
// first entity of a text wins). Speed cameras (category 999) and entities
// without a row or kind are skipped. A road entity (category 1) of a coarse
// plot (flags without 0x10) is looked up in table 99. An exception of the
// source is logged with "BubleGui failed." and ends the walk; the
// descriptions made before are returned.
std::vector<ObjectDescription> describeEntities(ObjectTextSource& source, localisation::ATranslator& translator,
                                                const std::vector<magma::MpvIdsEx>& entities);

}  // namespace korvane

#endif  // AMBREL_SCREENS_OBJECT_DESCRIPTION_H_
