// VectAtom: turns vector primitives into layer bytes of a Renderer: filled
// polygons by scan conversion with the even-odd rule, thin polylines by
// Bresenham stepping with a brush of one to five pixels, filled discs and
// ellipses. In index mode the current layer value is stored, in mask mode it
// is ORed in; in any other mode nothing is written (tested per primitive).
// Given pixels to draw onto, the atom stores a colour into them instead of
// the value into the buffer, wherever the value would go and in either mode.
// Coordinates are pixels of the renderer's buffer; nothing is written
// outside it.
#ifndef AMBREL_RENDER_VECT_ATOM_H_
#define AMBREL_RENDER_VECT_ATOM_H_

#include <cstdint>
#include <vector>

#include "foundation/geometry/clipper.h"
#include "foundation/tm_point.h"

namespace ptolemaios {

class Renderer;

class VectAtom {
 public:
  // Layer 0's value is not set yet: value 0, brush 1.
  explicit VectAtom(Renderer* renderer);
  virtual ~VectAtom();
  VectAtom(const VectAtom&) = delete;
  VectAtom& operator=(const VectAtom&) = delete;

  // Selects layer `index` for the following primitives: value index + 1 in
  // index mode, bit 1 << index in mask mode; the value is kept in any other
  // mode. A layer the byte cannot hold (above 62, or 5 in mask mode) makes
  // every primitive write nothing until the next setLayer.
  void setLayer(std::int32_t index);
  std::uint8_t value() const { return value_; }
  std::int32_t lineType() const { return lineType_; }

  // From now on the primitives store `colour` into `pixels`, rows of the
  // buffer's width and as many as it has, and leave the buffer alone (null:
  // back to the buffer). Nothing is noted: a pixel is final once stored, so
  // the caller draws in the order in which the layer bytes would have been
  // composed, and only what composes to its fill colour alone.
  void drawOnto(std::uint32_t* pixels) { pixels_ = pixels; }
  void setColour(std::uint32_t colour) { colour_ = colour; }
  std::uint32_t* target() const { return pixels_; }
  bool drawsOntoPixels() const { return pixels_ != nullptr; }

  // Collects the edges of the closed polygon for the next flush; a last point
  // equal to the first adds no closing edge.
  void addPolygon(const TmPoint<int>* points, std::int32_t count);
  // Fills every polygon collected since the last flush at once, even-odd:
  // where they overlap an even number of times nothing is written. A row is
  // sampled at its upper boundary, a span covers the columns from the
  // rounded left crossing up to, not including, the rounded right one.
  void flush();
  // Fills the one closed polygon exactly as addPolygon and flush would;
  // a polygon whose rows each cross two edges (the quadrilaterals of wide
  // lines) is walked along its two sides without collecting edges.
  void fillPolygon(const TmPoint<int>* points, std::int32_t count);
  // Draws the polyline segment by segment with brush `lineType`: 1 the pixel,
  // 2 the pixel with its left, upper and upper-left neighbours, 3 the pixel
  // with its left, upper, lower and upper-right ones. Each brush keeps to
  // its own clip rectangle so that it stays inside the buffer; another
  // type draws nothing.
  void strokePolyline(const TmPoint<int>* points, std::int32_t count, std::int32_t lineType);
  // Pixels whose centres lie strictly inside the circle of `diameter`
  // around the centre's upper-left pixel corner.
  void fillDisc(TmPoint<int> centre, std::int32_t diameter);
  // Pixels whose centres lie inside the ellipse of width size.x and height
  // size.y, its boundary included.
  void fillEllipse(TmPoint<int> centre, TmPoint<int> size);

 private:
  // A polygon edge; rows are 16-bit, x in 16.16 fixed point.
  struct Edge {
    std::int16_t top;
    std::int16_t bottom;  // exclusive
    std::int32_t x;       // at the top row
    std::int32_t slope;   // dx per row
  };
  struct ActiveEdge {
    std::int16_t bottom;
    std::int32_t x;
    std::int32_t slope;
  };

  bool writes() const;
  static Edge edgeOf(TmPoint<int> a, TmPoint<int> b);
  void addEdge(TmPoint<int> a, TmPoint<int> b);
  // The fill of fillPolygon for a polygon of `count` corners (the closing
  // one not repeated) whose rows fall in one run from its top to its
  // bottom and back; false, nothing drawn, for any other.
  bool fillMonotone(const TmPoint<int>* points, std::int32_t count);
  // Calls body(write) with the writer of spans to the current target,
  // chosen once for a run of spans: write(y, x0, x1) writes columns x0..x1
  // (exclusive, x0 < x1, inside the buffer) of row y.
  template <typename Body>
  void withWriter(Body body);
  // Fills the rows row..end (exclusive, all inside the buffer) between two
  // active edges and steps them past the run.
  void fillBetween(ActiveEdge& a, ActiveEdge& b, std::int32_t row, std::int32_t end);
  // fillBetween's walk, each span handed to write(y, x0, x1).
  template <typename Write>
  void walkBetween(ActiveEdge& a, ActiveEdge& b, std::int32_t row, std::int32_t end, Write write);
  // Fills the spans of the sorted active edges on one row and steps them.
  void fillRow(std::int32_t row);
  void drawSegment(TmPoint<int> from, TmPoint<int> to);
  // Steps from `from` to `to` with brush kBrush over cells of type Cell:
  // layer bytes (set, or ORed in with kMask) or pixels.
  template <typename Cell, bool kMask, std::int32_t kBrush>
  void walkSegment(TmPoint<int> from, TmPoint<int> to);
  // Writes the pixels of the box centre - half .. centre + half (exclusive
  // above) for which inside(2 (x - cx) + 1, 2 (y - cy) + 1) holds; `inside`
  // must depend on u through |u| only and hold for every smaller |u| where
  // it holds (a disc or an ellipse around the centre).
  template <typename Inside>
  void fillWhere(TmPoint<int> centre, TmPoint<std::int64_t> half, Inside inside);
  // As fillWhere, with row y's reach (its columns centre.x - reach ..
  // centre.x + reach, exclusive) given by reachAt(y, cap); a reach above
  // `cap` reaches past the buffer.
  template <typename Reach>
  void fillReaching(TmPoint<int> centre, TmPoint<std::int64_t> half, Reach reachAt);
  // The largest k <= cap for which inside(2k - 1, v) holds, 0 for none.
  template <typename Inside>
  static std::int64_t reachOf(std::int64_t cap, std::int64_t v, Inside inside);
  // Writes brush kBrush at (x, y), `at` being its cell; brush 0 is the
  // current brush with every pixel tested against the buffer (buffers too
  // small for the brush's clip rectangle).
  template <typename Cell, bool kMask, std::int32_t kBrush>
  void plotBrush(Cell* at, std::int32_t x, std::int32_t y);

  Renderer* renderer_;
  std::uint32_t* pixels_ = nullptr;
  std::uint32_t colour_ = 0;
  std::uint8_t value_ = 0;
  bool layerFits_ = true;
  std::int32_t lineType_ = 1;
  bool brushChecked_ = false;
  Clipper<TmPoint<int>> clipper_;
  std::vector<Edge> edges_;
  std::vector<ActiveEdge> active_;
  // The reach of each row of the last disc filled, top row first.
  std::int32_t discDiameter_ = -1;
  std::vector<std::int32_t> discReach_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_VECT_ATOM_H_
