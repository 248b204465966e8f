// "fonts", "text" and "stamp": the renderer's font pool, text atoms and stamp
// patterns from the command line.
//
//   fonts list DIR...          one "family|style" line per kept font file,
//                              in scan order
//   fonts select FAMILY STYLE SIZE DIR...
//                              "handle family|style|size descent ascent" of
//                              the face selectFont answers ("-" for a null
//                              family or style), or "invalid"
//   text DIR OUT.png W H ITEM...
//                              draws each ITEM "size:x:y:flags:dx:dy:text"
//                              (flags in C notation, dx = dy = 0 for no
//                              direction) black on white with the face of
//                              "DejaVu Sans" (through the default alias),
//                              a box surround on a light grey box and the
//                              outline in orange, and writes the PNG
//   stamp OUT.png [VECTOR [RASTER]]
//                              stamps the vector pattern along a wide
//                              polyline and tiles the raster pattern over
//                              an area, and writes the PNG
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/colour.h"
#include "platform/text_codec.h"
#include "png/png_writer.h"
#include "render/embosser.h"
#include "render/font_pool.h"
#include "render/pixmap.h"
#include "render/pool_font.h"
#include "render/renderer.h"
#include "render/text_atom.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"

namespace ambrel_dev {
namespace {

// Fills the pool in the three steps that runText repeats for its single folder: initialise, name
// the folders, then discover. `first` is where the folder names begin, 1 for list and 4 for
// select; the words before it belong to the caller.
void scan(ptolemaios::PoolFont& pool, const Arguments& arguments, std::size_t first) {
  pool.init();
  for (std::size_t i = first; i < arguments.size(); ++i) pool.addFontFolder(platform::utf8ToUtf16(arguments[i]));
  pool.discoverFonts();
}

int runFonts(const Arguments& arguments) {
  ptolemaios::PoolFont pool;
  // The size checks guard the indexing below: list needs one folder after its name, select needs
  // FAMILY, STYLE, SIZE and a folder, so at least 5 words. Anything shorter falls through to the
  // usage text and exit code 2.
  if (arguments.size() >= 2 && arguments[0] == "list") {
    scan(pool, arguments, 1);
    for (std::int32_t i = 0; i < pool.fileCount(); ++i) {
      std::printf("%s|%s\n", platform::utf16ToUtf8(pool.fileFamily(i)).c_str(),
                  platform::utf16ToUtf8(pool.fileStyle(i)).c_str());
    }
    return 0;
  }
  if (arguments.size() >= 5 && arguments[0] == "select") {
    scan(pool, arguments, 4);
    // Both strings are named variables because selectFont gets bare pointers into them, which must
    // stay valid through the call. The dash test reads the raw argument, so "-" never reaches the
    // pool as a name.
    const std::u16string family = platform::utf8ToUtf16(arguments[1]);
    const std::u16string style = platform::utf8ToUtf16(arguments[2]);
    const std::int32_t face = pool.selectFont(arguments[1] == "-" ? nullptr : family.c_str(),
                                              arguments[2] == "-" ? nullptr : style.c_str(),
                                              std::atoi(arguments[3].c_str()));
    if (face == ptolemaios::PoolFont::kInvalidFace) {
      std::printf("invalid\n");
      return 1;
    }
    std::printf("%d %s|%s|%d %d %d\n", face, platform::utf16ToUtf8(pool.faceFamily(face)).c_str(),
                platform::utf16ToUtf8(pool.faceStyle(face)).c_str(), pool.faceSize(face), pool.faceDescent(face),
                pool.faceAscent(face));
    return 0;
  }
  std::fprintf(stderr, "usage: fonts list DIR... | fonts select FAMILY STYLE SIZE DIR...\n");
  return 2;
}

// Splits "a:b:c" into at most `count` fields, the last taking the rest.
std::vector<std::string> fields(const std::string& text, std::size_t count) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  // Cuts at the first count - 1 colons, so later ones survive: with 7 fields, "12:10:20:0:0:0:a:b"
  // ends in "a:b". Too few colons give fewer fields, which runText reports as a bad item; an empty
  // string still gives one empty field.
  while (out.size() + 1 < count) {
    std::size_t colon = text.find(':', pos);
    if (colon == std::string::npos) break;
    out.push_back(text.substr(pos, colon - pos));
    pos = colon + 1;
  }
  out.push_back(text.substr(pos));
  return out;
}

// Fills an upright rectangle: top from topLeft, bottom from bottomLeft, sides from the two bottom
// corners. The far edges are excluded and the area is clipped to the target, so in a frame 100
// wide a box from x = -5 to 10 writes columns 0 to 9.
void fillBox(ptolemaios::PixmapData& target, const ptolemaios::TextAtom::Corners& box, nolt::Colour colour) {
  for (std::int32_t y = std::max(0, box.topLeft.y); y < std::min(target.height, box.bottomLeft.y); ++y) {
    for (std::int32_t x = std::max(0, box.bottomLeft.x); x < std::min(target.width, box.bottomRight.x); ++x) {
      target.pixels[y * target.width + x] = colour.value();
    }
  }
}

int runText(const Arguments& arguments) {
  if (arguments.size() < 5) {
    std::fprintf(stderr, "usage: text DIR OUT.png W H size:x:y:flags:dx:dy:text...\n");
    return 2;
  }
  ptolemaios::PoolFont pool;
  pool.init();
  pool.addFontFolder(platform::utf8ToUtf16(arguments[0]));
  pool.discoverFonts();
  ptolemaios::Pixmap frame;
  frame.resize(std::atoi(arguments[2].c_str()), std::atoi(arguments[3].c_str()));
  frame.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  // One atom serves every item: loadText gives it the new text, and the corners it answers are
  // used before the next load.
  ptolemaios::TextAtom atom;
  atom.setPool(&pool);
  for (std::size_t i = 4; i < arguments.size(); ++i) {
    std::vector<std::string> item = fields(arguments[i], 7);
    if (item.size() != 7) {
      std::fprintf(stderr, "bad item: %s\n", arguments[i].c_str());
      return 2;
    }
    const std::int32_t face = pool.selectFont(nullptr, nullptr, std::atoi(item[0].c_str()));
    // Base 0 accepts decimal, 0x and leading-0 octal, so 0x10 and 16 are the same flags.
    const auto flags = static_cast<std::uint32_t>(std::strtoul(item[3].c_str(), nullptr, 0));
    const TmPoint<int> direction{std::atoi(item[4].c_str()), std::atoi(item[5].c_str())};
    // A std::exception here ends the run with code 1 before the PNG is written, so a failing item
    // leaves no picture of the earlier ones.
    try {
      const ptolemaios::TextAtom::Corners& box =
          atom.loadText(face, platform::utf8ToUtf16(item[6]), {std::atoi(item[1].c_str()), std::atoi(item[2].c_str())},
                        flags, direction.x == 0 && direction.y == 0 ? nullptr : &direction);
      // The grey box goes down first, since filling it after the text would cover the letters.
      if (ptolemaios::text_flags::surround(flags) == ptolemaios::text_flags::kBox) {
        fillBox(frame, box, nolt::Colour::fromRgbValue(0xD0D0D0));
      }
      atom.draw(frame, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0xFF8000));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  return png::writePngFile(arguments[1], frame.width, frame.height, frame.pixels) ? 0 : 1;
}

int runStamp(const Arguments& arguments) {
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: stamp OUT.png [VECTOR [RASTER]]\n");
    return 2;
  }
  ptolemaios::FontPool pool;
  const std::u16string vector =
      platform::utf8ToUtf16(arguments.size() > 1 ? arguments[1] : "V,8,12,8,1,L,2,2,0,-4,0,4,C,0,0,4,3");
  const std::u16string raster = platform::utf8ToUtf16(arguments.size() > 2 ? arguments[2] : "dot");
  const ptolemaios::Embosser& along = pool.stampAt(pool.stampIndex(vector));
  const ptolemaios::Embosser& over = pool.stampAt(pool.stampIndex(raster));
  constexpr std::int32_t kWidth = 240;
  constexpr std::int32_t kHeight = 160;
  ptolemaios::Pixmap frame;
  frame.resize(kWidth, kHeight);
  frame.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  const nolt::Colour colours[] = {nolt::Colour::fromRgbValue(0x3060C0), nolt::Colour::fromRgbValue(0x102040),
                                  nolt::Colour::fromRgbValue(0xE03020)};

  ptolemaios::Renderer lines(ptolemaios::Renderer::kIndexMode);
  lines.setSize(kWidth, kHeight);
  ptolemaios::VectAtom atom(&lines);
  atom.setLayer(0);
  const TmPoint<int> line[] = {{10, 20}, {110, 30}, {150, 70}, {220, 40}};
  ptolemaios::ThickSegment segment(kWidth, kHeight, 0, 0);
  // Four points make three legs. Each becomes a four-cornered polygon of its own, and a leg that
  // build refuses is skipped without ending the line.
  for (std::size_t i = 0; i + 1 < std::size(line); ++i) {
    if (!segment.build(line[i].x, line[i].y, line[i + 1].x, line[i + 1].y, 10)) continue;
    TmPoint<int> corners[4];
    segment.corners(corners);
    atom.addPolygon(corners, 4);
    lines.addDirtyBox(line[i], line[i + 1]);
  }
  atom.flush();
  // The dirty boxes were taken from the centre line's points alone, so they are widened by 6 to
  // take in pixels beside it before stamping and composing.
  lines.inflateDirty(6);
  along.stampAlong(lines, line, static_cast<std::int32_t>(std::size(line)));
  lines.compose(frame, colours, 255);

  // The area has a second renderer in another mode but goes into the same frame, so it is composed
  // onto the picture that already holds the lines.
  ptolemaios::Renderer areas(ptolemaios::Renderer::kMaskMode);
  areas.setSize(kWidth, kHeight);
  ptolemaios::VectAtom areaAtom(&areas);
  areaAtom.setLayer(0);
  const TmPoint<int> area[] = {{20, 90}, {200, 85}, {180, 150}, {30, 140}};
  areaAtom.addPolygon(area, 4);
  areaAtom.flush();
  // Opposite corners of the polygon's extent: its x runs from 20 to 200 and its y from 85 to 150.
  areas.addDirtyBox({20, 85}, {200, 150});
  over.tile(areas, 0);
  areas.compose(frame, colours, 255);
  return png::writePngFile(arguments[0], frame.width, frame.height, frame.pixels) ? 0 : 1;
}

// The handlers get the words after the command's name: arguments[0] is "list" or "select" for
// fonts, but already DIR for text and OUT.png for stamp.
const Registration kFonts("fonts", "fonts list DIR... | fonts select FAMILY STYLE SIZE DIR...", runFonts);
const Registration kText("text", "text DIR OUT.png W H size:x:y:flags:dx:dy:text...", runText);
const Registration kStamp("stamp", "stamp OUT.png [VECTOR [RASTER]]", runStamp);

}  // namespace
}  // namespace ambrel_dev
