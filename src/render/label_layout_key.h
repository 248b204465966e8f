// crust::LabelLayoutKey: everything a frame hands the label layer on which
// the placement of its labels depends, written down as one flat sequence of
// words: each labelled class (category, model class, zoom, the label
// drawers selected for it) followed by its entities (ids, geometry kind,
// points), then the frame's label rectangle, the placer's parameters, the
// language and the font pool's and the texts' versions. Placement is a
// function of these alone, so two frames with equal keys get the same
// labels, and a frame redrawn at the same view over the same data can keep
// the labels placed for the last one.
#ifndef AMBREL_RENDER_LABEL_LAYOUT_KEY_H_
#define AMBREL_RENDER_LABEL_LAYOUT_KEY_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/geometry/box.h"

namespace magma {
struct MpvData;
}

namespace crust {

class LabelLayoutKey {
 public:
  // The label drawers of a class: street names, house numbers, road
  // numbers, horizontal texts; null where the class has none.
  using Drawers = std::array<const void*, 4>;

  // Empties the key (its storage is kept for the next frame).
  void clear() { words_.clear(); }
  // A labelled class; its entities follow.
  void addClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom, const Drawers& drawers,
                std::int32_t iconHeight);
  void addEntity(const magma::MpvData& entity);
  // The frame's part, as the layout will use it; comes last.
  void addFrame(const geometry::Box& labelRect, std::span<const std::int32_t> placerParams,
                std::u16string_view language, std::uint32_t fontsVersion, std::uint64_t textsVersion);

  bool operator==(const LabelLayoutKey& other) const { return words_ == other.words_; }

 private:
  void add(std::uint64_t value);

  std::vector<std::int32_t> words_;
};

}  // namespace crust

#endif  // AMBREL_RENDER_LABEL_LAYOUT_KEY_H_
