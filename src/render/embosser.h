// Embosser: a stamp pattern, a small grid of cells that edits the layer
// bytes of a Renderer after lines and areas were written and before they are
// composed. A cell 0 erases the byte under it, 2 marks it with the stamp
// bit, any other value keeps it; bytes that are 0 (nothing drawn) stay 0.
// Raster patterns are tiled over areas, anchored at the buffer's top-left
// corner; vector patterns are stamped along lines at a fixed spacing, in
// the turned copy that follows each segment's direction.
//
// Pattern texts (',' or ';' between fields, the letter in either case):
//   "I"                          the identity (no cells, no effect)
//   "R,w,h,cells"                raster; each character of the cell text
//                                gives two cells by its place k in
//                                "024613578": k / 3 and k mod 3
//   "V,w,l,n,m,commands"         vector: n turned copies of a grid of side
//                                s = (isqrt(w^2 + l^2) rounded down to even)
//                                + 2, stamped every l pixels; each copy is
//                                value 1, a disc of value m when m is not 1,
//                                then the commands "L,value,width,x1,y1,x2,y2",
//                                "B,value,x1,y1,x2,y2" and "C,value,x,y,d"
//                                about the grid's centre, y upwards.
#ifndef AMBREL_RENDER_EMBOSSER_H_
#define AMBREL_RENDER_EMBOSSER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tm_point.h"

namespace ptolemaios {

class Renderer;

class Embosser {
 public:
  enum Kind : std::int32_t { kIdentity = 0, kRaster = 1, kVector = 2 };

  virtual ~Embosser() = default;

  // Makes the pattern from `text`. False when the text is no pattern at all
  // (empty, or an unknown first letter). A raster or vector text that cannot
  // be read (missing separators, an unknown command, sizes, spacing or
  // counts of 0 or less, or a grid too large) gives the identity named "I".
  bool parse(std::u16string_view text);

  // Stamps a vector pattern along the polyline: the first stamp half a
  // spacing from the start, then every spacing, across segment ends.
  // Nothing when the renderer's dirty area is empty or a point.
  void stampAlong(Renderer& renderer, const TmPoint<int>* points, std::int32_t count) const;
  // Applies a raster pattern over the renderer's dirty region to the bytes
  // with bit `bit` set.
  void tile(Renderer& renderer, std::int32_t bit) const;
  // Applies the grid `cells` centred on `point`, clipped to the buffer.
  void stampAt(Renderer& renderer, TmPoint<int> point, const std::uint8_t* cells) const;

  const std::u16string& name() const { return name_; }
  Kind kind() const { return kind_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t spacing() const { return spacing_; }
  std::int32_t variants() const { return variants_; }
  // Variant `variant`'s grid, width x height cells row by row.
  const std::uint8_t* cells(std::int32_t variant) const {
    return cells_.data() + static_cast<std::size_t>(variant) * width_ * height_;
  }

 private:
  bool parseRaster(std::u16string_view text, std::size_t& pos);
  bool parseVector(std::u16string_view text, std::size_t& pos);
  void becomeIdentity();
  // Lays out runs_ from a raster pattern's cells.
  void buildRuns();

  std::u16string name_;
  std::vector<std::uint8_t> cells_;
  // A raster pattern's rows, each repeated to runLength_ cells (a multiple
  // of the width), for tiling.
  std::vector<std::uint8_t> runs_;
  std::int32_t runLength_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t spacing_ = 0;
  std::int32_t variants_ = 0;
  Kind kind_ = kIdentity;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_EMBOSSER_H_
