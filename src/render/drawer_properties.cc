// The drawer's property interface: values of the step the drawer starts in,
// read and written by name as texts.
#include <algorithm>
#include <string>

#include "foundation/number_text.h"
#include "foundation/tuple.h"
#include "render/drawer.h"
#include "render/drawer_words.h"
#include "render/font_pool.h"

namespace ptolemaios {

namespace {

std::u16string decimal(std::int32_t value) { return nolt::formatInt(value); }

bool hasSeparator(std::u16string_view name) { return name.find_first_of(u"/\\") != std::u16string_view::npos; }

struct FlagWords {
  const char16_t* name;
  const nolt::Tuple* table;
  std::uint32_t mask;
};

const FlagWords kFlagWords[] = {
    {u"horizontal_align", drawer_words::kHorizontalAlign, drawer_words::kHorizontalMask},
    {u"vertical_align", drawer_words::kVerticalAlign, drawer_words::kVerticalMask},
    {u"surround", drawer_words::kSurround, drawer_words::kSurroundMask},
};

const FlagWords* flagWords(std::u16string_view name) {
  for (const FlagWords& words : kFlagWords) {
    if (name == words.name) return &words;
  }
  return nullptr;
}

std::uint32_t bitOf(std::u16string_view name) {
  if (name == u"underline") return drawer_words::kUnderlineBit;
  if (name == u"strikeout") return drawer_words::kStrikeoutBit;
  return 0;
}

// The shift of the 8-bit field, or -1.
int byteShiftOf(std::u16string_view name) {
  if (name == u"font_ratio") return 0;
  if (name == u"font_outline") return 8;
  return -1;
}

}  // namespace

std::u16string Drawer::propertyText(std::u16string_view rawName) {
  std::u16string name = drawer_words::lowerName(rawName);
  selectStep(minZoom_);
  if (!hasStep()) return std::u16string();
  auto flags = static_cast<std::uint32_t>(styleValue(108, 0));
  if (name == u"zoom_min") return nolt::formatMinMax(styleValue(100, 0));
  if (name == u"zoom_max") return nolt::formatMinMax(styleValue(101, kZoomUnbounded));
  if (name == u"size_shrinking") return decimal(styleValue(102, 50));
  if (name == u"line_width") return decimal(styleValue(103, 1));
  if (name == u"font_size") return decimal(styleValue(103, 12));
  if (name == u"line_width_min") return decimal(styleValue(104, 1));
  if (name == u"font_size_min") return decimal(styleValue(104, 10));
  if (name == u"join_type") return nolt::Tuple::PrintValue(drawer_words::kJoin, styleValue(106, 0));
  if (name == u"end_type") return nolt::Tuple::PrintValue(drawer_words::kEnd, styleValue(107, 0));
  if (name == u"difference_x") return decimal(styleValue(106, 0));
  if (name == u"difference_y") return decimal(styleValue(107, 0));
  if (const FlagWords* words = flagWords(name)) {
    return nolt::Tuple::PrintValue(words->table, static_cast<std::int32_t>(flags & words->mask));
  }
  if (std::uint32_t bit = bitOf(name)) return nolt::yesNoText((flags & bit) != 0);
  if (int shift = byteShiftOf(name); shift >= 0) return decimal(static_cast<std::int32_t>(flags >> shift & 0xFF));
  if (name == u"fill_color") return colour(200, nolt::Colour()).toHexText();
  if (name == u"frame_color") return colour(201, nolt::Colour()).toHexText();
  if (name == u"style_color" || name == u"text_color") return colour(202, nolt::Colour()).toHexText();
  if (name == u"filename") return pool_->images.nameOf(resourceId(300));
  if (name == u"style_pattern") {
    std::int32_t index = resourceId(301);
    return index >= 0 && index < pool_->stampCount() ? pool_->stampAt(index).name() : std::u16string();
  }
  if (name == u"font_face" || name == u"font_style") {
    std::int32_t face = resourceId(302);
    if (face < 0) return std::u16string();
    return name == u"font_face" ? pool_->fonts.faceFamily(face) : pool_->fonts.faceStyle(face);
  }
  if (name == u"drawer_status") return nolt::Tuple::PrintValue(drawer_words::kStatus, status_);
  if (name == u"drawer_meaning") return nolt::Tuple::PrintValue(drawer_words::kKind, kind_);
  if (name == u"drawer_purpose") return nolt::Tuple::PrintValue(drawer_words::kPurpose, purpose_);
  return std::u16string();
}

bool Drawer::setProperty(std::u16string_view rawName, std::u16string_view value) {
  std::u16string name = drawer_words::lowerName(rawName);
  selectStep(minZoom_);
  if (!hasStep()) return false;
  auto flags = static_cast<std::uint32_t>(styleValue(108, 0));
  // The value as a number, parsed only by the properties that are numbers:
  // colours, words and names are most of what is set.
  auto number = [value] { return nolt::parseWideInt(value); };
  if (name == u"zoom_min") return setStyleValue(100, nolt::parseMinMax(value));
  if (name == u"zoom_max") return setStyleValue(101, nolt::parseMinMax(value));
  if (name == u"size_shrinking") return setStyleValue(102, number());
  if (name == u"line_width" || name == u"font_size") return setStyleValue(103, number());
  if (name == u"line_width_min" || name == u"font_size_min") return setStyleValue(104, number());
  if (name == u"join_type") return setStyleValue(106, nolt::Tuple::fieldIndex(drawer_words::kJoin, value));
  if (name == u"end_type") return setStyleValue(107, nolt::Tuple::fieldIndex(drawer_words::kEnd, value));
  if (name == u"difference_x") return setStyleValue(106, number());
  if (name == u"difference_y") return setStyleValue(107, number());
  if (const FlagWords* words = flagWords(name)) {
    auto bits = static_cast<std::uint32_t>(nolt::Tuple::fieldIndex(words->table, value));
    return setStyleValue(108, static_cast<std::int32_t>((flags & ~words->mask) | (bits & words->mask)));
  }
  if (std::uint32_t bit = bitOf(name)) {
    flags = nolt::parseYesNo(value) ? flags | bit : flags & ~bit;
    return setStyleValue(108, static_cast<std::int32_t>(flags));
  }
  if (int shift = byteShiftOf(name); shift >= 0) {
    // Text that is no unsigned number reads 0; larger numbers are held to 255.
    std::uint32_t byte = std::min<std::uint32_t>(value.empty() || value[0] == u'-' ? 0 : nolt::parseWideUInt(value), 255);
    flags = (flags & ~(0xFFu << shift)) | byte << shift;
    return setStyleValue(108, static_cast<std::int32_t>(flags));
  }
  if (name == u"fill_color") return setColour(200, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(255, 255, 255)));
  if (name == u"frame_color") return setColour(201, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(0, 0, 0)));
  if (name == u"style_color") return setColour(202, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(128, 128, 128)));
  if (name == u"text_color") return setColour(202, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(0, 0, 0)));
  if (name == u"filename") {
    if (!value.empty() && !hasSeparator(value)) {
      std::u16string folder = pool_->images.folder();
      if (!folder.empty() && !hasSeparator(folder.substr(folder.size() - 1))) folder += u'/';
      return setResource(400, folder + u"sign/" + std::u16string(value));
    }
    return setResource(400, value);
  }
  if (name == u"style_pattern") return setResource(401, value);
  if (name == u"font_face") return setResource(402, value);
  if (name == u"font_style") return setResource(403, value);
  if (name == u"drawer_status") {
    setStatus(nolt::Tuple::fieldIndex(drawer_words::kStatus, value));
    return true;
  }
  return false;
}

}  // namespace ptolemaios
