// The building side of the string index's exact-key section (thf_format.h).
#ifndef AMBREL_STORAGE_THF_EXACT_BUILD_H_
#define AMBREL_STORAGE_THF_EXACT_BUILD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "storage/thf_format.h"

namespace tie_engine {

// The bytes of the exact-key section, trailer included, for a begin index of
// chain type 1 or 2 (`header`, whose chains area offset is final) over rows
// whose folded texts are `texts` (row r's at r), the section to start at file
// offset `sectionOffset`. Empty when no text is non-empty, or when the file
// would grow past the 32-bit offsets: the file then has no section.
std::vector<std::uint8_t> buildThfExactSection(const std::vector<std::string>& texts, const ThfHeader& header,
                                               std::uint32_t sectionOffset);

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_THF_EXACT_BUILD_H_
