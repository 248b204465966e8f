// The drawer's property interface: values of the step the drawer starts in,
// read and written by name as texts.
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

}  // namespace

Drawer::Property Drawer::propertyOf(std::u16string_view name) {
  struct Named {
    std::u16string_view name;
    Property property;
  };
  // Entries are lower case, the form names are compared in. Some pairs such as line_width and
  // font_size reach the same slot, yet stay apart because their fallback values differ.
  static constexpr Named kNames[] = {
      {u"zoom_min", Property::kZoomMin},
      {u"zoom_max", Property::kZoomMax},
      {u"size_shrinking", Property::kSizeShrinking},
      {u"line_width", Property::kLineWidth},
      {u"font_size", Property::kFontSize},
      {u"line_width_min", Property::kLineWidthMin},
      {u"font_size_min", Property::kFontSizeMin},
      {u"join_type", Property::kJoinType},
      {u"end_type", Property::kEndType},
      {u"difference_x", Property::kDifferenceX},
      {u"difference_y", Property::kDifferenceY},
      {u"horizontal_align", Property::kHorizontalAlign},
      {u"vertical_align", Property::kVerticalAlign},
      {u"surround", Property::kSurround},
      {u"underline", Property::kUnderline},
      {u"strikeout", Property::kStrikeout},
      {u"font_ratio", Property::kFontRatio},
      {u"font_outline", Property::kFontOutline},
      {u"fill_color", Property::kFillColor},
      {u"frame_color", Property::kFrameColor},
      {u"style_color", Property::kStyleColor},
      {u"text_color", Property::kTextColor},
      {u"filename", Property::kFilename},
      {u"style_pattern", Property::kStylePattern},
      {u"font_face", Property::kFontFace},
      {u"font_style", Property::kFontStyle},
      {u"drawer_status", Property::kDrawerStatus},
      {u"drawer_meaning", Property::kDrawerMeaning},
      {u"drawer_purpose", Property::kDrawerPurpose},
  };
  for (const Named& named : kNames) {
    if (drawer_words::isName(name, named.name)) return named.property;
  }
  return Property::kUnknown;
}

std::u16string Drawer::propertyText(std::u16string_view name) { return propertyText(propertyOf(name)); }

bool Drawer::setProperty(std::u16string_view name, std::u16string_view value) {
  return setProperty(propertyOf(name), value);
}

