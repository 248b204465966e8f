/*
 * Checks how layers drawn as bytes are outlined and turned into pixels, and how thick segments get
 * their corners. A typical test draws on a layer canvas, adds a dirty box, marks the outlines and
 * composes into a frame; composing clears the bytes of the region and empties the box, so the
 * order matters. The AVX2 row functions are compared with plain loops over the same bytes. The
 * segment tests work from literal corners and widths, for a flat and a tilted view.
 */
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/colour.h"
#include "render/compose_avx2.h"
#include "render/layer_canvas.h"
#include "render/pixmap_data.h"
#include "render/thick_segment.h"

namespace ptolemaios {
namespace {

using P = TmPoint<int>;

// Takes the raw word, so the flag bits above the three colour channels are kept, as in 0x40123456.
nolt::Colour rgb(std::uint32_t v) { return nolt::Colour::fromRaw(v); }

// A frame of one colour beside a layer canvas of its size.
struct Frame {
  Frame(int w, int h, std::uint32_t background) : words(static_cast<std::size_t>(w) * h, background), pixmap(w, h, words.data()) {}
  std::uint32_t at(int x, int y) const { return words[static_cast<std::size_t>(y) * pixmap.width + x]; }
  int count(std::uint32_t word) const {
    int n = 0;
    for (std::uint32_t w : words) n += w == word;
    return n;
  }
  // Must stay above pixmap: members are initialised in this order, and pixmap is built on the
  // address of these words. For the same reason the vector must not be resized, and a copied frame
  // would still write into the original's words.
  std::vector<std::uint32_t> words;
  PixmapData pixmap;
};

// Eight hexadecimal digits, so that a failed comparison shows the channels at a glance.
std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

TEST(RendererCompositionTest, TablesOpaqueAndTranslucent) {
  struct Case {
    const char* name;
    int mode;
    std::vector<int> layers;  // drawn over the whole buffer, in order
    std::vector<nolt::Colour> colours;
    std::uint32_t opacity;
    std::uint32_t expected;
  };
  const nolt::Colour none = rgb(0);
  // Each layer takes three colours in a row, its fill first and its outline second. Layer 0 is
  // therefore blue from index 0, layer 1 green from index 3 and layer 2 red from index 6.
  std::vector<nolt::Colour> blueAndRed{rgb(0x0000FF), none, none, rgb(0x00FF00), none, none, rgb(0xFF0000), none, none};
  // For two layers at opacity 128 the weights are 128 for red, 64 for blue and 63 for the white
  // below. Red is 128 + 63 = 191 (BF), green 63 (3F) and blue 64 + 63 = 127 (7F). With one layer
  // the white keeps 127, which gives FF7F7F.
  std::vector<Case> cases{
      // The highest layer wins, whatever the drawing order.
      {"mask, opaque", Renderer::kMaskMode, {2, 0}, blueAndRed, 255, 0x00FF0000},
      // Layer 2 weighs 128, layer 0 (128 * 127 + 127) / 255 = 64, the pixel
      // below the remaining 63.
      {"mask, opacity 128", Renderer::kMaskMode, {0, 2}, blueAndRed, 128, 0x00BF3F7F},
      {"mask, one layer at 128", Renderer::kMaskMode, {2}, blueAndRed, 128, 0x00FF7F7F},
      {"index, opacity 128", Renderer::kIndexMode, {2}, blueAndRed, 128, 0x00FF7F7F},
      {"index, the last drawn on top", Renderer::kIndexMode, {2, 1}, blueAndRed, 255, 0x0000FF00},
      // Flag bits of layer colours are stored when opaque, ORed otherwise.
      {"flags, opaque", Renderer::kIndexMode, {0}, {rgb(0x40123456)}, 255, 0x40123456},
      {"flags, translucent", Renderer::kIndexMode, {0}, {rgb(0x40FF0000)}, 128, 0x40FF7F7F},
      // A list cut short gives the missing colours of its last layer as the
      // key; the fill is there.
      {"short list", Renderer::kMaskMode, {1}, {none, none, none, rgb(0x00ABCDEF)}, 255, 0x00ABCDEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerCanvas canvas(4, 3, c.mode);
    for (int layer : c.layers) {
      canvas.atom.setLayer(layer);
      // The ellipse is far larger than the 4 by 3 buffer, so each pixel is drawn and the expected
      // colour must be counted 12 times.
      canvas.atom.fillEllipse({2, 1}, {20, 20});
    }
    // Drawing does not widen the dirty box by itself; without this call compose would find no
    // region and leave the frame white.
    canvas.renderer.addDirtyBox({0, 0}, {4, 3});
    Frame frame(4, 3, 0x00FFFFFF);
    canvas.renderer.compose(frame.pixmap, c.colours, c.opacity);
    EXPECT_EQ(hex(frame.at(3, 2)), hex(c.expected));
    EXPECT_EQ(frame.count(c.expected), 12);
    // Composing clears the bytes it used and empties the dirty box, so the same canvas can take
    // the next frame at once.
    EXPECT_TRUE(canvas.blank());
    EXPECT_TRUE(canvas.renderer.isDirtyEmpty());
  }
}

TEST(RendererCompositionTest, OpacityFullEqualsOpaqueWithOutlinesAndStamps) {
  std::vector<nolt::Colour> colours;
  for (std::uint32_t k = 0; k < 6; ++k) {
    colours.push_back(rgb(0x00102030 * (k + 1)));
    colours.push_back(rgb(0x20010203 * (k + 1)));
    colours.push_back(rgb(0x00030201 * (k + 1)));
  }
  for (int mode : {Renderer::kIndexMode, Renderer::kMaskMode}) {
    SCOPED_TRACE(mode);
    std::vector<std::uint32_t> results[2];
    for (std::uint32_t opacity : {255u, 254u}) {
      // Two passes at 255, one at 254 that must differ from them.
      for (int pass = 0; pass < (opacity == 255 ? 2 : 1); ++pass) {
        // A new canvas for each pass, because composing has cleared the bytes of the one before.
        LayerCanvas canvas(24, 20, mode);
        for (int k = 0; k < 6; ++k) {
          canvas.atom.setLayer(k);
          canvas.atom.fillDisc({4 + 3 * k, 4 + 2 * k}, 9);
        }
        *canvas.renderer.bytePointer(10, 10) |= Renderer::kStampBit;
        canvas.renderer.addDirtyBox({0, 0}, {24, 20});
        canvas.renderer.markSpans();
        Frame frame(24, 20, 0x00808080);
        canvas.renderer.compose(frame.pixmap, colours, pass == 1 ? 255 : opacity);
        if (pass == 1) {
          // The second pass at 255 has to repeat the first word for word, from a fresh canvas with
          // the same drawing.
          EXPECT_EQ(frame.words, results[0]);
        } else {
          results[opacity == 255 ? 0 : 1] = frame.words;
        }
      }
    }
    // Opacity 254 must give other pixels, which shows that 255 is not simply treated like its
    // neighbour.
    EXPECT_NE(results[0], results[1]);
  }
}

// Marking and composition visit only the stretches of rows that drawing
// noted: whatever drew the bytes (fills, quadrilaterals, brushes, discs,
// ellipses, a byte written through bytePointer), the outlines and pixels
// are those of every byte of the region, and bytes beyond the region stay
// for a later composition. Buffers of 16- and 32-byte chunks.
TEST(RendererCompositionTest, EveryWayOfDrawingIsComposed) {
  std::vector<nolt::Colour> colours;
  for (std::uint32_t k = 0; k < 6; ++k) {
    colours.push_back(rgb(0x00102030 * (k + 1)));
    colours.push_back(rgb(0x00010203 * (k + 1)));
    colours.push_back(rgb(0x00030201 * (k + 1)));
  }
  const std::uint32_t background = 0x00FFFFFF;
  for (int width : {100, 1100}) {
    for (int mode : {Renderer::kIndexMode, Renderer::kMaskMode}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " mode " << mode);
      const int height = 40;
      LayerCanvas canvas(width, height, mode);
      canvas.polygon({{3, 3}, {width / 3, 5}, {width / 4, 12}});
      canvas.atom.flush();
      canvas.atom.setLayer(1);
      const std::vector<P> quad{{width - 40, 30}, {width - 37, 33}, {width - 5, 2}, {width - 8, 0}};
      canvas.atom.fillPolygon(quad.data(), 4);
      canvas.atom.setLayer(2);
      for (int brush : {1, 2, 3}) canvas.stroke({{10 * brush, 38}, {width / 2 + 9 * brush, 20}}, brush);
      canvas.atom.setLayer(3);
      canvas.atom.fillDisc({width / 2, 8}, 9);
      canvas.atom.fillEllipse({width / 2 + 30, 30}, {21, 7});
      *canvas.renderer.bytePointer(width - 2, 15) = 1;

      // The region leaves out the right end and the bottom rows.
      const geometry::Box region{0, 0, width - 20, height - 6};
      // The region reaches one pixel further than the dirty box on each side, so the box is handed
      // over one pixel smaller. For width 100, the box (1, 1) to (79, 33) gives the region 0 to 80
      // by 0 to 34.
      canvas.renderer.addDirtyBox({region.minX + 1, region.minY + 1}, {region.maxX - 1, region.maxY - 1});
      // Copied before markSpans, because the expected outline bits are worked out from the bytes
      // as they were drawn.
      std::vector<int> bytes = canvas.bytes();
      auto inside = [&](int x, int y) { return x >= region.minX && x < region.maxX && y >= region.minY && y < region.maxY; };
      auto at = [&](int x, int y) { return bytes[static_cast<std::size_t>(y) * width + x]; };
      std::vector<int> marked = bytes;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (!inside(x, y) || at(x, y) == 0) continue;
          bool edge = false;
          // A drawn pixel is an edge when one of its four neighbours is empty and lies inside the
          // region. Neighbours beyond the region do not count, so a shape cut by the region gets
          // no outline along the cut.
          for (P d : {P{-1, 0}, P{1, 0}, P{0, -1}, P{0, 1}}) edge |= inside(x + d.x, y + d.y) && at(x + d.x, y + d.y) == 0;
          if (edge) marked[static_cast<std::size_t>(y) * width + x] |= Renderer::kOutlineBit;
        }
      }
      canvas.renderer.markSpans();
      EXPECT_EQ(canvas.bytes(), marked);
      Frame frame(width, height, background);
      canvas.renderer.compose(frame.pixmap, colours, 255);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int byte = marked[static_cast<std::size_t>(y) * width + x];
          // A drawn byte within the region turns into its colour, with the outline bit choosing
          // the outline's; elsewhere the background must show through.
          const bool composed = inside(x, y) && byte != 0;
          ASSERT_EQ(hex(frame.at(x, y)),
                    hex(composed ? canvas.renderer.colourAt(static_cast<std::uint8_t>(byte)).value() : background))
              << x << "," << y;
          // Bytes inside the region are cleared, while those beyond it keep their value for the
          // later composition.
          ASSERT_EQ(canvas.at(x, y), inside(x, y) ? 0 : byte) << x << "," << y;
        }
      }
      // The rest, composed over the whole buffer, leaves it blank.
      canvas.renderer.addDirtyBox({0, 0}, {width, height});
      canvas.renderer.compose(frame.pixmap, colours, 255);
      EXPECT_TRUE(canvas.blank());
      // The byte 1 written through bytePointer lay right of the first region, so its colour
      // appears in the frame only now.
      EXPECT_EQ(hex(frame.at(width - 2, 15)), hex(canvas.renderer.colourAt(1).value()));
    }
  }
}

