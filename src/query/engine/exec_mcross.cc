/*
 * Adds writing to the nested-loop read of execReadCross. The walk over row combinations is
 * inherited; what differs is where input goes. An update writes through the cursor of level 0,
 * which takes values_ as its input atoms. An insert hands the values to target_, which is opened
 * before the joined read starts and closed after it.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_cross.h"
#include "query_core/tie_error.h"

namespace tie_engine {

execModifCross::execModifCross(const std::vector<crossLevel>& levels, AttrNameList outputAttributes,
                               AttrNameList hiddenAttributes, std::vector<tie::node*> filters,
                               AttrNameList inputAttributes)
    : execReadCross(levels, std::move(outputAttributes), std::move(hiddenAttributes), std::move(filters)),
      inputAttributes_(std::move(inputAttributes)) {}

bool execModifCross::exec() {
  // Sized only while level 0 has no cursor, because that cursor keeps the addresses of these
  // atoms. On a repeated exec the values stay as they are and openLevels throws.
  if (levels_.empty() || !levels_[0].cursor_) values_.assign(inputAttributes_.size(), tie::atom());
  openLevels("execReadCross::exec cannot call exec twice", atomAddresses(values_));
  return settle(!levels_.empty() && openFrom(0));
}

bool execModifCross::input(const Row& values) {
  if (!onRow_) NOLT_THROW(tie::tieError, "execModifCross::input cannot be called when no row is current");
  if (values.size() != values_.size()) {
    NOLT_THROW(tie::tieError, "execModifCross::input expects %u values, got %u", static_cast<unsigned>(values_.size()),
               static_cast<unsigned>(values.size()));
  }
  // Assigned element by element so that the addresses held by the cursor stay good. Only the first
  // relation is written, even when several combinations share its row.
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = values[i];
  levels_[0].cursor_->setRecord();
  return true;
}

execInsertCross::execInsertCross(const std::vector<crossLevel>& levels, AttrNameList outputAttributes,
                                 AttrNameList hiddenAttributes, std::vector<tie::node*> filters, curInfo& target)
    : execReadCross(levels, std::move(outputAttributes), std::move(hiddenAttributes), std::move(filters)),
      target_(target) {}

bool execInsertCross::exec() {
  target_.exec();
  return execReadCross::exec();
}

bool execInsertCross::input(const Row& values) { return target_.input(values); }

void execInsertCross::close() {
  execReadCross::close();
  // An unfinished bulk insert would leave an incomplete relation file.
  target_.close();
}

}  // namespace tie_engine
