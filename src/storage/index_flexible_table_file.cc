/*
 * Feeds an index build the folded texts of one column, read through a cursor that lives from
 * initTablePass to endPass. The cursor delivers each value into value_, which currentText folds,
 * so the other calls need a started pass.
 */
#include "storage/index_flexible_table_file.h"

#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "query_core/attr_name.h"
#include "query_core/tie_error.h"
#include "storage/column_header.h"
#include "storage/cur_info_ttr.h"
#include "storage/cursor_ttr2r.h"
#include "storage/relation_ttr2.h"

namespace tie_engine {

IndexFlexible::TableAccessFile::TableAccessFile(relationTtr2& relation, std::size_t columnIndex)
    : relation_(relation), columnIndex_(columnIndex) {}

// Defined here, where curInfoTtr and cursorTtr2r are complete types; the header only declares
// them, and unique_ptr cannot delete an incomplete type.
IndexFlexible::TableAccessFile::~TableAccessFile() = default;

void IndexFlexible::TableAccessFile::initTablePass(RowNumber startRow) {
  // Drops a pass still open, so a restart begins with a new cursor.
  endPass();
  const ColumnHeader& column = relation_.columns().at(columnIndex_);
  const std::string& name = relation_.attributes().at(columnIndex_).name;
  AttrNameList projection{attrName("reader", name)};
  info_ = std::make_unique<curInfoTtr>(relation_, "reader", projection, AttrNameList{}, PredicateList{});
  info_->access.read = true;
  if (column.storedType == kStoredString && !column.codecName.empty()) {
    NOLT_THROW(tie::tieError,
               "IndexFlexible::TableAccessFile::initTablePass codepage codecs for _string type not supported");
  }
  cursor_ = std::make_unique<cursorTtr2r>(*info_, AtomList{&value_});
  cursor_->firstRecord(PredicateList{});
  cursor_->seekRecord(startRow);
}

bool IndexFlexible::TableAccessFile::hasRow() { return cursor_->isValid(); }

void IndexFlexible::TableAccessFile::next() { cursor_->nextRecord(); }

std::string IndexFlexible::TableAccessFile::currentText() {
  cursor_->fetchColumns();
  if (value_.type == tie::_string) return collate_.wideToKey(nolt::toWide(value_.str));
  if (value_.type == tie::_wstring) return collate_.wideToKey(value_.wstr);
  // The empty text has no byte after even the empty prefix, so the tree builders skip such a row.
  return {};
}

void IndexFlexible::TableAccessFile::endPass() {
  // No cursor exists before the first pass or after the codec throw.
  if (cursor_) cursor_->lastRecord();
  // The cursor was built on *info_, so it goes first.
  cursor_.reset();
  info_.reset();
}

}  // namespace tie_engine
