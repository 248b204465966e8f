// collider: whether a label's current candidate may be placed, that is
// whether none of its fragments leaves the view or overlaps a fragment
// placed earlier in the frame. Placed fragments live in a quadtree over the
// view, built in full down to cells whose larger side is at most 50 pixels
// when the view changes, and only emptied between frames of the same view.
#ifndef AMBREL_RENDER_COLLIDER_H_
#define AMBREL_RENDER_COLLIDER_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/geometry/box.h"
#include "render/glyph_fragment.h"

namespace laytext_engine {

class labelCase;

// A cell of the quadtree: the fragments whose box lies strictly inside its
// quadrant but in no child's, and either four children or none.
struct quadCell {
  // The cell over the box (bounds included) and, while its larger side
  // exceeds 50, its four children.
  explicit quadCell(const geometry::Box& area);
  ~quadCell();
  quadCell(const quadCell&) = delete;
  quadCell& operator=(const quadCell&) = delete;

  // The child whose quadrant holds `box` without touching a split line;
  // null when there is none.
  quadCell* childContaining(const geometry::Box& box) const;
  // Which of leftTop, rightTop, leftBottom, rightBottom the box reaches.
  std::array<bool, 4> touchedChildren(const geometry::Box& box) const;
  // Stores the fragment in the deepest cell that holds its box.
  void insert(const fragment& piece);
  // Whether a stored fragment overlaps `piece` (whose box is `box`); cells
  // with nothing stored at or below them are passed over. `shape` is the
  // piece's shape once made: it is made when a stored box first meets `box`.
  bool anyOverlap(const fragment& piece, const geometry::Box& box, std::optional<fragmentShape>& shape) const;
  // Empties every cell's list, keeping the cells; only the cells with
  // something stored at or below them are visited.
  void clearAll();
  // Frees the children and the list.
  void destroyAll();
  // This cell and all below it.
  std::int32_t cellCount() const;

  std::vector<fragment> fragments;
  // The bounding boxes of `fragments`, in the same order: most stored
  // fragments are passed over by a box test alone.
  std::vector<geometry::Box> boxes;
  // The shapes of `fragments`, in the same order, each made when a box
  // first meets the fragment's: most are never needed.
  mutable std::vector<std::optional<fragmentShape>> shapes;
  // The fragments stored in this cell and all below it.
  std::int32_t storedBelow = 0;
  std::unique_ptr<quadCell> leftTop;
  std::unique_ptr<quadCell> rightTop;
  std::unique_ptr<quadCell> leftBottom;
  std::unique_ptr<quadCell> rightBottom;
  std::int32_t splitX;
  std::int32_t splitY;
};

// The fragments stored in a collider while they are few, in storing order,
// their boxes' sides in four arrays that a query scans four boxes at a
// time: below some hundred fragments that beats the descent of the tree.
struct fragmentList {
  // Whether a listed fragment overlaps `piece` (whose box is `box`), as
  // quadCell::anyOverlap answers; `shape` as there.
  bool anyOverlap(const fragment& piece, const geometry::Box& box, std::optional<fragmentShape>& shape) const;
  void push(const fragment& piece);
  void clear();

  std::vector<fragment> fragments;
  // Padded to whole groups of four with boxes that meet none.
  std::vector<std::int32_t> minX, minY, maxX, maxY;
  // Made when a box first meets the fragment's, as in the tree.
  mutable std::vector<std::optional<fragmentShape>> shapes;
};

class collider {
 public:
  collider();
  virtual ~collider();
  collider(const collider&) = delete;
  collider& operator=(const collider&) = delete;

  // Makes `view` (bounds included) current: an unchanged view keeps its
  // tree and empties it, another one gets a new tree.
  void setView(const geometry::Box& view);
  // Empties the tree, keeping its cells.
  void clear();
  // Whether a fragment of the case's current candidate leaves the view or
  // overlaps a stored one. A candidate without fragments never collides.
  bool collides(const labelCase& label) const;
  // Stores the fragments of the case's current candidate; needs a view.
  void insert(const labelCase& label);

  const quadCell* root() const { return root_.get(); }
  const geometry::Box& view() const { return view_; }

  // Up to this many stored fragments are also listed, and queries scan the
  // list instead of descending the tree.
  static constexpr std::size_t kListedFragments = 128;

 private:
  std::unique_ptr<quadCell> root_;
  geometry::Box view_;
  // All stored fragments while there are at most kListedFragments; more
  // empty it until the tree is emptied.
  fragmentList list_;
  std::size_t stored_ = 0;
};

}  // namespace laytext_engine

#endif  // AMBREL_RENDER_COLLIDER_H_
