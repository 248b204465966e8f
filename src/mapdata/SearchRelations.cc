/*
 * Publishes the configured code tables as relations that a memory driver serves to the query base.
 * The constructor registers the driver, then build makes one pass that creates the relations and a
 * second that inserts the rows, sending a child's rows to its parent. The driver stays registered
 * for the life of the object.
 */
#include "mapdata/SearchRelations.h"

#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/text_conversion.h"
#include "mapdata/DbsConfig.h"
#include "query/engine/query.h"
#include "query/engine/scheme.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "storage/driver_mem1.h"

namespace tie_deps {
namespace {

const std::string kUnid = "UNID";
const std::string kName = "NAME";

// Appends the rows, last to first, through one insert query over the
// target relation.
void insertRows(tie::base& base, const std::string& target, const std::vector<DbsTableRow>& rows) {
  std::vector<tie::projItem> values = {tie::projItem(attrName(target, kUnid)), tie::projItem(attrName(target, kName))};
  tie::query insert(&base, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
  insert.exec();
  std::vector<tie::atom> row(2);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // The mask fits the id to the one-byte attribute: 0x105 is stored as 5, just like id 5.
    row[0] = tie::atom(it->id & 0xFF, tie::_uchar);
    row[1] = tie::atom(it->name);
    insert.seek(row);
  }
  // Closing the executor completes the insert.
  insert.reset(false, false);
}

}  // namespace

SearchRelations::SearchRelations(const DbsConfig& config, tie::base& base)
    : base_(&base), driver_(std::make_unique<tie_engine::driverMem1>()) {
  base_->registerDriver(*driver_);
  try {
    build(config);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the base must let go of the driver
    // here, before driver_ is deleted.
    base_->unregisterDriver(*driver_);
    throw;
  }
}

SearchRelations::~SearchRelations() { base_->unregisterDriver(*driver_); }

void SearchRelations::build(const DbsConfig& config) {
  const std::vector<tie::attrInfo> attributes = {tie::attrInfo(kUnid, tie::_uchar),
                                                 tie::attrInfo(kName, tie::_wstring)};
  // Every relation exists before the first row goes in, so a child may sort
  // before its parent.
  for (const auto& [id, content] : config.tableContents) {
    if (content.parentTable.empty()) {
      base_->createRelation(driver_->kindName(), nolt::toNarrow(id), attributes, std::u16string());
    }
  }
  for (const auto& [id, content] : config.tableContents) {
    if (content.parentTable.empty()) {
      // A table's own rows are left out only under isParent; such a relation is filled by its
      // children.
      if (!content.isParent) insertRows(*base_, nolt::toNarrow(id), content.rows);
      continue;
    }
    auto parent = config.tableContents.find(content.parentTable);
    // The parent must itself name no parent, as only such tables got a relation above; a table
    // naming itself as parent is skipped here too.
    if (parent == config.tableContents.end() || !parent->second.parentTable.empty()) {
      logWarning(Logger::instance(), false,
                 u"SearchRelations: rows of table '%s' skipped, its parent '%s' has no relation", id.c_str(),
                 content.parentTable.c_str());
      continue;
    }
    insertRows(*base_, nolt::toNarrow(content.parentTable), content.rows);
  }
}

}  // namespace tie_deps
