// Drawer: the style of one model class of one map category for one geometry
// kind and one purpose, as a ladder of up to five zoom steps. Each step holds
// thirteen slots addressed by style id: zooms, sizes, text flags (ids 100 to
// 108), fill, frame and style colours (200 to 202) and one resource index
// (300 to 302: image, stamp pattern or font face). The farm selects the step
// of the view's zoom before every frame; the painters read that step.
#ifndef AMBREL_RENDER_DRAWER_H_
#define AMBREL_RENDER_DRAWER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/colour.h"

namespace beacon {
class ROperator;
}

namespace ptolemaios {

class FontPool;

namespace drawer_kind {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kText = 1;
constexpr std::int32_t kIcon = 2;
constexpr std::int32_t kLine = 3;
constexpr std::int32_t kArea = 4;
}  // namespace drawer_kind

namespace drawer_purpose {
constexpr std::int32_t kMain = 1;
constexpr std::int32_t kStreetName = 2;
constexpr std::int32_t kHouseNumber = 3;
constexpr std::int32_t kRoadNumber = 4;
constexpr std::int32_t kHorizontalText = 5;
}  // namespace drawer_purpose

namespace drawer_status {
constexpr std::int32_t kHidden = 0;
constexpr std::int32_t kLoaded = 1;
constexpr std::int32_t kVisible = 2;
constexpr std::int32_t kBlinking = 3;
}  // namespace drawer_status

// Slot i holds style id 100 + i for i < 9, colour 200 + (i - 9) for
// 9 <= i < 12, and the resource in slot 12.
struct DrawerStep {
  static constexpr std::int32_t kSlotCount = 13;
  static constexpr std::int32_t kResourceSlot = 12;
  // Every slot -1, the colours transparent grey 0x80808080.
  static DrawerStep empty();
  bool isEmpty() const { return slots[0] == -1; }
  std::array<std::int32_t, kSlotCount> slots;
};

class Drawer {
 public:
  static constexpr std::int32_t kStepCount = 5;
  static constexpr std::int32_t kZoomUnbounded = 2147483647;

  // A default drawer of the kind: visible, one step over every zoom, the
  // kind's default values; `modelClass` keeps its low 8 bits.
  Drawer(FontPool& pool, std::int32_t kind, std::int32_t purpose, std::int32_t modelClass);
  // A drawer read from a "drawer" element of the map style document. The
  // model class is the enclosing model's "index", taken whole so that the
  // caller can refuse classes of 256 and more.
  Drawer(FontPool& pool, const beacon::ROperator& element);
  Drawer(const Drawer& other);
  Drawer& operator=(const Drawer&) = delete;
  virtual ~Drawer();

  // Takes everything but the pool from `other`, the current step included.
  void copy(const Drawer& other);

  // Makes the step covering `zoom` (min <= zoom < max) current and computes
  // its effective size (and, for text, its font); false and no current step
  // when none does. The ladder ends at the first empty step.
  virtual bool selectStep(std::int32_t zoom);
  // -1 for zoom <= 0, else floor(base * ((100 - s) / 100) ^ log2(zoom / 1000) + 0.5).
  static std::int32_t shrinkSize(std::int32_t zoom, std::int32_t base, std::int32_t shrinking);

  // The current step's values by id; `fallback` for ids the reader does not
  // own or when no step is current.
  std::int32_t styleValue(std::int32_t id, std::int32_t fallback) const;
  nolt::Colour colour(std::int32_t id, nolt::Colour fallback) const;
  std::int32_t resourceId(std::int32_t id) const;

  // Setters of the current step; false for an id they do not own or when no
  // step is current. Zooms (100, 101) recompute the range; 102 is held to
  // 0..99; for text, 105 selects the font again at that size.
  bool setStyleValue(std::int32_t id, std::int32_t value);
  // 200/201 take the fade flag when blinking (a blinking icon is re-tinted);
  // 202 is stored as it is.
  bool setColour(std::int32_t id, nolt::Colour colour);
  // 400 image file, 401 stamp pattern, 402 font family, 403 font style;
  // true when the resource slot is not -1 afterwards.
  bool setResource(std::int32_t id, std::u16string_view text);
  // Re-flags only the current step's fill and frame colours.
  void setStatus(std::int32_t status);
  // minZoom and maxZoom over the steps up to the first empty one.
  void recomputeZoomRange();

  // The properties of the interface by name.
  enum class Property : std::uint8_t {
    kUnknown,
    kZoomMin,
    kZoomMax,
    kSizeShrinking,
    kLineWidth,
    kFontSize,
    kLineWidthMin,
    kFontSizeMin,
    kJoinType,
    kEndType,
    kDifferenceX,
    kDifferenceY,
    kHorizontalAlign,
    kVerticalAlign,
    kSurround,
    kUnderline,
    kStrikeout,
    kFontRatio,
    kFontOutline,
    kFillColor,
    kFrameColor,
    kStyleColor,
    kTextColor,
    kFilename,
    kStylePattern,
    kFontFace,
    kFontStyle,
    kDrawerStatus,
    kDrawerMeaning,
    kDrawerPurpose,
  };
  // The property a name names after its ASCII letters are lowered;
  // kUnknown for any other name. A caller setting one property on many
  // drawers looks its name up once.
  static Property propertyOf(std::u16string_view name);

  // The property interface by name (lowered first) or by property; both
  // select the step at minZoom first. Unknown names read empty and write
  // false.
  std::u16string propertyText(std::u16string_view name);
  bool setProperty(std::u16string_view name, std::u16string_view value);
  std::u16string propertyText(Property property);
  bool setProperty(Property property, std::u16string_view value);

  FontPool& pool() const { return *pool_; }
  std::int32_t kind() const { return kind_; }
  std::int32_t purpose() const { return purpose_; }
  std::int32_t status() const { return status_; }
  std::int32_t modelClass() const { return modelClass_; }
  std::int32_t minZoom() const { return minZoom_; }
  std::int32_t maxZoom() const { return maxZoom_; }
  bool hasStep() const { return current_ >= 0; }
  // The index of the current step, -1 for none.
  std::int32_t currentStep() const { return current_; }
  // The number of used steps (up to the first empty one).
  std::int32_t stepCount() const;
  const DrawerStep& step(std::int32_t index) const { return steps_.at(index); }
  // The widest line width a step of the document gave above
  // kMaxLineWidth, which the step holds instead; 0 when none did.
  std::int32_t cappedLineWidth() const { return cappedLineWidth_; }

  // Wider lines cost a frame more than it has: the document's widths stop
  // here, and so does every step's effective width.
  static constexpr std::int32_t kMaxLineWidth = 256;

 private:
  void setDefaults(std::int32_t kind);
  void readStep(const beacon::ROperator& element);
  std::int32_t& slot(std::int32_t index) { return steps_[current_].slots[index]; }
  // The fill or frame colour with the fade flag as the status asks.
  nolt::Colour flagged(nolt::Colour colour) const;
  void selectFace(std::u16string family, std::u16string style, std::int32_t size);

  FontPool* pool_;
  std::int32_t kind_ = drawer_kind::kNone;
  std::int32_t purpose_ = drawer_purpose::kMain;
  std::int32_t status_ = drawer_status::kVisible;
  std::int32_t modelClass_ = 0;
  std::int32_t minZoom_ = kZoomUnbounded;
  std::int32_t maxZoom_ = 0;
  std::int32_t current_ = -1;
  std::int32_t cappedLineWidth_ = 0;
  std::array<DrawerStep, kStepCount> steps_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_DRAWER_H_
