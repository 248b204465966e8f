// crust::LabelTexts: where the label layer gets the texts of map entities:
// 16-bit text ids per entity and kind, and the texts of the ids. The map
// view's style resolver reads them from the search database; tools and
// benchmarks hand the layer texts of their own.
#ifndef AMBREL_RENDER_LABEL_TEXTS_H_
#define AMBREL_RENDER_LABEL_TEXTS_H_

#include <array>
#include <cstdint>
#include <string>

namespace magma {
struct MpvIdsEx;
}

namespace crust {

class LabelTexts {
 public:
  // The id of no text.
  static constexpr std::uint16_t kNone = 0xFFFF;
  // Kinds of text ids, as the purposes of text drawers.
  static constexpr std::int32_t kStreetName = 2;
  static constexpr std::int32_t kHouseNumbers = 3;
  static constexpr std::int32_t kRoadNumber = 4;
  static constexpr std::int32_t kPointLabel = 5;
  // The house-number texts kept per entity.
  static constexpr std::size_t kHouseNumberTexts = 4;

  virtual ~LabelTexts() = default;

  // The entity's text id of the kind; kNone when it has no such text.
  virtual std::uint16_t textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) = 0;
  // The text of an id of kind kStreetName, kRoadNumber or kPointLabel.
  virtual const std::u16string& text(std::uint16_t id, std::int32_t kind) const = 0;
  // The four house-number texts of an id of kind kHouseNumbers.
  virtual void houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const = 0;
  // Lets the source drop its caches; ids handed out before become
  // meaningless. Called at the start of every label class.
  virtual void trim() = 0;
  // A number that changes whenever the texts of an entity may have changed
  // (not when only ids do): the label layer keeps the labels of a frame
  // redrawn over the same entities while it holds.
  virtual std::uint64_t version() const = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_LABEL_TEXTS_H_
