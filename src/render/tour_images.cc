/*
 * Builds images from drawings made of characters. tableOf turns a drawing into a table of width,
 * height and pixels, with paint looking up each character's colour; for the button slots,
 * trailTable then paints one or more signs over the round ground. trailImage and defaultHead keep
 * the finished pixmaps in function statics and hand out references to them, so callers that want
 * to change an image work on a copy.
 */
#include "render/tour_images.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "render/image_list.h"
#include "render/pixmap.h"

namespace ptolemaios::tour_images {
namespace {

// One character per pixel; '.' is the transparent key, a space in an
// overlay leaves the pixel below.
struct Ink {
  char symbol;
  std::uint32_t colour;
};

// Symbols are case-sensitive: 'K' is pure black for the digits, while 'k' is the car's darkest
// grey.
constexpr Ink kInks[] = {
    {'L', 0xC0C0C0},  // trail light grey
    {'D', 0x404040},  // trail dark grey
    {'g', 0x868686},  // button face
    {'r', 0xB4B4B4},  // button rim
    {'W', 0xFFFFFF},  {'K', 0x000000},
    {'k', 0x101010},  // car greys, darkest to white
    {'d', 0x404040},  {'m', 0x707070}, {'a', 0xA0A0A0}, {'l', 0xD0D0D0}, {'w', 0xFFFFFF},
};

std::uint32_t inkOf(char symbol) {
  for (const Ink& ink : kInks) {
    if (ink.symbol == symbol) return ink.colour;
  }
  // Reached by '.' and by any character without an entry, so a mistyped symbol shows up as a
  // transparent pixel.
  return PixmapData::kKey;
}

using Art = std::vector<std::string_view>;

// Paints `art` onto the table's pixels with its top-left at (x0, y0).
void paint(std::vector<std::uint32_t>& table, const Art& art, std::int32_t x0, std::int32_t y0) {
  const auto width = static_cast<std::int32_t>(table[0]);
  for (std::size_t row = 0; row < art.size(); ++row) {
    for (std::size_t column = 0; column < art[row].size(); ++column) {
      // A space is skipped and lets the ground show, whereas a '.' in an overlay would write the
      // key and cut a transparent hole.
      if (art[row][column] == ' ') continue;
      const auto x = x0 + static_cast<std::int32_t>(column), y = y0 + static_cast<std::int32_t>(row);
      // Pixels follow the two size entries row by row: on the 20 wide button, the first pixel of a
      // sign at (7, 6) has index 2 + 6 * 20 + 7 = 129. Nothing is clipped, so a sign has to fit
      // its ground; a column past the right edge would land at the start of the next row.
      table[2 + static_cast<std::size_t>(y * width + x)] = inkOf(art[row][column]);
    }
  }
}

// A table (width, height, pixels) of `art`.
std::vector<std::uint32_t> tableOf(const Art& art) {
  // The first row sets the width, so a drawing needs at least one row, and its rows should be
  // equally long.
  const auto width = static_cast<std::uint32_t>(art[0].size()), height = static_cast<std::uint32_t>(art.size());
  std::vector<std::uint32_t> table(2 + std::size_t{width} * height, PixmapData::kKey);
  table[0] = width;
  table[1] = height;
  paint(table, art, 0, 0);
  return table;
}

const Art kTrailDotArt = {
    ".DD.",
    "DLLD",
    "DLLD",
    ".DD.",
};

const Art kPositionMarkArt = {
    ".DDDD.",
    "DLLLLD",
    "DLLLLD",
    "DLLLLD",
    "DLLLLD",
    ".DDDD.",
};

// The common ground of slots 2..9. Signs are placed relative to its top-left corner, transparent
// margin included.
const Art kButtonArt = {
    "........rrrr........",
    ".....rrrrrrrrrr.....",
    "....rrggggggggrr....",
    "...rrggggggggggrr...",
    "..rrggggggggggggrr..",
    ".rrggggggggggggggrr.",
    ".rggggggggggggggggr.",
    ".rggggggggggggggggr.",
    "rrggggggggggggggggrr",
    "rrggggggggggggggggrr",
    "rrggggggggggggggggrr",
    "rrggggggggggggggggrr",
    ".rggggggggggggggggr.",
    ".rggggggggggggggggr.",
    ".rrggggggggggggggrr.",
    "..rrggggggggggggrr..",
    "...rrggggggggggrr...",
    "....rrggggggggrr....",
    ".....rrrrrrrrrr.....",
    "........rrrr........",
};

// A sign on the button, placed at (x, y).
struct Sign {
  // The drawing, with spaces wherever the button should stay visible.
  Art art;
  std::int32_t x, y;
};

// 9 wide and 10 high, so at (6, 5) it covers columns 6..14 and rows 5..14 of the button.
const Art kPlay = {
    "W        ", "WWW      ", "WWWWW    ", "WWWWWWW  ", "WWWWWWWWW",
    "WWWWWWWWW", "WWWWWWW  ", "WWWWW    ", "WWW      ", "W        ",
};
// Ten equal rows of ten characters, a 10 by 10 square.
const Art kSquare(10, "WWWWWWWWWW");
const Art kOne = {" K ", "KK ", " K ", " K ", " K ", " K ", "KKK"};
const Art kTwo = {"KK ", "  K", "  K", " K ", "K  ", "K  ", "KKK"};

// The signs of slots 2..9: a list of overlays each.
const std::vector<Sign>& buttonSigns(std::int32_t slot) {
  // Signs are painted in list order, so a digit must follow the white shape it stands on; the
  // other way round the shape would cover it. In the exclamation sign the row of spaces leaves the
  // button face visible between stroke and dot.
  static const std::array<std::vector<Sign>, 8> signs = {{
      {{Art(8, "WW  WW"), 7, 6}},                                                   // pause
      {{{"WW", "WW", "WW", "WW", "WW", "WW", "  ", "WW", "WW"}, 9, 5}},            // exclamation
      {{kPlay, 6, 5}, {kOne, 7, 6}},                                                // play 1
      {{kSquare, 5, 5}, {kOne, 8, 6}},                                              // stop 1
      {{kPlay, 6, 5}, {kTwo, 7, 6}},                                                // play 2
      {{kSquare, 5, 5}, {kTwo, 8, 6}},                                              // stop 2
      {{{"    WW    ", "   WWWW   ", "  WWWWWW  ", " WWWWWWWW ", "WWWWWWWWWW", "   WWWW   ",
         "   WWWW   ", "   WWWW   ", "   WWWW   ", "   WWWW   "},
        5, 4}},  // up
      {{{"   WWWW   ", "   WWWW   ", "   WWWW   ", "   WWWW   ", "WWWWWWWWWW", " WWWWWWWW ",
         "  WWWWWW  ", "   WWWW   ", "    WW    ", "          ", "WWWWWWWWWW"},
        5, 4}},  // down onto a bar
  }};
  // Slot 4 reads entry 2, the play sign with a 1. Slots 0 and 1 must not get here, as the index
  // would wrap to a huge value; trailTable answers them beforehand.
  return signs[static_cast<std::size_t>(slot - 2)];
}

const Art kCarArt = {
    "...............................",
    "........kkkkkkkkkkkkkkk........",
    "........kmmmmmmmmmmmmmk........",
    ".......kdddlddddddlddddk.......",
    ".......kddlddddddldddddk.......",
    "......kddlddddddlddddddlk......",
    ".....kddlddddddlddddddlddk.....",
    ".....kdlddddddlddddddldddk.....",
    "....kdlddddddlddddddldddddk....",
    "....klddddddlddddddlddddddk....",
    "dd.klddddddlddddddlddddddldk.dd",
    "kkklddddddlddddddlddddddldddkkk",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kalllllllllllllllllllllllak..",
    ".kalllllaaaaaaaaaaaaaaalllllak.",
    ".kawwwwwaakkkkkkkkkkkaawwwwwak.",
    ".kawwwwwaadddddddddddaawwwwwak.",
    ".kawwwwwaakkkkkkkkkkkaawwwwwak.",
    ".kammmmmaadddddddddddaammmmmak.",
    ".kaaaaaaaaaaaaaaaaaaaaaaaaaaak.",
    ".mllllllllllwwwwwwwllllllllllm.",
    ".mmmmmmmmmmmwwwwwwwmmmmmmmmmmm.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "..kkkkkk...............kkkkkk..",
    "..kddddk...............kddddk..",
    "..kddddk...............kddddk..",
    "..kddddk...............kddddk..",
    "..kddddk...............kddddk..",
    "..kkkkkk...............kkkkkk..",
};

std::vector<std::uint32_t> trailTable(std::int32_t slot) {
  if (slot == kTrailDot) return tableOf(kTrailDotArt);
  if (slot == kPositionMark) return tableOf(kPositionMarkArt);
  // tableOf returns a fresh table on each call, so painting signs on it leaves the button drawing
  // untouched for the next slot.
  std::vector<std::uint32_t> table = tableOf(kButtonArt);
  for (const Sign& sign : buttonSigns(slot)) paint(table, sign.art, sign.x, sign.y);
  return table;
}

}  // namespace

const Pixmap& trailImage(std::int32_t slot) {
  // The lambda runs once, on the first call, and builds all ten images whichever slot was asked
  // for. The vector is not changed afterwards, so returned references stay valid.
  static const std::vector<Pixmap> images = [] {
    std::vector<Pixmap> made(kTrailImageCount);
    for (std::int32_t slot = 0; slot < kTrailImageCount; ++slot) {
      const std::vector<std::uint32_t> table = trailTable(slot);
      // The pixmap needs its size, and with it room for the pixels, before the copy; the copy
      // starts at entry 2 to skip width and height.
      made[static_cast<std::size_t>(slot)].resize(static_cast<std::int32_t>(table[0]),
                                                   static_cast<std::int32_t>(table[1]));
      std::copy(table.begin() + 2, table.end(), made[static_cast<std::size_t>(slot)].pixels);
    }
    return made;
  }();
  // at() throws std::out_of_range for a slot outside 0..9; a negative slot turns into a huge index
  // and is caught too.
  return images.at(static_cast<std::size_t>(slot));
}

void appendTrailImages(ImageList& list) {
  // Slot order matters: in an empty list each image's index equals its slot number, which is how
  // TourList and Tour address it later.
  for (std::int32_t slot = 0; slot < kTrailImageCount; ++slot) list.addCopy(trailImage(slot));
}

const Pixmap& defaultHead() {
  // The table starts with 31 and 29, taken from the length of the car's first row and its number
  // of rows.
  static const Pixmap head(tableOf(kCarArt).data());
  return head;
}

}  // namespace ptolemaios::tour_images
