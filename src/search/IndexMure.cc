#include "search/IndexMure.h"

#include <algorithm>
#include <vector>

#include "storage/index_uniq.h"

namespace tie_engine {
namespace {

// Row numbers given in ascending order.
class PositionAscending : public positionTtr {
 public:
  explicit PositionAscending(std::vector<RowNumber> rows) : rows_(std::move(rows)) {}
  void advance() override {
    if (at_ < rows_.size()) ++at_;
  }
  RowNumber current() const override { return at_ < rows_.size() ? rows_[at_] : kNoRow; }

 private:
  std::vector<RowNumber> rows_;
  size_t at_ = 0;
};

}  // namespace

IndexMure::IndexMure(std::string name, std::u16string bindingPath, uint32_t value, OwnerTag owner)
    : name_(std::move(name)), path_(std::move(bindingPath)), value_(value), owner_(owner) {}

std::unique_ptr<positionTtr> IndexMure::lookup(const PredicateList&, const AttrInfoList&) {
  // The table gives a list last stored first; a list stored in either order
  // must reach the cursor ascending.
  PositionTrag stored(path_, value_);
  std::vector<RowNumber> rows;
  for (RowNumber row = stored.current(); row != kNoRow; row = stored.current()) {
    rows.push_back(row);
    stored.advance();
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return std::make_unique<PositionAscending>(std::move(rows));
}

bool IndexMure::covers(PredicateList&, const AttrInfoList&) { return false; }

std::string IndexMure::infoText() const { return "IndexMure HACK"; }

}  // namespace tie_engine