// The gathering composition against the plain one, byte for byte, over rows
// of empty, uniform and mixed stretches with every offset and length.
TEST(RendererCompositionTest, GatheredRowsEqualPlainOnes) {
  if (!hasAvx2()) GTEST_SKIP() << "no AVX2 here";
  std::uint32_t colours[256];
  // Gives each byte value its own word, so that a colour fetched for the wrong byte cannot go
  // unnoticed.
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0x01000000u * (i & 0x7F) + 0x00010203u * i;
  std::vector<std::uint8_t> bytes(200);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Lays out four stretches: 40 empty bytes, 64 bytes of value 7, 16 mixed bytes with each third
    // one empty, and a tail of values 200 to 208 with an empty byte at each multiple of 5.
    bytes[i] = i < 40 ? 0 : i < 104 ? 7 : i < 120 ? static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i) : static_cast<std::uint8_t>((i * 37) % 5 == 0 ? 0 : 200 + i % 9);
  }
  for (int from : {0, 1, 13, 40, 41, 99}) {
    // An end equal to the start is the empty stretch, which must write nothing.
    for (int end : {from, from + 1, from + 7, from + 33, from + 64, 200}) {
      if (end > 200) continue;
      SCOPED_TRACE(testing::Message() << from << ".." << end);
      // Both rows start from the same filler word and are compared over their full length, so a
      // write before from, past end or under an empty byte is caught as well.
      std::vector<std::uint32_t> gathered(200, 0xABCDEF12), plain(200, 0xABCDEF12);
      composeRowAvx2(bytes.data(), gathered.data(), from, end, colours);
      for (int x = from; x < end; ++x) {
        if (bytes[x] != 0) plain[x] = colours[bytes[x]];
      }
      EXPECT_EQ(gathered, plain);
    }
  }
}

