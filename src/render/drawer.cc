/*
 * Holds the drawing style of one model class as a row of zoom steps, each an array of integer
 * slots, filled from defaults or from a settings element. Setters and getters work on the step at
 * current_ and refuse or fall back while it is negative. A drawer read from an element starts that
 * way, so selectStep must find a step before its values can be read. Fonts, images and patterns
 * are kept as indexes obtained from the shared pool, and status decides whether fill and frame
 * colours carry the fade flag.
 */
#include "render/drawer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"
#include "render/drawer_words.h"
#include "render/font_pool.h"

namespace ptolemaios {

namespace {

// Slots 9 to 11 hold the colours with ids 200 to 202, hence the `id - 191` further down; style ids
// 100 to 108 map to slots 0 to 8.
constexpr std::int32_t kFill = 9;
constexpr std::int32_t kFrame = 10;
constexpr std::int32_t kStyle = 11;
// One slot serves fonts, images and patterns alike; the drawer's kind tells which pool table the
// index belongs to.
constexpr std::int32_t kRes = DrawerStep::kResourceSlot;

const nolt::Colour kWhite = nolt::Colour::fromRgb(255, 255, 255);
const nolt::Colour kBlack = nolt::Colour::fromRgb(0, 0, 0);
const nolt::Colour kGrey = nolt::Colour::fromRgb(128, 128, 128);
const nolt::Colour kIconTint = nolt::Colour::fromRgb(208, 80, 32);

const double kLn2 = std::log(2.0);
const double kLn1000 = std::log(1000.0);

std::int32_t word(const nolt::Tuple* table, const beacon::ROperator& element, std::u16string_view key) {
  return nolt::Tuple::fieldIndex(table, element.getString(key, std::nothrow));
}

std::int32_t number(const beacon::ROperator& element, std::u16string_view key, std::int32_t fallback) {
  return element.getInt(key, fallback, std::nothrow);
}

nolt::Colour colourAt(const beacon::ROperator& element, std::u16string_view key, nolt::Colour fallback) {
  return nolt::Colour::parseHex(element.getString(key, std::nothrow), fallback);
}

// Keeps a value within eight bits, so that it cannot spill into its neighbour when packed into a
// flag word.
std::int32_t byte(std::int32_t value) { return std::clamp(value, 0, 255); }

const char16_t* stepElementName(std::int32_t kind) {
  switch (kind) {
    case drawer_kind::kText: return u"text_drawer";
    case drawer_kind::kIcon: return u"icon_drawer";
    case drawer_kind::kLine: return u"line_drawer";
    case drawer_kind::kArea: return u"area_drawer";
    default: return nullptr;
  }
}

}  // namespace

// Colour slots get a raw colour word of their own, since -1 there would read as the colour
// 0xFFFFFFFF.
DrawerStep DrawerStep::empty() {
  DrawerStep step;
  step.slots.fill(-1);
  for (std::int32_t i = kFill; i <= kStyle; ++i) step.slots[i] = static_cast<std::int32_t>(0x80808080u);
  return step;
}

// Makes one step that covers every zoom from 0 up to the unbounded limit. current_ must be 0
// before setDefaults runs, because the setters do nothing without a current step. Only the low
// byte of the class is kept: 0x105 becomes 5.
Drawer::Drawer(FontPool& pool, std::int32_t kind, std::int32_t purpose, std::int32_t modelClass)
    : pool_(&pool), kind_(kind), purpose_(purpose), modelClass_(modelClass & 0xFF) {
  steps_.fill(DrawerStep::empty());
  current_ = 0;
  slot(0) = 0;
  slot(1) = kZoomUnbounded;
  minZoom_ = 0;
  maxZoom_ = kZoomUnbounded;
  setDefaults(kind);
}

void Drawer::setDefaults(std::int32_t kind) {
  switch (kind) {
    case drawer_kind::kText:
      setColour(200, kWhite);
      setColour(201, kBlack);
      setColour(202, kBlack);
      slot(2) = 50;
      slot(6) = 0;
      slot(7) = 0;
      slot(4) = 10;
      slot(3) = 12;
      slot(8) = 0x09000000;
      // An empty family gives the pool's default face; its style then names
      // the default family's face.
      setStyleValue(105, 12);
      // Changes only the family and keeps the style of the face chosen just above. The face is
      // selected at the size in slot 3, which must therefore be set by now.
      setResource(402, u"Tahoma");
      break;
    case drawer_kind::kIcon:
      setColour(200, kIconTint);
      break;
    case drawer_kind::kLine:
      setColour(200, kWhite);
      setColour(201, kBlack);
      setColour(202, kGrey);
      slot(3) = 1;
      slot(5) = 1;
      slot(4) = 1;
      slot(2) = 50;
      slot(6) = 0;
      slot(7) = 0;
      setResource(401, u"solid");
      break;
    case drawer_kind::kArea:
      setColour(200, kWhite);
      setColour(201, kBlack);
      setColour(202, kGrey);
      setResource(401, u"solid");
      break;
    default:
      break;
  }
}

Drawer::Drawer(FontPool& pool, const beacon::ROperator& element) : pool_(&pool) {
  steps_.fill(DrawerStep::empty());
  // Kind and status are read ahead of the steps because readStep branches on the kind, and the
  // colour and image setters depend on the status.
  kind_ = word(drawer_words::kKind, element, u"drawer_type");
  purpose_ = word(drawer_words::kPurpose, element, u"purpose");
  status_ = word(drawer_words::kStatus, element, u"status");
  modelClass_ = number(element, u"../index", 0);
  const char16_t* name = stepElementName(kind_);
  if (name == nullptr) return;
  // The steps are walked with a copy, as the caller's element is const and must stay where it is.
  beacon::ROperator stepElement(element);
  if (!stepElement.setPath(name, std::nothrow)) return;
  // current_ itself is the loop counter, so that readStep and the setters write into the step
  // being read. Elements beyond kStepCount are ignored.
  for (current_ = 0; current_ < kStepCount && stepElement.isValid(); ++current_) {
    readStep(stepElement);
    stepElement.next();
  }
  // No step is selected until selectStep is called with a zoom.
  current_ = -1;
}

void Drawer::readStep(const beacon::ROperator& e) {
  std::u16string low = e.getString(u"zoom_min", std::nothrow);
  std::u16string high = e.getString(u"zoom_max", std::nothrow);
  // A missing lower bound means 0 and a missing upper bound means unbounded; the drawer's overall
  // range then widens to take in this step.
  slot(0) = low.empty() ? 0 : nolt::parseMinMax(low);
  slot(1) = high.empty() ? kZoomUnbounded : nolt::parseMinMax(high);
  minZoom_ = std::min(minZoom_, slot(0));
  maxZoom_ = std::max(maxZoom_, slot(1));
  switch (kind_) {
    case drawer_kind::kText: {
      // Goes through the setter for its clamp to 0..99, which a direct slot write would miss.
      setStyleValue(102, number(e, u"size_shrinking", 50));
      slot(6) = number(e, u"difference_x", 0);
      slot(7) = number(e, u"difference_y", 0);
      slot(4) = number(e, u"font_size_min", 10);
      setColour(200, colourAt(e, u"fill_color", kWhite));
      setColour(201, colourAt(e, u"frame_color", kBlack));
      setColour(202, colourAt(e, u"text_color", kBlack));
      // The ratio takes bits 0 to 7 and the outline bits 8 to 15: ratio 20 with outline 2 gives
      // 0x0214. The looked-up words are ORed into the same value.
      std::uint32_t flags = byte(number(e, u"font_ratio", 0)) | byte(number(e, u"font_outline", 0)) << 8;
      flags |= word(drawer_words::kHorizontalAlign, e, u"horizontal_align");
      flags |= word(drawer_words::kVerticalAlign, e, u"vertical_align");
      flags |= word(drawer_words::kSurround, e, u"surround");
      if (word(drawer_words::kYesNo, e, u"underline") != 0) flags |= drawer_words::kUnderlineBit;
      if (word(drawer_words::kYesNo, e, u"strikeout") != 0) flags |= drawer_words::kStrikeoutBit;
      slot(8) = static_cast<std::int32_t>(flags);
      slot(3) = number(e, u"font_size", 12);
      selectFace(e.getString(u"font_face", std::nothrow), e.getString(u"font_style", std::nothrow), slot(3));
      break;
    }
    case drawer_kind::kIcon:
      // The tint is stored before the image is requested, since a blinking drawer's setResource
      // reads it from the fill slot.
      setColour(200, kIconTint);
      setResource(400, e.getString(u"filename", std::nothrow));
      break;
    case drawer_kind::kLine:
      setColour(200, colourAt(e, u"fill_color", kWhite));
      setColour(201, colourAt(e, u"frame_color", kBlack));
      setColour(202, colourAt(e, u"style_color", kGrey));
      slot(3) = number(e, u"line_width", 1);
      // The largest width asked for is remembered before the step's own width is cut to the limit.
      if (slot(3) > kMaxLineWidth) {
        cappedLineWidth_ = std::max(cappedLineWidth_, slot(3));
        slot(3) = kMaxLineWidth;
      }
      // Slot 5 is the width to draw with; it starts as the base width and selectStep replaces it
      // for each zoom.
      slot(5) = slot(3);
      slot(4) = number(e, u"line_width_min", 1);
      setStyleValue(102, number(e, u"size_shrinking", 50));
      slot(6) = word(drawer_words::kJoin, e, u"join_type");
      slot(7) = word(drawer_words::kEnd, e, u"end_type");
      setResource(401, e.getString(u"style_pattern", std::nothrow));
      break;
    case drawer_kind::kArea:
      setColour(200, colourAt(e, u"fill_color", kWhite));
      setColour(201, colourAt(e, u"frame_color", kBlack));
      setColour(202, colourAt(e, u"style_color", kGrey));
      setResource(401, e.getString(u"style_pattern", std::nothrow));
      break;
    default:
      break;
  }
}

Drawer::Drawer(const Drawer& other) : pool_(other.pool_) { copy(other); }

Drawer::~Drawer() = default;

// pool_ is left as it is. The copied steps hold pool indexes, so both drawers must use the same
// pool for them to mean the same resources.
void Drawer::copy(const Drawer& other) {
  kind_ = other.kind_;
  purpose_ = other.purpose_;
  status_ = other.status_;
  modelClass_ = other.modelClass_;
  minZoom_ = other.minZoom_;
  maxZoom_ = other.maxZoom_;
  steps_ = other.steps_;
  current_ = other.current_;
}

// Steps fill from the front, so the first empty one ends the count.
std::int32_t Drawer::stepCount() const {
  std::int32_t count = 0;
  while (count < kStepCount && !steps_[count].isEmpty()) ++count;
  return count;
}

// Ranges include their lower bound and exclude the upper: with steps 0 to 1000 and 1000 to 5000,
// zoom 1000 selects the second. The first match wins where ranges overlap. On failure current_
// stays -1 and the getters return their fallbacks.
bool Drawer::selectStep(std::int32_t zoom) {
  current_ = -1;
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < kStepCount; ++i) {
    const DrawerStep& step = steps_[i];
    if (step.isEmpty()) break;
    if (step.slots[0] <= zoom && zoom < step.slots[1]) {
      found = i;
      break;
    }
  }
  if (found < 0) return false;
  current_ = found;
  if (kind_ == drawer_kind::kText) {
    // With size 12, shrinking 50 and minimum 10, zoom 2000 computes 6 and is raised to 10, while
    // zoom 500 gives 24. The base in slot 3 is not changed, so repeated selections do not
    // compound.
    std::int32_t size = std::max(slot(4), shrinkSize(zoom, slot(3), slot(2)));
    slot(kRes) = pool_->fonts.selectSizeOf(slot(kRes), size);
    slot(5) = size;
  } else if (kind_ == drawer_kind::kLine) {
    // Whatever set the widths (a document, a property, a minimum above the
    // width) and however far the view zooms in, a line is drawn no wider.
    slot(5) = std::min(kMaxLineWidth, std::max(slot(4), shrinkSize(zoom, slot(3), slot(2))));
  }
  return true;
}

