/*
 * Flattens what a label layout depends on into one sequence of 32-bit words, appended in the order
 * of the calls. Parts of varying length carry their count in front, and the frame and each class
 * open with a negative mark, so that one part cannot be read as another.
 */
#include "render/label_layout_key.h"

#include <algorithm>
#include <cstring>

#include "mapdata/MpvData.h"

namespace crust {
namespace {

// An entity begins with its geometry kind, never negative; classes and the
// frame's part begin with these, so that the words of a key read one way
// only.
constexpr std::int32_t kClassMark = -1;
constexpr std::int32_t kFrameMark = -2;

}  // namespace

// Low half first: 0x100000002 becomes the words 2 and 1.
void LabelLayoutKey::add(std::uint64_t value) {
  words_.push_back(static_cast<std::int32_t>(value));
  words_.push_back(static_cast<std::int32_t>(value >> 32));
}

void LabelLayoutKey::addFrame(const geometry::Box& labelRect, std::span<const std::int32_t> placerParams,
                              std::u16string_view language, std::uint32_t fontsVersion,
                              std::uint64_t textsVersion) {
  words_.insert(words_.end(), {kFrameMark, labelRect.minX, labelRect.minY, labelRect.maxX, labelRect.maxY});
  words_.push_back(static_cast<std::int32_t>(placerParams.size()));
  words_.insert(words_.end(), placerParams.begin(), placerParams.end());
  words_.push_back(static_cast<std::int32_t>(language.size()));
  for (char16_t unit : language) words_.push_back(unit);
  words_.push_back(static_cast<std::int32_t>(fontsVersion));
  add(textsVersion);
}

void LabelLayoutKey::addClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom,
                              const Drawers& drawers, std::int32_t iconHeight) {
  words_.insert(words_.end(), {kClassMark, category, modelClass, zoom, iconHeight});
  // Drawers enter by address, so a change inside a drawer that stays in place does not show in the
  // key.
  for (const void* drawer : drawers) add(reinterpret_cast<std::uintptr_t>(drawer));
}

// The points are copied below as raw coordinate pairs, which needs a point to be two 32-bit values
// without padding.
static_assert(sizeof(TmPoint<int>) == 2 * sizeof(std::int32_t));

void LabelLayoutKey::addEntity(const magma::MpvData& entity) {
  // Two small fields share a word: category 5 and sheet 2 give 5 + 2 x 65536 = 131077.
  words_.insert(words_.end(), {entity.geometryKind, entity.category | std::int32_t{entity.sheet} << 16,
                               entity.plot | std::int32_t{entity.entity} << 16,
                               entity.modelClass | std::int32_t{entity.flags} << 8, entity.pointCount});
  const std::size_t at = words_.size();
  // A negative point count is kept in the key as it is but copies no points.
  const std::size_t count = 2 * static_cast<std::size_t>(std::max(entity.pointCount, 0));
  words_.resize(at + count);
  // With no points, words_[at] would lie past the end, hence the test.
  if (count != 0) std::memcpy(&words_[at], entity.points, count * sizeof(std::int32_t));
}

}  // namespace crust
