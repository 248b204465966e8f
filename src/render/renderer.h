// Renderer: the 8-bit layer buffer between vector drawing and pixels.
//
// The vector atom and the stamp brushes write layer bytes into a buffer of
// the frame's size; markSpans marks the outline pixels of the covered
// regions, and compose turns the bytes into pixels of the frame through a
// colour table built from the layers' colours, opaque or at an opacity, and
// clears what it composed. No byte carries partial coverage: vectors are not
// smoothed.
//
// A layer byte: 0 nothing drawn; bits 0-5 the layer (index mode: layer + 1
// of the line on top, layers 0-62; mask mode: bit k for area layer k, layers
// 0-5); kStampBit a stamp pixel (style colour); kOutlineBit an outline pixel
// (frame colour).
//
// Layer colours come in triples, one per layer in layer order: fill, frame,
// style.
//
// Between two compositions the dirty rectangle only grows, and every byte
// outside it must stay 0: composition clears exactly the region it
// processed.
//
// Each row also keeps which of its chunks (up to 64 stretches of at least
// 16 bytes) may hold non-zero bytes, so that marking and composing skip
// the rows a category leaves alone and the ends of the others. A byte
// written from zero to non-zero must be noted (noteSpan, noteBox) unless
// it was reached through bytePointer, which notes its whole row; bytes
// already non-zero may be changed through row() without a note.
#ifndef AMBREL_RENDER_RENDERER_H_
#define AMBREL_RENDER_RENDERER_H_

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/colour.h"
#include "foundation/geometry/box.h"

namespace ptolemaios {

class PixmapData;

class Renderer {
 public:
  enum Mode : std::int32_t { kIdle = 0, kIndexMode = 3, kMaskMode = 4 };
  static constexpr std::uint8_t kLayerBits = 0x3F;
  static constexpr std::uint8_t kStampBit = 0x40;
  static constexpr std::uint8_t kOutlineBit = 0x80;
  // The most layers a byte can tell apart in each mode.
  static constexpr std::int32_t kMaxIndexLayers = 63;
  static constexpr std::int32_t kMaxMaskLayers = 6;
  // The buffer is followed by this many zero bytes, which nothing draws
  // into: a writer may load and store back whole words that reach past the
  // last row's end.
  static constexpr std::int32_t kSlack = 16;

  // Idle (or in `mode`), no buffer, an empty dirty rectangle, a table of
  // transparent colours.
  Renderer() : Renderer(kIdle) {}
  explicit Renderer(std::int32_t mode);
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Set directly by the owner: index mode for a line category, mask mode for
  // an area category, idle after composing.
  std::int32_t mode;

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  // Empties the dirty rectangle; a new size discards the buffer and, when
  // both dimensions are positive, allocates a zeroed one.
  void setSize(std::int32_t width, std::int32_t height);

  // The layer byte at (x, y), x held to 0..width (width addresses the end
  // of the row); null for a row outside the buffer or without a buffer.
  // The whole row counts as written.
  std::uint8_t* bytePointer(std::int32_t x, std::int32_t y);
  std::uint8_t* bytePointer(TmPoint<int> point) { return bytePointer(point.x, point.y); }

  // The first byte of row y, null outside the buffer; nothing is noted.
  std::uint8_t* row(std::int32_t y) {
    return layerBuffer_ && y >= 0 && y < height_ ? layerBuffer_.get() + static_cast<std::size_t>(y) * width_ : nullptr;
  }
  // Notes bytes x0..x1 (exclusive) of row y as written; all inside the
  // buffer, x0 < x1.
  void noteSpan(std::int32_t y, std::int32_t x0, std::int32_t x1) {
    rowChunks_[static_cast<std::size_t>(y)] |= chunksOf(x0, x1 - 1);
  }
  // Notes the columns x0..x1 (inclusive, each inside the buffer) of rows
  // y0..y1 (inclusive, inside the buffer) as written.
  void noteBox(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const std::uint64_t chunks = chunksOf(x0, x1);
    for (std::int32_t y = y0; y <= y1; ++y) rowChunks_[static_cast<std::size_t>(y)] |= chunks;
  }

  // True when every byte is 0. Noted chunks found to hold only zeros (a
  // composition leaves those reaching past its region noted) are unnoted
  // on the way.
  bool isClear();

  const geometry::Rect& dirty() const { return dirty_; }
  // True when the dirty rectangle is empty or a single point.
  bool isDirtyEmpty() const { return dirty_.isEmptyOrPoint(); }
  // Unites the dirty rectangle with the box of two corners (in any order);
  // a missing corner makes the box be ignored.
  void addDirtyBox(TmPoint<int> a, TmPoint<int> b);
  // Grows a non-empty dirty rectangle by `margin` on every side.
  const geometry::Rect& inflateDirty(std::int32_t margin);
  // The region to process, as minX <= x < maxX, minY <= y < maxY: the dirty
  // rectangle reaching one pixel further up and left, held to the buffer.
  // False when it holds no pixel.
  bool clippedDirty(geometry::Box& region) const;