std::u16string Drawer::propertyText(Property property) {
  // This is why a read cannot be const: it leaves the drawer in its lowest step, whatever the
  // view's zoom was.
  selectStep(minZoom_);
  // Status, kind and purpose do not depend on a step, yet they too read empty when none is found.
  if (!hasStep()) return std::u16string();
  // Id 108 packs several text settings: font ratio in bits 0 to 7, outline in bits 8 to 15, and
  // alignment, surround, underline and strikeout in the bits their masks name.
  auto flags = static_cast<std::uint32_t>(styleValue(108, 0));
  const auto flagText = [flags](const nolt::Tuple* table, std::uint32_t mask) {
    // The masked bits are not shifted down, so the tables must list values as they stand in the
    // slot.
    return nolt::Tuple::PrintValue(table, static_cast<std::int32_t>(flags & mask));
  };
  switch (property) {
    case Property::kZoomMin: return nolt::formatMinMax(styleValue(100, 0));
    case Property::kZoomMax: return nolt::formatMinMax(styleValue(101, kZoomUnbounded));
    case Property::kSizeShrinking: return decimal(styleValue(102, 50));
    // The kind is not checked: a text drawer asked for line_width answers with its font size,
    // since both are id 103.
    case Property::kLineWidth: return decimal(styleValue(103, 1));
    case Property::kFontSize: return decimal(styleValue(103, 12));
    case Property::kLineWidthMin: return decimal(styleValue(104, 1));
    case Property::kFontSizeMin: return decimal(styleValue(104, 10));
    case Property::kJoinType: return nolt::Tuple::PrintValue(drawer_words::kJoin, styleValue(106, 0));
    case Property::kEndType: return nolt::Tuple::PrintValue(drawer_words::kEnd, styleValue(107, 0));
    // Ids 106 and 107 are read here as plain numbers, while join_type and end_type print the same
    // two slots as words.
    case Property::kDifferenceX: return decimal(styleValue(106, 0));
    case Property::kDifferenceY: return decimal(styleValue(107, 0));
    case Property::kHorizontalAlign: return flagText(drawer_words::kHorizontalAlign, drawer_words::kHorizontalMask);
    case Property::kVerticalAlign: return flagText(drawer_words::kVerticalAlign, drawer_words::kVerticalMask);
    case Property::kSurround: return flagText(drawer_words::kSurround, drawer_words::kSurroundMask);
    case Property::kUnderline: return nolt::yesNoText((flags & drawer_words::kUnderlineBit) != 0);
    case Property::kStrikeout: return nolt::yesNoText((flags & drawer_words::kStrikeoutBit) != 0);
    case Property::kFontRatio: return decimal(static_cast<std::int32_t>(flags & 0xFF));
    // The shift binds before the mask: flags 0x0A64 give outline 10 here and ratio 100 above.
    case Property::kFontOutline: return decimal(static_cast<std::int32_t>(flags >> 8 & 0xFF));
    case Property::kFillColor: return colour(200, nolt::Colour()).toHexText();
    case Property::kFrameColor: return colour(201, nolt::Colour()).toHexText();
    case Property::kStyleColor:
    case Property::kTextColor: return colour(202, nolt::Colour()).toHexText();
    case Property::kFilename: return pool_->images.nameOf(resourceId(300));
    case Property::kStylePattern: {
      std::int32_t index = resourceId(301);
      // An index outside the pool reads as no name, although the farm falls back to stamp 0 for
      // it.
      return index >= 0 && index < pool_->stampCount() ? pool_->stampAt(index).name() : std::u16string();
    }
    case Property::kFontFace:
    case Property::kFontStyle: {
      std::int32_t face = resourceId(302);
      if (face < 0) return std::u16string();
      return property == Property::kFontFace ? pool_->fonts.faceFamily(face) : pool_->fonts.faceStyle(face);
    }
    case Property::kDrawerStatus: return nolt::Tuple::PrintValue(drawer_words::kStatus, status_);
    case Property::kDrawerMeaning: return nolt::Tuple::PrintValue(drawer_words::kKind, kind_);
    case Property::kDrawerPurpose: return nolt::Tuple::PrintValue(drawer_words::kPurpose, purpose_);
    case Property::kUnknown: break;
  }
  return std::u16string();
}

