// Collider: the quadtree's shape, the view test, storing and searching
// across split lines, and agreement with a linear scan.
#include "render/collider.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/label_candidates.h"

namespace {

using laytext_engine::collider;
using laytext_engine::fragment;
using laytext_engine::labelCase;

// A label whose current candidate holds the fragments.
labelCase placed(const std::vector<fragment>& fragments) {
  labelCase label(u"label");
  label.candidates.resize(1);
  label.candidates[0].fragments = fragments;
  return label;
}

labelCase across(TmPoint<int> a, TmPoint<int> b, std::int32_t height = 10) {
  return placed({fragment(0, 4, height, a, b)});
}

TEST(ColliderTest, CellsDownToFiftyPixels) {
  const struct {
    std::int32_t width, height, cells;
  } cases[] = {{320, 240, 85}, {640, 480, 341}, {50, 50, 1}, {51, 50, 5}};
  for (const auto& c : cases) {
    collider tree;
    tree.setView({0, 0, c.width, c.height});
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(tree.root()->cellCount(), c.cells) << c.width << " x " << c.height;
  }
}

TEST(ColliderTest, ViewBorderAndUnsetView) {
  collider tree;
  // Before the first view nothing leaves it and nothing is stored.
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_FALSE(tree.collides(across({-5000, 0}, {-4000, 0})));
  tree.insert(across({0, 0}, {10, 0}));

  tree.setView({0, 0, 320, 240});
  // Box {10, 0, 100, 10}: touching the top border is inside.
  EXPECT_FALSE(tree.collides(across({10, 5}, {100, 5})));
  EXPECT_TRUE(tree.collides(across({10, 4}, {100, 4})));
  EXPECT_FALSE(tree.collides(across({220, 235}, {320, 235})));
  EXPECT_TRUE(tree.collides(across({220, 235}, {321, 235})));
  EXPECT_FALSE(tree.collides(placed({})));
  labelCase none(u"x");
  EXPECT_FALSE(tree.collides(none));
}

TEST(ColliderTest, BoxesOnSplitLinesStayInTheirCell) {
  collider tree;
  tree.setView({0, 0, 320, 240});
  const laytext_engine::quadCell& root = *tree.root();
  ASSERT_EQ(root.splitX, 160);
  ASSERT_EQ(root.splitY, 120);
  // Box {160, 50, 200, 60} touches the vertical split: it stays in the root.
  tree.insert(across({160, 55}, {200, 55}));
  EXPECT_EQ(root.fragments.size(), 1u);
  // Strictly right of it: into the right top child.
  tree.insert(across({170, 30}, {200, 30}));
  EXPECT_EQ(root.fragments.size(), 1u);
  EXPECT_EQ(root.rightTop->fragments.size() + root.rightTop->leftTop->fragments.size() +
                root.rightTop->rightTop->fragments.size() + root.rightTop->leftBottom->fragments.size() +
                root.rightTop->rightBottom->fragments.size(),
            1u);
  // A box on the split line finds fragments on both sides of it.
  EXPECT_TRUE(tree.collides(across({150, 30}, {175, 30})));
  tree.insert(across({100, 90}, {150, 90}));
  EXPECT_TRUE(tree.collides(across({140, 90}, {165, 90})));
  EXPECT_FALSE(tree.collides(across({100, 200}, {200, 200})));
}

TEST(ColliderTest, SameViewKeepsTheTreeAndEmptiesIt) {
  collider tree;
  tree.setView({0, 0, 320, 240});
  const laytext_engine::quadCell* root = tree.root();
  tree.insert(across({10, 30}, {60, 30}));
  EXPECT_TRUE(tree.collides(across({20, 30}, {70, 30})));
  tree.setView({0, 0, 320, 240});
  EXPECT_EQ(tree.root(), root);
  EXPECT_FALSE(tree.collides(across({20, 30}, {70, 30})));
  tree.insert(across({10, 30}, {60, 30}));
  tree.clear();
  EXPECT_FALSE(tree.collides(across({20, 30}, {70, 30})));
  tree.setView({0, 0, 321, 240});
  EXPECT_NE(tree.root(), root);
  EXPECT_EQ(tree.view(), (geometry::Box{0, 0, 321, 240}));
}

// Random labels, tried and stored in `frames` frames of `placements` each,
// collide exactly where a scan of all stored fragments says; the count of
// collisions.
int collisionsAgainstALinearScan(unsigned seed, int frames, int placements) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> x(-20, 820), y(-20, 500), step(-60, 60), height(4, 24);
  const geometry::Box view{0, 0, 800, 480};
  collider tree;
  int collisions = 0;
  for (int frame = 0; frame < frames; ++frame) {
    tree.setView(view);
    std::vector<fragment> stored;
    for (int i = 0; i < placements; ++i) {
      std::vector<fragment> pieces;
      TmPoint<int> a{x(random), y(random)};
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
        const TmPoint<int> b{a.x + step(random), a.y + step(random) / 3};
        pieces.emplace_back(0, 3, height(random), a, b);
        a = b;
      }
      const labelCase label = placed(pieces);
      bool expected = false;
      for (const fragment& piece : pieces) {
        const geometry::Box box = piece.boundingBox();
        if (box.minX < view.minX || box.minY < view.minY || view.maxX < box.maxX || view.maxY < box.maxY) {
          expected = true;
        }
        for (const fragment& s : stored) expected = expected || s.overlaps(piece);
      }
      const bool collides = tree.collides(label);
      EXPECT_EQ(collides, expected) << frame << " " << i;
      if (collides != expected) return -1;
      collisions += expected;
      if (!expected || random() % 4 == 0) {
        tree.insert(label);
        stored.insert(stored.end(), pieces.begin(), pieces.end());
      }
    }
  }
  return collisions;
}