  // Marks outline pixels over the region: every change between a zero and
  // a non-zero byte along a column, then along a row, sets kOutlineBit on
  // the non-zero byte. Changes between layers are not outlines, and a run
  // reaching the region's first or last byte is not marked there.
  void markSpans();

  // markSpans then compose in one pass over the region: each row is marked
  // into a copy, composed from it, and cleared once the row below it is
  // marked.
  void composeOutlined(PixmapData& target, std::span<const nolt::Colour> layerColours, std::uint32_t opacity);

  // Composes the region onto `target` (pixel (x, y) under byte (x, y)) with
  // the colour table for the mode, opaque at opacity 255, else each pixel
  // keeping a weight of itself; zero bytes leave pixels alone. The region
  // is then cleared and the dirty rectangle emptied. Nothing at all happens
  // when the region is empty. Only the first 63 (index) or 6 (mask) layers
  // get colours.
  void compose(PixmapData& target, std::span<const nolt::Colour> layerColours, std::uint32_t opacity);

  // The colour table and the weights of the last composition.
  const nolt::Colour& colourAt(std::uint8_t layerByte) const { return colours_[layerByte]; }
  std::int32_t alphaAt(std::uint8_t layerByte) const { return alphas_[layerByte]; }

 private:
  // How the rows of a composition are composed: the gathered ways are
  // those of AVX2.
  enum class Way { kGathered, kOpaque, kBlended, kGatheredBlend };
  // Builds the colour table for the mode and opacity.
  Way prepareTable(std::span<const nolt::Colour> layerColours, std::uint32_t opacity);
  // Composes bytes[x0..x1) of row y (`bytes` addressing the row from its
  // first column) onto the pixels the target has there.
  void composeStretch(const std::uint8_t* bytes, PixmapData& target, Way way, std::int32_t y, std::int32_t x0,
                      std::int32_t x1) const;
  // Clears bytes x0..x1 (exclusive) of row y, composed over the region r,
  // and keeps noted the chunks reaching past r.
  void clearStretch(const geometry::Box& r, std::int32_t y, std::int32_t x0, std::int32_t x1);
  // Composes bytes[x..end) onto pixels[x..end), opaque or blended with the
  // weights of the table; zero bytes leave their pixels alone.
  void composeRow(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end) const;
  // Composes the eight bytes of a non-zero layer word (in memory order)
  // onto pixels[0..8) opaque.
  void composeWord(std::uint64_t word, std::uint32_t* pixels) const;
  void blendRow(const std::uint8_t* bytes, std::uint32_t* pixels, std::int32_t x, std::int32_t end) const;
  void buildIndexTable(std::span<const nolt::Colour> layerColours, std::int32_t layers);
  void buildMaskTable(std::span<const nolt::Colour> layerColours, std::int32_t layers);
  void buildIndexTableAlpha(std::span<const nolt::Colour> layerColours, std::int32_t layers, std::uint32_t opacity);
  void buildMaskTableAlpha(std::span<const nolt::Colour> layerColours, std::int32_t layers, std::uint32_t opacity);

  // The chunks holding columns a..b (inclusive, a <= b).
  std::uint64_t chunksOf(std::int32_t a, std::int32_t b) const {
    return (~std::uint64_t{0} >> (63 - (b >> chunkShift_))) & (~std::uint64_t{0} << (a >> chunkShift_));
  }
  // The columns x0..x1 (exclusive) from the first to the last noted chunk
  // of row y, held to minX..maxX; false when none is noted there.
  bool notedStretch(std::int32_t y, std::int32_t minX, std::int32_t maxX, std::int32_t& x0, std::int32_t& x1) const;
  // The noted chunks of row y that reach outside minX..maxX (exclusive).
  std::uint64_t chunksOutside(std::int32_t y, std::int32_t minX, std::int32_t maxX) const;

  std::unique_ptr<std::uint8_t[]> layerBuffer_;
  // A row's stretch and its two guard bytes, for markSpans.
  std::unique_ptr<std::uint8_t[]> rowCopy_;
  // A row as marked by composeOutlined, addressed by column.
  std::unique_ptr<std::uint8_t[]> markedRow_;
  // Per row, bit k set when chunk k (columns k << chunkShift_ and on) may
  // hold non-zero bytes.
  std::unique_ptr<std::uint64_t[]> rowChunks_;
  std::int32_t chunkShift_ = 4;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  geometry::Rect dirty_;
  nolt::Colour colours_[256];
  // The table's words, for the gathering composition.
  std::uint32_t colourValues_[256] = {};
  std::int32_t alphas_[256] = {};
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_RENDERER_H_