// Scales base by (1 - shrinking / 100) to the power log2(zoom / 1000), so the base holds at zoom
// 1000 and each doubling shrinks it by the given percentage. A zoom of 0 or less has no logarithm
// and yields -1, which the callers' minimum can override.
std::int32_t Drawer::shrinkSize(std::int32_t zoom, std::int32_t base, std::int32_t shrinking) {
  if (zoom <= 0) return -1;
  // At 100 the power's base would be 0, and zooms below 1000 would raise it to a negative
  // exponent, giving infinity.
  shrinking = std::clamp(shrinking, 0, 99);
  double factor = std::pow((100 - shrinking) * 0.01, (std::log(static_cast<double>(zoom)) - kLn1000) / kLn2);
  double size = std::floor(base * factor + 0.5);
  // Far zoomed in, sizes grow without bound; keep them inside the word.
  return static_cast<std::int32_t>(std::clamp(size, -2147483648.0, 2147483647.0));
}

std::int32_t Drawer::styleValue(std::int32_t id, std::int32_t fallback) const {
  if (current_ < 0 || id < 100 || id > 108) return fallback;
  return steps_[current_].slots[id - 100];
}

nolt::Colour Drawer::colour(std::int32_t id, nolt::Colour fallback) const {
  if (current_ < 0 || id < 200 || id > 202) return fallback;
  return nolt::Colour::fromRaw(static_cast<std::uint32_t>(steps_[current_].slots[id - 191]));
}

