/*
 * Holds what the executors share: creating a cursor tagged with the query, giving it back to its
 * relation, and listing the atoms that a cursor reads into or writes from. An executor that does
 * not override restart answers false and leaves positioned untouched.
 */
#include "query/engine/executor.h"

#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"

namespace tie_engine {

executor::~executor() = default;

bool executor::restart(bool&) { return false; }

std::unique_ptr<cursor> executor::openCursor(curInfo& descriptor, const AtomList& outputs, const AtomList& inputs,
                                             const char* where) {
  std::unique_ptr<cursor> made = descriptor.relation()->createCursor(descriptor, outputs, inputs);
  if (!made) {
    NOLT_THROW(tie::tieError, "%s cannot create a cursor over relation %s", where,
               descriptor.relationName().c_str());
  }
  made->setOwnerTag(query);
  return made;
}

void executor::releaseCursor(curInfo& descriptor, std::unique_ptr<cursor>& c) {
  if (c) descriptor.relation()->releaseCursor(std::move(c));
}

AtomList atomAddresses(Row& row) {
  AtomList addresses;
  addresses.reserve(row.size());
  // These pointers hold only until the vector reallocates, so a row must have its final size
  // before its addresses are taken.
  for (tie::atom& a : row) addresses.push_back(&a);
  return addresses;
}

}  // namespace tie_engine
