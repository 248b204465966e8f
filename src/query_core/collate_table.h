// The folds of tie::Collate as one constant table, copied by every Collate
// (each owner holds pages of its own) and read by the 8-bit table builder.
#ifndef AMBREL_QUERY_CORE_COLLATE_TABLE_H_
#define AMBREL_QUERY_CORE_COLLATE_TABLE_H_

#include <array>

#include "query_core/collate.h"

namespace tie {

using CollationPages = std::array<Collate::Page, Collate::kPageCount>;

const CollationPages& defaultCollationPages();

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_COLLATE_TABLE_H_
