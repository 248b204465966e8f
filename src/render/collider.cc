/*
 * Decides whether a label fits by testing each fragment of its current candidate against the view
 * and then against the fragments already placed. A view has to be set first, as insert stores
 * nothing without a tree; after that, collides and insert are called label by label. Each placed
 * fragment goes into the quadtree, and the first ones also into a flat list that answers queries
 * while it is complete. Both stores compare boxes first and build exact shapes only for boxes that
 * meet, keeping them for later queries.
 */
#include "render/collider.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/label_candidates.h"

namespace laytext_engine {
namespace {

// The larger side of a leaf.
constexpr std::int32_t kLeafSide = 50;

// Boxes apart cannot hold overlapping fragments; most stored fragments are
// passed over by this test alone.
bool boxesMeet(const geometry::Box& a, const geometry::Box& b) {
  // Touching sides count as meeting: 0..10 and 10..20 go on to the shape test.
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Whether stored fragment `kept`, whose shape is `keptShape`, overlaps
// `piece`, whose shape is `shape`: fragment::overlaps with the stored
// fragment as the one asked. Each shape is made on first need and kept.
bool storedOverlaps(const fragment& kept, std::optional<fragmentShape>& keptShape, const fragment& piece,
                    std::optional<fragmentShape>& shape) {
  // `shape` lasts for one query piece, while `keptShape` stays in the store. Const queries
  // therefore write to the store, and two of them must not run at once on the same collider.
  if (!shape) shape.emplace(piece);
  if (!keptShape) keptShape.emplace(kept);
  return keptShape->overlaps(*shape);
}

}  // namespace

quadCell::quadCell(const geometry::Box& area)
    : splitX(area.minX + (area.maxX - area.minX) / 2), splitY(area.minY + (area.maxY - area.minY) / 2) {
  // A view of 0..800 by 0..600 is halved four times, to leaves 50 wide, which makes 1 + 4 + 16 +
  // 64 + 256 = 341 cells. Neighbouring children share their split line.
  if (std::max(area.maxX - area.minX, area.maxY - area.minY) > kLeafSide) {
    leftTop = std::make_unique<quadCell>(geometry::Box{area.minX, area.minY, splitX, splitY});
    rightTop = std::make_unique<quadCell>(geometry::Box{splitX, area.minY, area.maxX, splitY});
    leftBottom = std::make_unique<quadCell>(geometry::Box{area.minX, splitY, splitX, area.maxY});
    rightBottom = std::make_unique<quadCell>(geometry::Box{splitX, splitY, area.maxX, area.maxY});
  }
  fragments.reserve(10);
  boxes.reserve(10);
  shapes.reserve(10);
}

quadCell::~quadCell() = default;

quadCell* quadCell::childContaining(const geometry::Box& box) const {
  if (!leftTop) return nullptr;
  // The comparisons are strict: with splitX at 400, a box from 401 can go right, but one from 400
  // stays in this cell. That is why a query has to look at the fragments of each cell it passes.
  if (splitX < box.minX) {
    if (splitY < box.minY) return rightBottom.get();
    if (box.maxY < splitY) return rightTop.get();
    return nullptr;
  }
  if (box.maxX < splitX) {
    if (splitY < box.minY) return leftBottom.get();
    if (box.maxY < splitY) return leftTop.get();
  }
  return nullptr;
}

std::array<bool, 4> quadCell::touchedChildren(const geometry::Box& box) const {
  if (!leftTop) return {false, false, false, false};
  // One axis is enough here: anyOverlap asks only when no single child holds the box, so a box
  // clear of splitX must reach splitY and with it both children on its side.
  if (splitX < box.minX) return {false, true, false, true};
  if (box.maxX < splitX) return {true, false, true, false};
  if (box.maxY < splitY) return {true, true, false, false};
  if (splitY < box.minY) return {false, false, true, true};
  return {true, true, true, true};
}

void quadCell::insert(const fragment& piece) {
  const geometry::Box box = piece.boundingBox();
  quadCell* cell = this;
  // Each cell on the way down is counted, the last one included, because queries and clearAll skip
  // a cell whose count is 0.
  ++cell->storedBelow;
  for (quadCell* child; (child = cell->childContaining(box)) != nullptr;) {
    cell = child;
    ++cell->storedBelow;
  }
  cell->fragments.push_back(piece);
  cell->boxes.push_back(box);
  // The empty shape keeps the three vectors in step, so that one index serves them all.
  cell->shapes.emplace_back();
}

bool quadCell::anyOverlap(const fragment& piece, const geometry::Box& box,
                          std::optional<fragmentShape>& shape) const {
  const quadCell* cell = this;
  for (;;) {
    if (cell->storedBelow == 0) return false;
    for (std::size_t i = 0; i < cell->fragments.size(); ++i) {
      if (boxesMeet(cell->boxes[i], box) && storedOverlaps(cell->fragments[i], cell->shapes[i], piece, shape)) {
        return true;
      }
    }
    // Everything counted here lies in this cell itself, so nothing is stored deeper. Leaves end
    // here too, which keeps the null children below from being reached.
    if (cell->storedBelow == static_cast<std::int32_t>(cell->fragments.size())) return false;
    const quadCell* child = cell->childContaining(box);
    if (child == nullptr) break;
    cell = child;
  }
  // The box straddles a split line, so the descent branches into each child it reaches.
  const std::array<bool, 4> touched = cell->touchedChildren(box);
  const quadCell* children[] = {cell->leftTop.get(), cell->rightTop.get(), cell->leftBottom.get(),
                                cell->rightBottom.get()};
  for (int i = 0; i < 4; ++i) {
    if (touched[i] && children[i]->anyOverlap(piece, box, shape)) return true;
  }
  return false;
}

void quadCell::clearAll() {
  if (storedBelow == 0) return;
  storedBelow = 0;
  fragments.clear();
  boxes.clear();
  shapes.clear();
  if (!leftTop) return;
  for (quadCell* child : {leftTop.get(), rightTop.get(), leftBottom.get(), rightBottom.get()}) child->clearAll();
}

void quadCell::destroyAll() {
  // leftTop alone tells whether a cell has children, so all four go together; the cell is a leaf
  // afterwards.
  leftTop.reset();
  rightTop.reset();
  leftBottom.reset();
  rightBottom.reset();
  fragments.clear();
  fragments.shrink_to_fit();
  boxes.clear();
  boxes.shrink_to_fit();
  shapes.clear();
  shapes.shrink_to_fit();
  storedBelow = 0;
}

std::int32_t quadCell::cellCount() const {
  if (!leftTop) return 1;
  return 1 + leftTop->cellCount() + rightTop->cellCount() + leftBottom->cellCount() + rightBottom->cellCount();
}

bool fragmentList::anyOverlap(const fragment& piece, const geometry::Box& box,
                              std::optional<fragmentShape>& shape) const {
  const auto test = [&](std::size_t i) { return storedOverlaps(fragments[i], shapes[i], piece, shape); };
#if defined(__SSE2__)
  // A box is apart when one of its sides lies beyond the opposite side of
  // `box`; the lanes of the four that are not are tested one by one.
  const __m128i queryMinX = _mm_set1_epi32(box.minX), queryMinY = _mm_set1_epi32(box.minY);
  const __m128i queryMaxX = _mm_set1_epi32(box.maxX), queryMaxY = _mm_set1_epi32(box.maxY);
  // The side arrays hold whole groups of four, so a load never runs past their end.
  for (std::size_t i = 0; i < minX.size(); i += 4) {
    const auto load = [i](const std::vector<std::int32_t>& side) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(side.data() + i));
    };
    const __m128i apart = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(load(minX), queryMaxX),
                                                    _mm_cmpgt_epi32(queryMinX, load(maxX))),
                                       _mm_or_si128(_mm_cmpgt_epi32(load(minY), queryMaxY),
                                                    _mm_cmpgt_epi32(queryMinY, load(maxY))));
    // One bit for each lane that is not apart: with lanes 0 and 2 apart the mask is 0101, meeting
    // becomes 1010, and the loop tests lane 1, clears its bit, then tests lane 3.
    int meeting = ~_mm_movemask_ps(_mm_castsi128_ps(apart)) & 0xF;
    for (; meeting != 0; meeting &= meeting - 1) {
      if (test(i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(meeting))))) return true;
    }
  }
  return false;
