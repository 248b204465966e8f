// The reading side of the string index's exact-key section (thf_format.h):
// the slot that holds every row of a folded text, found by its tag.
#ifndef AMBREL_STORAGE_THF_EXACT_KEYS_H_
#define AMBREL_STORAGE_THF_EXACT_KEYS_H_

#include <cstdint>
#include <string_view>

#include "storage/thf_format.h"

namespace filedriver {
class FileRandom;
}

namespace tie_engine {

class ThfExactKeys {
 public:
  // No section.
  ThfExactKeys() = default;
  // The section that `trailer` describes in a file of `fileSize` bytes whose
  // header is `header`, when the two agree: a begin index of chain type 1 or
  // 2, the section after the chains area (type 1) or the node area (type 2),
  // whole rows, at least one slot, and sizes that add up to the file's size
  // exactly. Otherwise no section, and the tree answers.
  ThfExactKeys(const ThfHeader& header, const ThfExactTrailer& trailer, std::uint64_t fileSize);
  // The section of the open `file` whose header is `header`, from the
  // trailer at its end; no section when it cannot be read.
  static ThfExactKeys read(filedriver::FileRandom& file, const ThfHeader& header);

  bool present() const { return slotCount_ != 0; }

  enum class Found { kSlot, kNoRow, kUnread };
  // The slot for the folded text `key`: kSlot with the slot's A and B, which
  // cover every row whose folded text is `key`; kNoRow when no row's is. With
  // no section, or slots that cannot be read (a file cut short since it was
  // opened), kUnread: the tree must answer. The slots are read in place from
  // the file's mapping where it holds them whole and sure, through the file
  // otherwise. Allocates nothing.
  Found find(filedriver::FileRandom& file, std::string_view key, std::uint32_t& a, std::uint32_t& b) const;

 private:
  std::uint64_t slotsOffset_ = 0;
  std::uint32_t slotCount_ = 0;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_THF_EXACT_KEYS_H_
