/*
 * Looks a folded text up in a hash table of slots that lies at the end of an index file, just
 * before a fixed-size trailer. The trailer is read first, the constructor accepts it only when it
 * agrees with the header and the file size, and lookups then probe linearly from the tag's home
 * slot. A rejected section leaves the slot count at 0, which makes every lookup answer kUnread.
 */
#include "storage/thf_exact_keys.h"

#include <algorithm>
#include <limits>

#include "foundation/filedriver/file_random.h"

namespace tie_engine {
namespace {

// The slots read at a time: most probes end within the first few, which lie
// in one or two cache lines.
constexpr std::uint32_t kBlockSlots = 4;

}  // namespace

ThfExactKeys::ThfExactKeys(const ThfHeader& header, const ThfExactTrailer& trailer, std::uint64_t fileSize) {
  if (trailer.magic != kThfExactMagic || !thfTakesExactSection(header)) return;
  // The root node ends the node area; the chains area follows it.
  std::uint64_t areasEnd = std::uint64_t{header._node_area_offset} + header.root.childOffset +
                           std::uint64_t{kThfEntrySize} * header.root.childCount;
  if (header._chain_type == kThfChain) areasEnd = std::max<std::uint64_t>(areasEnd, header._chains_area_offset);
  const std::uint64_t slotsOffset = std::uint64_t{trailer.sectionOffset} + trailer.rowBytes;
  // The sums are 64-bit, so damaged 32-bit fields cannot wrap into a match. With 12-byte slots and
  // a 20-byte trailer, a section at 1000 with 40 row bytes and 5 slots puts the slots at 1040 and
  // needs a file of exactly 1120 bytes.
  if (trailer.sectionOffset < kThfHeaderSize || trailer.sectionOffset < areasEnd ||
      trailer.rowBytes % 4 != 0 || trailer.slotCount == 0 ||
      slotsOffset + std::uint64_t{kThfExactSlotSize} * trailer.slotCount + kThfExactTrailerSize != fileSize) {
    return;
  }
  slotsOffset_ = slotsOffset;
  slotCount_ = trailer.slotCount;
}

ThfExactKeys ThfExactKeys::read(filedriver::FileRandom& file, const ThfHeader& header) {
  if (!thfTakesExactSection(header)) return {};
  std::uint8_t bytes[kThfExactTrailerSize];
  const std::uint32_t at = file.seek(-static_cast<std::int32_t>(kThfExactTrailerSize), filedriver::kFromEnd);
  if (at == filedriver::kFailed || file.readItems(bytes, kThfExactTrailerSize, 1) != 1) return {};
  return ThfExactKeys(header, decodeThfExactTrailer(bytes), std::uint64_t{at} + kThfExactTrailerSize);
}

// Slots are matched by tag alone, so a kSlot answer may also cover rows of another text with the
// same tag. `a` and `b` are written only for kSlot.
ThfExactKeys::Found ThfExactKeys::find(filedriver::FileRandom& file, std::string_view key, std::uint32_t& a,
                                       std::uint32_t& b) const {
  if (!present()) return Found::kUnread;
  const std::uint32_t tag = thfExactTag(key);
  std::uint32_t at = thfExactHome(tag, slotCount_);
  std::uint8_t bytes[kBlockSlots * kThfExactSlotSize];
  // Every slot at most once: a damaged table may have no empty slot.
  for (std::uint32_t probed = 0; probed < slotCount_;) {
    // Clipped at the table's end, so a read never runs into the trailer. With 10 slots and home 7,
    // the reads cover slots 7 to 9, then 0 to 3.
    const std::uint32_t block = std::min(kBlockSlots, slotCount_ - at);
    const std::uint64_t offset = slotsOffset_ + std::uint64_t{at} * kThfExactSlotSize;
    const std::uint32_t count = block * kThfExactSlotSize;
    // The fallback seek takes a signed 32-bit offset, so slots beyond that range can only be read
    // in place.
    if (!file.copyInPlace(offset, bytes, count) &&
        (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
         file.seek(static_cast<std::int32_t>(offset), filedriver::kFromBeginning) == filedriver::kFailed ||
         file.readItems(bytes, count, 1) != 1)) {
      return Found::kUnread;
    }
    for (std::uint32_t i = 0; i < block && probed < slotCount_; ++i, ++probed) {
      const ThfExactSlot slot = decodeThfExactSlot(bytes + i * kThfExactSlotSize);
      if (slot.tag == tag) {
        a = slot.a;
        b = slot.b;
        return Found::kSlot;
      }
      // The builder puts a slot into the first empty place from its home, so an empty slot proves
      // that the tag is absent.
      if (slot.tag == 0) return Found::kNoRow;
    }
    at = at + block == slotCount_ ? 0 : at + block;
  }
  return Found::kNoRow;
}

}  // namespace tie_engine
