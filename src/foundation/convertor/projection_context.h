// The working state that the steps of one projector's chain share.
#ifndef AMBREL_FOUNDATION_CONVERTOR_PROJECTION_CONTEXT_H_
#define AMBREL_FOUNDATION_CONVERTOR_PROJECTION_CONTEXT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/geometry/box.h"

namespace convertor_private {
class Step;
}

namespace convertor {

// Kinds of values at each stage of a chain.
enum StepKind : std::int32_t {
  kGeographic = 1,  // x = longitude, y = latitude, radians
  kPlanar = 2,      // x, y in the step's planar unit
  kText = 4,        // the two texts
};

class ProjectionContext {
 public:
  // Characters of each text field, the terminator included.
  static constexpr std::size_t kTextSize = 64;

  ProjectionContext();
  ~ProjectionContext();
  ProjectionContext(const ProjectionContext&) = delete;
  ProjectionContext& operator=(const ProjectionContext&) = delete;

  geometry::Rect boundary;
  std::unique_ptr<convertor_private::Step> firstStep;
  convertor_private::Step* lastStep = nullptr;
  std::int32_t firstInputKind = 0;
  std::int32_t lastOutputKind = 0;
  // Read by the Format step: unless (flags & 0x30) == 0x10 it writes the
  // degree, minute and second signs.
  std::int32_t styleFlags = 0x20;
  double x = 0;
  double y = 0;

  // The working texts of the text steps, each at most 63 characters.
  std::u16string_view textX() const { return text(textX_); }
  std::u16string_view textY() const { return text(textY_); }
  // Stores a text, cut at 63 characters.
  void setTextX(std::u16string_view text) { store(textX_, text); }
  void setTextY(std::u16string_view text) { store(textY_, text); }
  // The raw fields, for writers that format in place.
  std::array<char16_t, kTextSize>& textXField() { return textX_; }
  std::array<char16_t, kTextSize>& textYField() { return textY_; }

 private:
  using Field = std::array<char16_t, kTextSize>;
  static std::u16string_view text(const Field& field);
  static void store(Field& field, std::u16string_view text);

  Field textX_{};
  Field textY_{};
};

}  // namespace convertor

#endif  // AMBREL_FOUNDATION_CONVERTOR_PROJECTION_CONTEXT_H_
