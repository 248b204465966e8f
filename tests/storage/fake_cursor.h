// A cursor that only answers its row number, for the codecs of implicit row
// numbers.
#ifndef AMBREL_TESTS_STORAGE_FAKE_CURSOR_H_
#define AMBREL_TESTS_STORAGE_FAKE_CURSOR_H_

#include "query_core/storage_engine.h"

namespace storagetest {

class RowCursor : public tie_engine::cursor {
 public:
  explicit RowCursor(tie_engine::RowNumber row) : row_(row) {}
  void setRow(tie_engine::RowNumber row) { row_ = row; }

  tie_engine::relation* relation() const override { return nullptr; }
  void fetchColumns() override {}
  void setRecord() override {}
  void deleteRecord() override {}
  void appendRecord() override {}
  void firstRecord(const tie_engine::PredicateList&) override {}
  bool isValid() override { return false; }
  void nextRecord() override {}
  void lastRecord() override {}
  tie_engine::RowNumber recordNumber() const override { return row_; }

 private:
  tie_engine::RowNumber row_;
};

}  // namespace storagetest

#endif  // AMBREL_TESTS_STORAGE_FAKE_CURSOR_H_
