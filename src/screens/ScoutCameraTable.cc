/*
 * Finds the camera table among a folder's relations and reads single rows from it by ordinal.
 * prepare must come first: it opens the driver, picks the table and builds one query, which find
 * then runs again for each lookup. The query pointer also serves as the state, as without it
 * exists and find both answer false.
 */
#include "screens/ScoutCameraTable.h"

#include <exception>
#include <vector>

#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "query/engine/query.h"
#include "query/engine/scheme.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"

namespace korvane {
namespace {

constexpr int kEqualInt = 13;
constexpr const char* kParameter = "_par";

// Order counts too: the same three attributes in another order, or with a fourth, are refused.
bool isCameraTable(const tie_engine::AttrInfoList& attributes) {
  return attributes.size() == 3 && attributes[0].name == "id" && attributes[0].type() == tie::_int32 &&
         attributes[1].name == "angle" && attributes[1].type() == tie::_ushort && attributes[2].name == "speed" &&
         attributes[2].type() == tie::_uchar;
}

}  // namespace

ScoutCameraTable::ScoutCameraTable(std::u16string folder) : folder_(std::move(folder)) {}

ScoutCameraTable::~ScoutCameraTable() {
  // The query is built on base_, so it goes before its driver is taken out.
  query_.reset();
  if (driver_) base_.unregisterDriver(*driver_);
}

void ScoutCameraTable::prepare() {
  if (prepared_) return;
  // Set before the attempt, so a folder that fails to open is not tried again.
  prepared_ = true;
  if (folder_.empty()) return;
  try {
    driver_ = std::make_unique<tie_engine::driverTtr>(folder_, true, false);
    base_.registerDriver(*driver_);
    for (const std::string& name : driver_->relationNames()) {
      auto* table = dynamic_cast<tie_engine::relationTtr2*>(driver_->getRelation(name));
      if (table == nullptr || !isCameraTable(table->attributes())) continue;
      const tie::cmpNode match(kEqualInt, tie::argNode(name, "id"), tie::argNode(kParameter));
      std::vector<tie::projItem> columns;
      for (const char* column : {"id", "angle", "speed"}) columns.emplace_back(attrName(name, column));
      query_ = std::make_unique<tie::query>(
          &base_, tie::scheme({tie::relItem(name)}, columns, tie::predItem(match, {kParameter}), tie::kJoinCross));
      stamp_ = table->header().magicInstance;
      return;
    }
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    // Reading the stamp comes after the query is made; a throw there must not leave exists() true.
    query_.reset();
  }
}

bool ScoutCameraTable::find(uint32_t ordinal, uint16_t& angle, uint8_t& speed) {
  if (!query_) return false;
  try {
    query_->reset(true, true);
    // The ordinal fills _par, which the query compares with "id".
    query_->parameters({tie::atom(static_cast<int32_t>(ordinal), tie::_int32)});
    if (!query_->exec() || !query_->fetch()) return false;
    const std::vector<tie::atom>& row = query_->row();
    // The row follows the column list of prepare: 0 is id, 1 angle, 2 speed.
    angle = static_cast<uint16_t>(row.at(1).lo);
    speed = static_cast<uint8_t>(row.at(2).lo);
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    query_.reset();
    return false;
  }
}

}  // namespace korvane