#else
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    if (minX[i] <= box.maxX && box.minX <= maxX[i] && minY[i] <= box.maxY && box.minY <= maxY[i] && test(i)) {
      return true;
    }
  }
  return false;
#endif
}

void fragmentList::push(const fragment& piece) {
  const geometry::Box box = piece.boundingBox();
  const std::size_t at = fragments.size();
  fragments.push_back(piece);
  shapes.emplace_back();
  // The fifth fragment has at = 4 and grows the sides from 4 to 8 entries, of which the last three
  // stay unused.
  if (at % 4 == 0) {
    // A new group of four, its unused lanes boxes that meet nothing.
    for (std::vector<std::int32_t>* side : {&minX, &minY}) side->insert(side->end(), 4, INT_MAX);
    for (std::vector<std::int32_t>* side : {&maxX, &maxY}) side->insert(side->end(), 4, INT_MIN);
  }
  minX[at] = box.minX;
  minY[at] = box.minY;
  maxX[at] = box.maxX;
  maxY[at] = box.maxY;
}

void fragmentList::clear() {
  fragments.clear();
  shapes.clear();
  minX.clear();
  minY.clear();
  maxX.clear();
  maxY.clear();
}

// Until setView is called, these limits let any fragment pass the view test, and there is no tree.
collider::collider() : view_{INT_MIN, INT_MIN, INT_MAX, INT_MAX} {}

