/*
 * Composes the display line, icon and name of map entities from the texts an ObjectTextSource
 * gives. For each entity the database id is found first, then its row, and the line is built from
 * that row with the translator's help. Entities that yield nothing are passed over, and the caller
 * gets the rest in their input order.
 */
#include "screens/ObjectDescription.h"

#include <algorithm>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"

namespace korvane {
namespace {

constexpr uint16_t kSpeedCameraCategory = 999;
constexpr uint16_t kDescribedRoadCategory = 1;
constexpr uint8_t kFinestPlotFlag = 0x10;
// The table of the roads of coarse plots.
constexpr uint16_t kCoarseRoadTable = 99;
constexpr int32_t kTypeIconBase = 80000;
constexpr uint16_t kNoType = 0xFFFF;

// The description of one entity; false when it has none.
bool describeEntity(ObjectTextSource& source, localisation::ATranslator& translator,
                    const magma::MpvIdsEx& entity, ObjectDescription& description) {
  if (entity.category == kSpeedCameraCategory) return false;
  std::vector<magma::DbsIds> ids = source.databaseIds(entity);
  if (ids.empty()) return false;
  // Only the first database id is described; further ones are ignored.
  magma::DbsIds id = ids.front();
  // Must come before lookUp and tableName, which both go by this category. A road with flags 0x01
  // is switched to table 99, one with 0x11 keeps its own.
  if (entity.category == kDescribedRoadCategory && (entity.flags & kFinestPlotFlag) == 0) id.category = kCoarseRoadTable;
  ObjectTexts texts;
  if (!source.lookUp(id, texts) || texts.kind.empty()) return false;

  std::u16string text = texts.name;
  // Only names from this table are translated, and only in the line: description.name below keeps
  // the database's form.
  if (source.tableName(id.category) == u"border_area") text = translator.translate(texts.name);
  if (!texts.second.empty()) text += u", " + texts.second;
  if (!texts.details.empty()) text += u" : " + texts.details;
  text += u"; " + translator.translate(texts.kind);

  description.text = std::move(text);
  // Type word 12 gives icon 80012.
  description.icon = texts.typeWord == kNoType ? 0 : kTypeIconBase + texts.typeWord;
  description.entity = entity;
  description.name = texts.name.empty() ? texts.second : texts.name;
  return true;
}

}  // namespace

std::vector<ObjectDescription> describeEntities(ObjectTextSource& source, localisation::ATranslator& translator,
                                                const std::vector<magma::MpvIdsEx>& entities) {
  std::vector<ObjectDescription> descriptions;
  try {
    for (const magma::MpvIdsEx& entity : entities) {
      ObjectDescription description;
      if (!describeEntity(source, translator, entity, description)) continue;
      // The line includes the kind, so two objects of the same name but different kinds both stay.
      const bool known = std::any_of(descriptions.begin(), descriptions.end(),
                                     [&](const ObjectDescription& d) { return d.text == description.text; });
      if (!known) descriptions.push_back(std::move(description));
    }
  } catch (const nolt::exception& e) {
    // Storage and query errors of a damaged database are nolt::exceptions
    // too: the screen keeps what it found before.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    logError(Logger::instance(), false, u"BubleGui failed.");
  }
  return descriptions;
}

}  // namespace korvane
