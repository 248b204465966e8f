/*
 * Holds the default behaviour of the storage interfaces for classes that don't override the
 * optional operations. Most defaults answer empty, false or kNoRow; relookup instead does its work
 * through the virtual lookup.
 */
#include "query_core/storage_engine.h"

namespace tie_engine {

driver::~driver() = default;

relation::~relation() = default;

std::u16string relation::userName() const { return std::u16string(); }

bool relation::restartsCursor(const cursor&) const { return false; }

curInfo::~curInfo() = default;

bool curInfo::argumentsTaking(const attrName&, std::vector<tie::argNode*>&) { return false; }

cursor::~cursor() = default;

indexTtr::~indexTtr() = default;

bool indexTtr::acceptsCursor(OwnerTag) const { return false; }

std::unique_ptr<positionTtr> indexTtr::relookup(std::unique_ptr<positionTtr> earlier, const PredicateList& conjuncts,
                                                const AttrInfoList& attributes, bool) {
  // Frees the old list before lookup makes another, so the two don't coexist; if lookup answers
  // null, the caller has no list left.
  earlier.reset();
  return lookup(conjuncts, attributes);
}

bool indexTtr::isTransient() const { return false; }

void indexTtr::prefetch(const positionTtr&) const {}

positionTtr::~positionTtr() = default;

RowNumber positionTtr::ahead(std::size_t) const { return kNoRow; }

}  // namespace tie_engine
