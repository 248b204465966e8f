#include "render/collider.h"

#include <algorithm>
#include <climits>

#include "render/label_candidates.h"

namespace laytext_engine {
namespace {

// The larger side of a leaf.
constexpr std::int32_t kLeafSide = 50;

// Boxes apart cannot hold overlapping fragments; most stored fragments are
// passed over by this test alone.
bool boxesMeet(const geometry::Box& a, const geometry::Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

}  // namespace

quadCell::quadCell(const geometry::Box& area)
    : splitX(area.minX + (area.maxX - area.minX) / 2), splitY(area.minY + (area.maxY - area.minY) / 2) {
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
  if (splitX < box.minX) return {false, true, false, true};
  if (box.maxX < splitX) return {true, false, true, false};
  if (box.maxY < splitY) return {true, true, false, false};
  if (splitY < box.minY) return {false, false, true, true};
  return {true, true, true, true};
}

void quadCell::insert(const fragment& piece) {
  const geometry::Box box = piece.boundingBox();
  quadCell* cell = this;
  ++cell->storedBelow;
  for (quadCell* child; (child = cell->childContaining(box)) != nullptr;) {
    cell = child;
    ++cell->storedBelow;
  }
  cell->fragments.push_back(piece);
  cell->boxes.push_back(box);
  cell->shapes.emplace_back();
}

bool quadCell::anyOverlap(const fragment& piece, const geometry::Box& box,
                          std::optional<fragmentShape>& shape) const {
  const quadCell* cell = this;
  for (;;) {
    if (cell->storedBelow == 0) return false;
    for (std::size_t i = 0; i < cell->fragments.size(); ++i) {
      if (!boxesMeet(cell->boxes[i], box)) continue;
      if (!shape) shape.emplace(piece);
      std::optional<fragmentShape>& stored = cell->shapes[i];
      if (!stored) stored.emplace(cell->fragments[i]);
      // fragment::overlaps with the stored fragment as the one asked.
      if (stored->overlaps(*shape)) return true;
    }
    if (cell->storedBelow == static_cast<std::int32_t>(cell->fragments.size())) return false;
    const quadCell* child = cell->childContaining(box);
    if (child == nullptr) break;
    cell = child;
  }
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

collider::collider() : view_{INT_MIN, INT_MIN, INT_MAX, INT_MAX} {}

collider::~collider() = default;

void collider::setView(const geometry::Box& view) {
  if (root_ && view == view_) {
    root_->clearAll();
    return;
  }
  view_ = view;
  root_ = std::make_unique<quadCell>(view);
}

void collider::clear() {
  if (root_) root_->clearAll();
}

bool collider::collides(const labelCase& label) const {
  if (label.candidates.empty()) return false;
  for (const fragment& piece : label.current().fragments) {
    const geometry::Box box = piece.boundingBox();
    if (box.minX < view_.minX || box.minY < view_.minY || view_.maxX < box.maxX || view_.maxY < box.maxY) return true;
    std::optional<fragmentShape> shape;
    if (root_ && root_->anyOverlap(piece, box, shape)) return true;
  }
  return false;
}

void collider::insert(const labelCase& label) {
  if (!root_ || label.candidates.empty()) return;
  for (const fragment& piece : label.current().fragments) root_->insert(piece);
}

}  // namespace laytext_engine