// Blocks whose drawn bytes take one or two values (a fill and its outline,
// two layers) are composed and blended without gathering: the same words
// as the plain composition and Colour::addScaled, whichever value comes
// first and wherever, beside blocks of three values.
TEST(RendererCompositionTest, BlocksOfTwoValuesEqualPlainOnes) {
  if (!hasAvx2()) GTEST_SKIP() << "no AVX2 here";
  std::uint32_t colours[256];
  std::int32_t alphas[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    colours[i] = 0x01000000u * (i & 0x7F) + 0x00030507u * i;
    // Only the low eight bits are the weight: entry 10 is 370, or 256 + 114, and weighs 114. Both
    // ways of blending are given the same unmasked number.
    alphas[i] = static_cast<std::int32_t>(i * 37 % 1024);  // high bits that are not weight
  }
  struct Case {
    const char* name;
    // Gives the drawn byte at a position of the row; a lambda without captures converts to this
    // pointer.
    std::uint8_t (*byteAt)(int);
  };
  const std::vector<Case> cases{
      {"a fill and its outline", [](int i) -> std::uint8_t { return i % 7 == 0 ? 0 : i % 5 == 0 ? 0x85 : 5; }},
      {"the outline first", [](int i) -> std::uint8_t { return i % 32 == 3 ? 0x85 : i % 32 < 3 ? 0 : 5; }},
      {"one value among zeros", [](int i) -> std::uint8_t { return (i / 3) % 2 == 0 ? 0 : 9; }},
      {"a single byte drawn", [](int i) -> std::uint8_t { return i % 32 == 31 ? 0xC2 : 0; }},
      {"two layers, no zeros", [](int i) -> std::uint8_t { return i % 9 < 4 ? 1 : 2; }},
      {"three values", [](int i) -> std::uint8_t { return static_cast<std::uint8_t>(i % 11 == 0 ? 0 : 3 + i % 3); }},
      {"a third value at the block's end", [](int i) -> std::uint8_t { return i % 32 == 31 ? 7 : i % 2 == 0 ? 6 : 0x86; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(160);
    for (int i = 0; i < 160; ++i) bytes[i] = c.byteAt(i);
    // Starting at 5 moves the row off a multiple of 32, so the patterns, several of which repeat
    // each 32 bytes, fall differently.
    for (int from : {0, 5, 32}) {
      SCOPED_TRACE(testing::Message() << c.name << " from " << from);
      std::vector<std::uint32_t> below(160);
      // The pixels below differ along the row, so blending with a neighbour's pixel would give
      // another word.
      for (int x = 0; x < 160; ++x) below[x] = 0x00FFFFFFu - 0x00010305u * static_cast<std::uint32_t>(x);
      // Two pairs from the same start: composed is checked against plain, and blended against
      // scaled.
      std::vector<std::uint32_t> composed = below, plain = below, blended = below, scaled = below;
      composeRowAvx2(bytes.data(), composed.data(), from, 160, colours);
      blendRowAvx2(bytes.data(), blended.data(), from, 160, colours, alphas);
      for (int x = from; x < 160; ++x) {
        if (bytes[x] == 0) continue;
        plain[x] = colours[bytes[x]];
        scaled[x] = nolt::Colour::fromRaw(below[x])
                        .addScaled(nolt::Colour::fromRaw(colours[bytes[x]]), static_cast<std::uint32_t>(alphas[bytes[x]]))
                        .value();
      }
      EXPECT_EQ(composed, plain);
      EXPECT_EQ(blended, scaled);
    }
  }
}

// The gathering blend against Colour::addScaled pixel by pixel: random
// colours with flags, weights of 0 to 255 (and high bits that are not
// weight), pixels of every channel value, zero bytes among the drawn ones,
// every offset and length around the eight-byte steps.
TEST(RendererCompositionTest, GatheredBlendsEqualAddScaled) {
  if (!hasAvx2()) GTEST_SKIP() << "no AVX2 here";
  // The fixed seed makes the same colours, weights and bytes come back in each run, so a failure
  // can be repeated.
  std::mt19937 random(7);
  std::uint32_t colours[256];
  std::int32_t alphas[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = static_cast<std::uint32_t>(random());
    // The first four weights are the ends of the range, 0, 1, 254 and 255. The others run up to
    // 1023, so many carry bits above the eight that count.
    alphas[i] = i < 4 ? std::array{0, 1, 254, 255}[i] : static_cast<std::int32_t>(random() % 1024);
  }
  std::vector<std::uint8_t> bytes(300);
  std::vector<std::uint32_t> below(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The first 24 bytes are empty, enough for three whole steps of eight; after them at least
    // each fifth byte is empty, so drawn and empty pixels share a step.
    bytes[i] = i < 24 ? 0 : i % 5 == 0 ? 0 : static_cast<std::uint8_t>(random());
    // The first half is random words. From 150 on, the four bytes of a word are equal and step by
    // one from pixel to pixel, from 150 up to 255 and then from 0 again.
    below[i] = i < 150 ? static_cast<std::uint32_t>(random()) : 0x01010101u * static_cast<std::uint32_t>(i % 256);
  }
  for (int from : {0, 1, 7, 24, 25, 133}) {
    // Lengths of 0, 1, 8, 9 and 63 lie on and beside multiples of eight, so both the whole steps
    // and the leftover pixels are covered.
    for (int end : {from, from + 1, from + 8, from + 9, from + 63, 300}) {
      if (end > 300) continue;
      SCOPED_TRACE(testing::Message() << from << ".." << end);
      std::vector<std::uint32_t> gathered = below, plain = below;
      blendRowAvx2(bytes.data(), gathered.data(), from, end, colours, alphas);
      for (int x = from; x < end; ++x) {
        if (bytes[x] == 0) continue;
        plain[x] = nolt::Colour::fromRaw(below[x])
                       .addScaled(nolt::Colour::fromRaw(colours[bytes[x]]), static_cast<std::uint32_t>(alphas[bytes[x]]))
                       .value();
      }
      ASSERT_EQ(gathered, plain);
    }
  }
}

TEST(RendererOutlineTest, OutlinesAndTheRegion) {
  const std::uint32_t white = 0x00FFFFFF, fill = 0x0000FF00, frameColour = 0x00000000;
  std::vector<nolt::Colour> colours{rgb(fill), rgb(frameColour), rgb(0x00FF00FF), rgb(fill), rgb(frameColour),
                                    rgb(0x00FF00FF)};
  {
    SCOPED_TRACE("one square");
    LayerCanvas canvas(20, 20);
    canvas.polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    canvas.atom.flush();
    canvas.renderer.addDirtyBox({5, 5}, {15, 15});
    canvas.renderer.markSpans();
    Frame frame(20, 20, white);
    canvas.renderer.compose(frame.pixmap, colours, 255);
    // The square covers 5 to 14 both ways, 100 pixels. Its border is 4 * 10 - 4 = 36 of them, and
    // the 8 by 8 inside keeps the fill.
    EXPECT_EQ(frame.count(frameColour), 36);
    EXPECT_EQ(frame.count(fill), 64);
    EXPECT_EQ(frame.at(5, 5), frameColour);
    EXPECT_EQ(frame.at(14, 14), frameColour);
    EXPECT_TRUE(canvas.blank());
    EXPECT_TRUE(canvas.renderer.isClear());
  }
  {
    SCOPED_TRACE("touching squares of two layers");
    LayerCanvas canvas(20, 20);
    canvas.polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    canvas.atom.flush();
    canvas.atom.setLayer(1);
    canvas.polygon({{8, 2}, {14, 2}, {14, 8}, {8, 8}});
    canvas.atom.flush();
    canvas.renderer.addDirtyBox({2, 2}, {14, 8});
    canvas.renderer.markSpans();
    for (int y = 3; y < 7; ++y) {
      // A neighbour of another layer is not empty, so no outline runs along the shared side at x =
      // 7 and 8; the outer sides at x = 2 and 13 have one. Rows 2 and 7 are left out, since their
      // pixels touch empty ones above or below.
      EXPECT_EQ(canvas.at(7, y), 1) << y;
      EXPECT_EQ(canvas.at(8, y), 2) << y;
      EXPECT_EQ(canvas.at(2, y), 1 | Renderer::kOutlineBit) << y;
      EXPECT_EQ(canvas.at(13, y), 2 | Renderer::kOutlineBit) << y;
    }
  }
  {
    SCOPED_TRACE("a run at the left edge");
    LayerCanvas canvas(10, 10);
    canvas.polygon({{0, 3}, {5, 3}, {5, 6}, {0, 6}});
    canvas.atom.flush();
    canvas.renderer.addDirtyBox({0, 3}, {5, 6});
    canvas.renderer.markSpans();
    // Pixel (0, 4) has no neighbour to its left, and the buffer's edge does not count as empty, so
    // it stays plain. Pixel (0, 3) is outlined because of the empty pixel above it.
    EXPECT_EQ(canvas.at(0, 4), 1);
    EXPECT_EQ(canvas.at(4, 4), 1 | Renderer::kOutlineBit);
    EXPECT_EQ(canvas.at(0, 3), 1 | Renderer::kOutlineBit);
  }
  {
    // The region reaches one pixel up and left of the dirty rectangle only:
    // a pixel right of it is neither outlined nor composed nor cleared.
    SCOPED_TRACE("the region");
    LayerCanvas canvas(10, 10);
    canvas.polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
    canvas.atom.flush();
    canvas.renderer.addDirtyBox({2, 2}, {4, 4});
    geometry::Box region;
    ASSERT_TRUE(canvas.renderer.clippedDirty(region));
    // The dirty box 2 to 4 grows by one on each side. The upper bound is exclusive, so the region
    // covers the pixels 1 to 4.
    EXPECT_EQ(region, (geometry::Box{1, 1, 5, 5}));
    canvas.renderer.markSpans();
    EXPECT_EQ(canvas.at(4, 4), 1);  // the walk ends inside the square
    Frame frame(10, 10, white);
    canvas.renderer.compose(frame.pixmap, colours, 255);
    EXPECT_EQ(frame.at(4, 4), fill);
    EXPECT_EQ(frame.at(5, 5), white);
    EXPECT_EQ(canvas.at(5, 5), 1);
    EXPECT_EQ(canvas.at(4, 4), 0);
    // Pixels of the square beyond the region are still in the buffer.
    EXPECT_FALSE(canvas.renderer.isClear());
  }
  {
    SCOPED_TRACE("nothing dirty");
    LayerCanvas canvas(10, 10);
    canvas.polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
    canvas.atom.flush();
    Frame frame(10, 10, white);
    canvas.renderer.compose(frame.pixmap, colours, 255);
    EXPECT_EQ(frame.count(white), 100);
    // Without a dirty box the 4 by 4 square stays in the buffer, undrawn and uncleared.
    EXPECT_EQ(canvas.setPixels().size(), 16u);
    // A box wholly outside the buffer leaves no region: the buffer and the
    // rectangle stay as they are.
    canvas.renderer.addDirtyBox({20, 20}, {30, 30});
    canvas.renderer.compose(frame.pixmap, colours, 255);
    EXPECT_EQ(frame.count(white), 100);
    EXPECT_EQ(canvas.setPixels().size(), 16u);
    EXPECT_FALSE(canvas.renderer.dirty().empty);
  }
}

// Marking and composing in one pass leaves the same pixels and the same
// bytes as the two passes one after the other.
TEST(RendererOutlineTest, OnePassEqualsMarkingThenComposing) {
  using Draw = void (*)(LayerCanvas&);
  // One drawing with its region, opacity and frame size. The drawing is a function, so that it can
  // be repeated on two canvases.
  struct Case {
    const char* name;
    int mode;
    Draw draw;
    geometry::Box dirty;
    std::uint32_t opacity = 255;
    P target{24, 20};  // the frame's size
  };
  const Draw touching = [](LayerCanvas& c) {
    c.polygon({{2, 2}, {9, 2}, {9, 9}, {2, 9}});
    c.atom.flush();
    c.atom.setLayer(1);
    c.polygon({{9, 4}, {20, 4}, {20, 12}, {9, 12}});
    c.atom.flush();
    c.stroke({{0, 17}, {23, 15}}, 2);
  };
  const Draw apart = [](LayerCanvas& c) {
    c.polygon({{0, 0}, {6, 0}, {6, 3}, {0, 3}});
    c.atom.flush();
    c.polygon({{12, 10}, {24, 10}, {24, 20}, {12, 20}});
    c.atom.flush();
  };
  // In the mask mode the two squares share the pixels 8 to 13 both ways, where the bytes hold both
  // layers.
  const Draw overlapping = [](LayerCanvas& c) {
    c.polygon({{1, 1}, {14, 1}, {14, 14}, {1, 14}});
    c.atom.flush();
    c.atom.setLayer(2);
    c.polygon({{8, 6}, {22, 6}, {22, 19}, {8, 19}});
    c.atom.flush();
  };
  const std::vector<Case> cases{
      {"touching layers", Renderer::kIndexMode, touching, {0, 0, 24, 20}},
      {"rows apart, runs at the buffer's edges", Renderer::kIndexMode, apart, {0, 0, 24, 20}},
      {"a region cutting the shapes", Renderer::kIndexMode, touching, {4, 3, 14, 10}},
      {"translucent", Renderer::kIndexMode, touching, {0, 0, 24, 20}, 160},
      {"areas", Renderer::kMaskMode, overlapping, {0, 0, 24, 20}},
      {"a frame smaller than the buffer", Renderer::kIndexMode, touching, {0, 0, 24, 20}, 255, {15, 11}},
  };
  // Three colours for each of the layers 0 and 1, and two for layer 2, whose third is left out.
  const std::vector<nolt::Colour> colours{rgb(0x0000FF00), rgb(0x00000000), rgb(0x00FF00FF), rgb(0x00FF0000),
                                          rgb(0x00202020), rgb(0x00FF00FF), rgb(0x000000FF), rgb(0x00808080)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerCanvas twoPasses(24, 20, c.mode);
    LayerCanvas onePass(24, 20, c.mode);
    Frame twoFrame(c.target.x, c.target.y, 0x00FFFFFF);
    Frame oneFrame(c.target.x, c.target.y, 0x00FFFFFF);
    for (LayerCanvas* canvas : {&twoPasses, &onePass}) {
      c.draw(*canvas);
      canvas->renderer.addDirtyBox({c.dirty.minX, c.dirty.minY}, {c.dirty.maxX, c.dirty.maxY});
    }
    // The outline has to be marked before composing, which clears the bytes the marking reads.
    twoPasses.renderer.markSpans();
    twoPasses.renderer.compose(twoFrame.pixmap, colours, c.opacity);
    onePass.renderer.composeOutlined(oneFrame.pixmap, colours, c.opacity);
    EXPECT_EQ(oneFrame.words, twoFrame.words);
    // The leftover bytes are compared too: with a small region, or a frame smaller than the
    // buffer, equal pixels alone would not show that both ways clear the same bytes.
    EXPECT_EQ(onePass.bytes(), twoPasses.bytes());
    EXPECT_TRUE(onePass.renderer.dirty().empty);
    // Something must have been drawn, since two untouched frames would also be equal.
    EXPECT_NE(oneFrame.count(0x00FFFFFF), c.target.x * c.target.y);
  }
}

TEST(RendererTest, SizeAndAddressing) {
  Renderer renderer(Renderer::kIndexMode);
  // Before the first setSize there is no buffer to point into.
  EXPECT_EQ(renderer.bytePointer(0, 0), nullptr);
  renderer.setSize(5, 4);
  // A box with a missing corner is ignored as a whole.
  renderer.addDirtyBox({1, 1}, kMissingPoint);
  EXPECT_TRUE(renderer.dirty().empty);
  // The corners may come in either order; (3, 2) and (1, 1) become the box 1, 1 to 3, 2.
  renderer.addDirtyBox({3, 2}, {1, 1});
  EXPECT_EQ(renderer.dirty().box(), (geometry::Box{1, 1, 3, 2}));
  // Inflating does not cut the box to the 5 by 4 buffer, so it may reach below zero.
  EXPECT_EQ(renderer.inflateDirty(2).box(), (geometry::Box{-1, -1, 5, 4}));
  std::uint8_t* row = renderer.bytePointer(0, 2);
  // x is held within 0 and the width: -3 becomes 0 and 9 becomes 5, one past the row's last pixel
  // and thus usable as an end but not as a pixel. A row outside the buffer gives null instead.
  EXPECT_EQ(renderer.bytePointer(-3, 2), row);
  EXPECT_EQ(renderer.bytePointer(9, 2), row + 5);
  EXPECT_EQ(renderer.bytePointer(0, 4), nullptr);
  EXPECT_EQ(renderer.bytePointer(0, -1), nullptr);
  *row = 7;
  renderer.setSize(5, 4);  // same size: contents kept, dirty emptied
  EXPECT_TRUE(renderer.dirty().empty);
  EXPECT_EQ(*renderer.bytePointer(0, 2), 7);
  renderer.setSize(0, 4);
  EXPECT_EQ(renderer.bytePointer(0, 2), nullptr);
}

TEST(ThickSegmentTest, WorkedNumbers) {
  struct Case {
    const char* name;
    int depth;
    P from, to;
    int width;
    std::string expected;  // the corners and the width, or "none"
  };
  // At width 3 the flat segment spans y from -2 to 1, three rows with the larger part above the
  // line. The wide tilted one is 112 - 87 = 25 across at y = 400 and 110 - 89 = 21 at y = 300; the
  // width it reports is the one at its start.
  std::vector<Case> cases{
      {"flat, horizontal", 0, {0, 0}, {10, 0}, 3, "0,-2 0,1 10,1 10,-2 w3"},
      {"flat, vertical", 0, {0, 0}, {0, 10}, 4, "2,0 -2,0 -2,10 2,10 w4"},
      {"flat, length 0", 0, {4, 4}, {4, 4}, 3, "none"},
      // Thinner than a pixel at both ends (widths (1, 0) at the top rows).
      {"tilted, thin", ThickSegment::kTiltedDepth, {0, 0}, {10, 10}, 2, "none"},
      {"tilted, no width at all", ThickSegment::kTiltedDepth, {0, 0}, {10, 0}, 1, "none"},
      {"tilted, wide", ThickSegment::kTiltedDepth, {100, 400}, {100, 300}, 10, "87,400 112,400 110,300 89,300 w25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThickSegment segment(800, 480, c.depth, ThickSegment::kTiltedScale);
    std::string got = "none";
    // The corners are read only after build has succeeded; false means that there is nothing to
    // draw, for a length of 0 or a width that vanishes.
    if (segment.build(c.from.x, c.from.y, c.to.x, c.to.y, c.width)) {
      P corners[4];
      segment.corners(corners);
      got = pixelText({corners[0], corners[1], corners[2], corners[3]}) + " w" + std::to_string(segment.width());
    }
    EXPECT_EQ(got, c.expected);
  }
  // The flat quadrilateral of width 3 fills the rows -2, -1 and 0.
  LayerCanvas canvas(12, 4);
  // The first case's corners moved down by three rows, so that they lie inside the buffer: 3 rows
  // of 10 pixels make the 30 counted below.
  P shifted[4] = {{0, 1}, {0, 4}, {10, 4}, {10, 1}};
  canvas.atom.addPolygon(shifted, 4);
  canvas.atom.flush();
  EXPECT_EQ(canvas.setPixels().size(), 30u);

  // Widths grow towards the bottom; the sums stay exact where 32 bits would
  // overflow.
  ThickSegment tilted(800, 480, ThickSegment::kTiltedDepth, ThickSegment::kTiltedScale);
  EXPECT_EQ(tilted.widthAt({0, 0}, 10), (P{9, 1}));
  EXPECT_EQ(tilted.widthAt({0, 480}, 10), (P{29, 19}));
  EXPECT_EQ(tilted.widthAt({0, 1000}, 1000), (P{5083, 5798}));  // 1220^2 * 3000 needs 33 bits
  // At depth 0 the width is the same at any height, here 1000 even below the screen.
  ThickSegment flat(800, 480, 0, ThickSegment::kTiltedScale);
  EXPECT_EQ(flat.widthAt({0, 1000}, 1000), (P{1000, 1000}));
}

TEST(ThickSegmentTest, Caps) {
  ThickSegment flat(800, 480, 0, ThickSegment::kTiltedScale);
  ThickSegment::Cap cap;
  // A fresh cap holds recognisable unset values rather than zeros, which would be a valid point.
  EXPECT_EQ(cap.cornerA, kMissingPoint);
  EXPECT_EQ(cap.widths, (P{ThickSegment::kUnset, ThickSegment::kUnset}));
  ASSERT_TRUE(flat.build(0, 0, 10, 0, 3));
  flat.startCap(cap);
  // The start cap takes the first two corners of the quadrilateral and points along the segment.
  // Its widths stay at the unset value, since a flat segment does not vary in width.
  EXPECT_EQ(pixelText({cap.cornerA, cap.cornerB, cap.direction, cap.widths}), "0,-2 0,1 10,0 -2147483648,-2147483648");
  EXPECT_EQ(cap.doubledLength, 20);
  flat.endCap(cap);
  // The end cap takes the other two corners in their own order and points back along the segment,
  // so its direction is (-10, 0).
  EXPECT_EQ(pixelText({cap.cornerA, cap.cornerB, cap.direction}), "10,1 10,-2 -10,0");

  ThickSegment tilted(800, 480, ThickSegment::kTiltedDepth, ThickSegment::kTiltedScale);
  ASSERT_TRUE(tilted.build(100, 400, 100, 300, 10));
  tilted.startCap(cap);
  // A tilted segment does fill in the widths, each cap with those of its own end.
  EXPECT_EQ(cap.widths, tilted.widthAt({100, 400}, 10));
  tilted.endCap(cap);
  EXPECT_EQ(cap.widths, tilted.widthAt({100, 300}, 10));
  // The segment runs up from y = 400 to 300, so the direction back from its end is (0, 100).
  EXPECT_EQ(cap.direction, (P{0, 100}));
}

}  // namespace
}  // namespace ptolemaios