// Ids 300 to 302 all read the same slot.
std::int32_t Drawer::resourceId(std::int32_t id) const {
  if (current_ < 0 || id < 300 || id > 302) return -1;
  return steps_[current_].slots[kRes];
}

bool Drawer::setStyleValue(std::int32_t id, std::int32_t value) {
  if (current_ < 0 || id < 100 || id > 108) return false;
  if (id == 102) value = std::clamp(value, 0, 99);
  // A text drawer's face index belongs to one size, so a new size needs a new index.
  if (id == 105 && kind_ == drawer_kind::kText) slot(kRes) = pool_->fonts.selectSizeOf(slot(kRes), value);
  slot(id - 100) = value;
  // Ids 100 and 101 are the step's zoom bounds, on which the drawer's overall range depends.
  if (id == 100 || id == 101) recomputeZoomRange();
  return true;
}

// Sets the flag for a blinking drawer and clears it for any other status, whatever the incoming
// colour carried.
nolt::Colour Drawer::flagged(nolt::Colour colour) const {
  colour.setFadeFlag(status_ == drawer_status::kBlinking);
  return colour;
}

bool Drawer::setColour(std::int32_t id, nolt::Colour colour) {
  if (current_ < 0) return false;
  // The style colour is stored as given, without passing through flagged.
  if (id == 202) {
    slot(kStyle) = static_cast<std::int32_t>(colour.value());
    return true;
  }
  if (id != 200 && id != 201) return false;
  nolt::Colour stored = flagged(colour);
  // A blinking icon's image is looked up by name and tint together, so a new tint means finding
  // the index again under the same name.
  if (id == 200 && kind_ == drawer_kind::kIcon && status_ == drawer_status::kBlinking && slot(kRes) >= 0) {
    std::u16string name = pool_->images.nameOf(slot(kRes));
    slot(kRes) = pool_->images.imageIndex(name, stored);
  }
  slot(id - 191) = static_cast<std::int32_t>(stored.value());
  return true;
}