bool Drawer::setProperty(Property property, std::u16string_view value) {
  // Only the step covering the lowest zoom is written; the drawer's further steps keep their
  // values.
  selectStep(minZoom_);
  if (!hasStep()) return false;
  // Read after the step is selected, so the bits kept by the writers below are those of the step
  // being changed.
  auto flags = static_cast<std::uint32_t>(styleValue(108, 0));
  // The value as a number, parsed only by the properties that are numbers:
  // colours, words and names are most of what is set.
  auto number = [value] { return nolt::parseWideInt(value); };
  const auto setFlagWord = [&](const nolt::Tuple* table, std::uint32_t mask) {
    // Masking the looked-up value as well keeps it from spilling into neighbouring fields,
    // whatever fieldIndex yields for a word outside the table.
    auto bits = static_cast<std::uint32_t>(nolt::Tuple::fieldIndex(table, value));
    return setStyleValue(108, static_cast<std::int32_t>((flags & ~mask) | (bits & mask)));
  };
  const auto setBit = [&](std::uint32_t bit) {
    flags = nolt::parseYesNo(value) ? flags | bit : flags & ~bit;
    return setStyleValue(108, static_cast<std::int32_t>(flags));
  };
  // Replaces one byte and keeps the rest. With flags 0x0A64, font_outline "300" is held to 255 and
  // gives 0xFF64, while font_ratio "80" gives 0x0A50.
  const auto setByte = [&](int shift) {
    // Text that is no unsigned number reads 0; larger numbers are held to 255.
    std::uint32_t byte = std::min<std::uint32_t>(value.empty() || value[0] == u'-' ? 0 : nolt::parseWideUInt(value), 255);
    flags = (flags & ~(0xFFu << shift)) | byte << shift;
    return setStyleValue(108, static_cast<std::int32_t>(flags));
  };
  switch (property) {
    case Property::kZoomMin: return setStyleValue(100, nolt::parseMinMax(value));
    case Property::kZoomMax: return setStyleValue(101, nolt::parseMinMax(value));
    case Property::kSizeShrinking: return setStyleValue(102, number());
    case Property::kLineWidth:
    // Writes the size set for the step, not the effective size, which is kept under id 105.
    case Property::kFontSize: return setStyleValue(103, number());
    case Property::kLineWidthMin:
    case Property::kFontSizeMin: return setStyleValue(104, number());
    case Property::kJoinType: return setStyleValue(106, nolt::Tuple::fieldIndex(drawer_words::kJoin, value));
    case Property::kEndType: return setStyleValue(107, nolt::Tuple::fieldIndex(drawer_words::kEnd, value));
    case Property::kDifferenceX: return setStyleValue(106, number());
    case Property::kDifferenceY: return setStyleValue(107, number());
    case Property::kHorizontalAlign: return setFlagWord(drawer_words::kHorizontalAlign, drawer_words::kHorizontalMask);
    case Property::kVerticalAlign: return setFlagWord(drawer_words::kVerticalAlign, drawer_words::kVerticalMask);
    case Property::kSurround: return setFlagWord(drawer_words::kSurround, drawer_words::kSurroundMask);
    case Property::kUnderline: return setBit(drawer_words::kUnderlineBit);
    case Property::kStrikeout: return setBit(drawer_words::kStrikeoutBit);
    case Property::kFontRatio: return setByte(0);
    case Property::kFontOutline: return setByte(8);
    // Each colour hands its own default to parseHex: white for fill, black for frame, mid-grey for
    // style.
    case Property::kFillColor:
      return setColour(200, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(255, 255, 255)));
    case Property::kFrameColor: return setColour(201, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(0, 0, 0)));
    case Property::kStyleColor:
      return setColour(202, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(128, 128, 128)));
    // The same slot as style_color, but with black as the default, which is why the text colour is
    // a property of its own.
    case Property::kTextColor: return setColour(202, nolt::Colour::parseHex(value, nolt::Colour::fromRgb(0, 0, 0)));
    case Property::kFilename:
      // A bare file name is taken from the "sign" subfolder of the image folder: with folder
      // "res", "stop.png" becomes "res/sign/stop.png". Empty text and names with a separator go
      // through unchanged.
      if (!value.empty() && !hasSeparator(value)) {
        std::u16string folder = pool_->images.folder();
        // An empty folder gets no slash, since "/sign/stop.png" would start at the file system
        // root instead of being relative.
        if (!folder.empty() && !hasSeparator(folder.substr(folder.size() - 1))) folder += u'/';
        return setResource(400, folder + u"sign/" + std::u16string(value));
      }
      return setResource(400, value);
    case Property::kStylePattern: return setResource(401, value);
    case Property::kFontFace: return setResource(402, value);
    case Property::kFontStyle: return setResource(403, value);
    case Property::kDrawerStatus:
      // setStatus reports nothing, so this succeeds for any text once a step is found. The farm
      // does not recompute its zoom range for a status, so hiding a drawer leaves the range as it
      // was.
      setStatus(nolt::Tuple::fieldIndex(drawer_words::kStatus, value));
      return true;
    // Kind and purpose can be read by name but not written: the farm's map keys hold both, and a
    // changed drawer would sit under a key that no longer fits.
    case Property::kDrawerMeaning:
    case Property::kDrawerPurpose:
    case Property::kUnknown: break;
  }
  return false;
}

}  // namespace ptolemaios
