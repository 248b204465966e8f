/*
 * Turns an integer equality between one column and a constant into the single row number the
 * constant names, reading no file for it. lookup and covers share matchPredicates, so both accept
 * the same conjuncts: lookup wraps the row in a position list, covers keeps just the yes or no.
 * Separately, a key's values from a TTH table are loaded once and consumed from the back.
 */
#include "storage/index_uniq.h"

#include "query_core/attr_name.h"
#include "query_core/node_operand.h"
#include "storage/tth_table.h"

namespace tie_engine {
namespace {

// The node type codes an implicit row-number equality is made of.
constexpr int kEqualInt = 13;

}  // namespace

IndexUniq::IndexUniq(std::string columnName, std::string indexName)
    : name_(std::move(indexName)), column_(std::move(columnName)) {}

bool IndexUniq::matchPredicates(const PredicateList& conjuncts, RowNumber& row) const {
  const attrName column(column_);
  for (tie::node* conjunct : conjuncts) {
    if (!conjunct->isKindOf(kEqualInt)) continue;
    std::vector<tie::node*> operands = conjunct->children();
    tie::argNode* argument = nullptr;
    tie::constNode* constant = nullptr;
    // The first node of each kind is kept, so the constant may stand on either side; without a
    // constant operand the conjunct is passed over.
    for (tie::node* operand : operands) {
      if (argument == nullptr && operand->isKindOf(tie::argNode::kTypeCode)) {
        argument = static_cast<tie::argNode*>(operand);
      }
      if (constant == nullptr && operand->isKindOf(tie::constNode::kTypeCode)) {
        constant = static_cast<tie::constNode*>(operand);
      }
    }
    if (argument == nullptr || !argument->reference().matches(column) || constant == nullptr) continue;
    row = static_cast<RowNumber>(constant->eval().lo);
    return true;
  }
  return false;
}

std::unique_ptr<positionTtr> IndexUniq::lookup(const PredicateList& conjuncts, const AttrInfoList&) {
  RowNumber row = kNoRow;
  if (!matchPredicates(conjuncts, row)) return nullptr;
  return std::make_unique<PositionUniq>(row);
}

bool IndexUniq::covers(PredicateList& conjuncts, const AttrInfoList&) {
  RowNumber row = kNoRow;
  return matchPredicates(conjuncts, row);
}

std::string IndexUniq::infoText() const {
  return "internal IndexUniq specific info for index name=" + name_ + "\n column_name = '" + column_ + "'\n";
}

PositionTrag::PositionTrag(const std::u16string& path, std::uint32_t key) {
  TthTable table(path);
  values_ = table.valuesAt(key);
}

void PositionTrag::advance() {
  // pop_back on an empty vector is undefined, so advancing past the end must do nothing.
  if (!values_.empty()) values_.pop_back();
}

}  // namespace tie_engine