void Drawer::selectFace(std::u16string family, std::u16string style, std::int32_t size) {
  slot(kRes) = pool_->fonts.selectFont(family.c_str(), style.c_str(), size);
}

// Returns false without a current step, for an unknown id, or when the slot ends up as -1, as it
// does for an empty image name.
bool Drawer::setResource(std::int32_t id, std::u16string_view text) {
  if (current_ < 0) return false;
  switch (id) {
    case 400: {
      if (text.empty()) {
        slot(kRes) = -1;
        break;
      }
      nolt::Colour tint = status_ == drawer_status::kBlinking
                              ? nolt::Colour::fromRaw(static_cast<std::uint32_t>(slot(kFill)))
                              : nolt::Colour::transparent();
      slot(kRes) = pool_->images.imageIndex(text, tint);
      break;
    }
    case 401:
      slot(kRes) = pool_->stampIndex(text);
      break;
    case 402:
    case 403: {
      // Family and style are changed one at a time, the other being read back from the current
      // face. With no face yet they start as an empty family and "Regular".
      std::int32_t face = slot(kRes);
      std::u16string family = face >= 0 ? pool_->fonts.faceFamily(face) : std::u16string();
      std::u16string style = face >= 0 ? pool_->fonts.faceStyle(face) : std::u16string(u"Regular");
      if (id == 402) family = text;
      else style = text;
      selectFace(family, style, slot(3));
      break;
    }
    default:
      return false;
  }
  return slot(kRes) != -1;
}

// status_ must change first: storing the current step's fill and frame again then gives them the
// flag of the new status.
void Drawer::setStatus(std::int32_t status) {
  if (status == status_) return;
  status_ = status;
  if (current_ < 0) return;
  setColour(200, nolt::Colour::fromRaw(static_cast<std::uint32_t>(slot(kFill))));
  setColour(201, nolt::Colour::fromRaw(static_cast<std::uint32_t>(slot(kFrame))));
}

void Drawer::recomputeZoomRange() {
  // The range starts inverted so that the first step replaces both ends. Steps 0 to 1000 and 1000
  // to 5000 give 0 to 5000; with no steps the range stays inverted.
  minZoom_ = kZoomUnbounded;
  maxZoom_ = 0;
  for (std::int32_t i = 0; i < stepCount(); ++i) {
    minZoom_ = std::min(minZoom_, steps_[i].slots[0]);
    maxZoom_ = std::max(maxZoom_, steps_[i].slots[1]);
  }
}

}  // namespace ptolemaios