collider::~collider() = default;

void collider::setView(const geometry::Box& view) {
  // The list and the count describe the tree's contents, so they are reset on both paths below.
  list_.clear();
  stored_ = 0;
  if (root_ && view == view_) {
    root_->clearAll();
    return;
  }
  view_ = view;
  root_ = std::make_unique<quadCell>(view);
}

void collider::clear() {
  list_.clear();
  stored_ = 0;
  if (root_) root_->clearAll();
}

bool collider::collides(const labelCase& label) const {
  if (label.candidates.empty()) return false;
  for (const fragment& piece : label.current().fragments) {
    const geometry::Box box = piece.boundingBox();
    // A fragment may touch the view's edge: with maxX at 800, one ending at 800 passes and one
    // ending at 801 collides.
    if (box.minX < view_.minX || box.minY < view_.minY || view_.maxX < box.maxX || view_.maxY < box.maxY) return true;
    std::optional<fragmentShape> shape;
    // Past the limit the list is empty and would find nothing, so the tree has to answer.
    if (stored_ <= kListedFragments ? list_.anyOverlap(piece, box, shape)
                                    : root_ && root_->anyOverlap(piece, box, shape)) {
      return true;
    }
  }
  return false;
}

void collider::insert(const labelCase& label) {
  if (!root_ || label.candidates.empty()) return;
  for (const fragment& piece : label.current().fragments) {
    root_->insert(piece);
    // The 128th fragment is still listed and the 129th empties the list. The count goes on rising,
    // so the list stays empty until clear or setView, and the tree, which received every fragment,
    // takes over complete.
    if (++stored_ <= kListedFragments) {
      list_.push(piece);
    } else if (stored_ == kListedFragments + 1) {
      list_.clear();
    }
  }
}

}  // namespace laytext_engine