TEST(ColliderTest, RandomPlacementsMatchALinearScan) {
  const int collisions = collisionsAgainstALinearScan(126, 1, 2000);
  EXPECT_GT(collisions, 200);
  EXPECT_LT(collisions, 1900);
}

// Frames that store about as many fragments as are listed, some more: the
// list answers as the tree does, and the tree takes over where it ends.
TEST(ColliderTest, ListedFragmentsMatchALinearScanToo) {
  const int collisions = collisionsAgainstALinearScan(9, 60, 90);
  EXPECT_GT(collisions, 600);
  EXPECT_LT(collisions, 5000);
}

// The fragments stored in the cell and below it.
std::size_t storedBelow(const laytext_engine::quadCell& cell) {
  std::size_t n = cell.fragments.size() + cell.boxes.size();
  if (!cell.leftTop) return n;
  for (const auto* child : {&cell.leftTop, &cell.rightTop, &cell.leftBottom, &cell.rightBottom}) n += storedBelow(**child);
  return n;
}

// Searching and emptying pass over the cells with nothing stored at or
// below them: a frame that fills cells all over the tree, several fragments
// to a cell, finds every one of them and leaves none behind, whether
// emptied by clear or by the same view again.
TEST(ColliderTest, EmptyingLeavesNoCellFilled) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(0, 700), y(10, 470), length(4, 90);
  collider tree;
  tree.setView({0, 0, 800, 480});
  for (int frame = 0; frame < 4; ++frame) {
    std::vector<labelCase> labels;
    for (int i = 0; i < 300; ++i) {
      const TmPoint<int> a{x(random), y(random)};
      labels.push_back(across(a, {a.x + length(random), a.y}, 4 + i % 20));
      tree.insert(labels.back());
    }
    ASSERT_EQ(storedBelow(*tree.root()), 600u);  // each fragment and its box
    for (const labelCase& label : labels) ASSERT_TRUE(tree.collides(label)) << frame;
    if (frame % 2 == 0) {
      tree.clear();
    } else {
      tree.setView({0, 0, 800, 480});
    }
    EXPECT_EQ(storedBelow(*tree.root()), 0u) << frame;
  }
}

}  // namespace
