#include "storage/thf_exact_build.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "storage/little_endian.h"

namespace tie_engine {

std::vector<std::uint8_t> buildThfExactSection(const std::vector<std::string>& texts, const ThfHeader& header,
                                               std::uint32_t sectionOffset) {
  // Every row of a non-empty text under its text's tag, by tag and then row:
  // a run of one tag is the rows of its slot, ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tagged;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    if (!texts[row].empty()) tagged.emplace_back(thfExactTag(texts[row]), static_cast<std::uint32_t>(row));
  }
  if (tagged.empty()) return {};
  std::sort(tagged.begin(), tagged.end());
  std::uint64_t tags = 0;
  for (std::size_t i = 0; i < tagged.size(); ++i) {
    if (i == 0 || tagged[i].first != tagged[i - 1].first) ++tags;
  }

  // A load of at most three quarters keeps probes short and leaves a slot
  // empty, where every probe for a text without rows ends.
  const std::uint64_t slotCount = tags + tags / 3 + 1;
  const bool chains = header._chain_type == kThfChain;
  const std::uint64_t rowBytes = chains ? 4 * std::uint64_t{tagged.size()} : 0;
  const std::uint64_t size = rowBytes + kThfExactSlotSize * slotCount + kThfExactTrailerSize;
  if (sectionOffset + size > std::numeric_limits<std::uint32_t>::max()) return {};

  std::vector<ThfExactSlot> filled;
  filled.reserve(tags);
  std::vector<std::uint8_t> bytes(size);
  std::uint8_t* rowsOut = bytes.data();
  // A row list's A counts from the chains area, as the tree's chains do.
  const std::uint32_t firstList = sectionOffset - header._chains_area_offset;
  for (std::size_t first = 0; first < tagged.size();) {
    std::size_t end = first + 1;
    while (end < tagged.size() && tagged[end].first == tagged[first].first) ++end;
    ThfExactSlot slot;
    slot.tag = tagged[first].first;
    if (chains) {
      slot.a = firstList + static_cast<std::uint32_t>(rowsOut - bytes.data());
      slot.b = static_cast<std::uint32_t>(end - first);
      for (std::size_t i = end; i-- > first; rowsOut += 4) le::store32(rowsOut, tagged[i].second);
    } else {
      slot.a = tagged[first].second;
      slot.b = tagged[end - 1].second;
    }
    filled.push_back(slot);
    first = end;
  }
  // Placed by their first slot, each probe run ascends from its first slot:
  // no slot lies further from it than it must.
  auto home = [&](const ThfExactSlot& slot) { return thfExactHome(slot.tag, static_cast<std::uint32_t>(slotCount)); };
  std::sort(filled.begin(), filled.end(), [&](const ThfExactSlot& x, const ThfExactSlot& y) {
    return std::pair(home(x), x.tag) < std::pair(home(y), y.tag);
  });
  std::vector<ThfExactSlot> slots(slotCount);
  for (const ThfExactSlot& slot : filled) {
    std::uint64_t at = home(slot);
    while (slots[at].tag != 0) at = at + 1 == slotCount ? 0 : at + 1;
    slots[at] = slot;
  }
  std::uint8_t* slotsOut = bytes.data() + rowBytes;
  for (const ThfExactSlot& slot : slots) {
    encodeThfExactSlot(slot, slotsOut);
    slotsOut += kThfExactSlotSize;
  }
  ThfExactTrailer trailer;
  trailer.sectionOffset = sectionOffset;
  trailer.rowBytes = static_cast<std::uint32_t>(rowBytes);
  trailer.slotCount = static_cast<std::uint32_t>(slotCount);
  encodeThfExactTrailer(trailer, slotsOut);
  return bytes;
}

}  // namespace tie_engine
