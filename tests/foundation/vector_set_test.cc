#include "foundation/geometry/vector_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/geometry/vector.h"

namespace {

using geometry::VectorC;
using P = TmPoint<int>;

class PointSet : public VectorSet<VectorC> {
 public:
  PointSet() { reset(true); }
  std::uint32_t add(std::vector<P> points) { return addPolyline(points.data(), static_cast<std::uint32_t>(points.size())); }
  std::vector<P> pointsOf(std::uint32_t slot) const { return {view(slot).points(), view(slot).points() + view(slot).count()}; }
  std::vector<std::int32_t> walk() const {
    std::vector<std::int32_t> slots;
    for (std::int32_t i = next(-1); i >= 0; i = next(i)) slots.push_back(i);
    return slots;
  }
};

std::vector<P> run(int n, int tag) {
  std::vector<P> points;
  for (int i = 0; i < n; ++i) points.push_back({tag, i});
  return points;
}

TEST(VectorSetTest, RemovalReusesSlotsAndRepacks) {
  PointSet set;
  EXPECT_EQ(set.add(run(2, 0)), 0u);
  EXPECT_EQ(set.add(run(3, 1)), 1u);
  set.remove(0);
  EXPECT_EQ(set.add(run(4, 2)), 0u);  // the freed slot again
  EXPECT_EQ(set.polylineCount(), 2u);
  EXPECT_EQ(set.totalPoints(), 7u);
  EXPECT_EQ(set.bufferUsed(), 9u);  // the removed stretch stays until a repack
  EXPECT_EQ(set.walk(), (std::vector<std::int32_t>{0, 1}));

  // Anything but a slot with points is left alone.
  set.remove(7);
  set.remove(2);
  EXPECT_EQ(set.slotCount(), 2u);
  EXPECT_EQ(set.totalPoints(), 7u);

  // 3 of 9 still needed: below half, so the buffer is repacked.
  set.remove(0);
  EXPECT_EQ(set.totalPoints(), 3u);
  EXPECT_EQ(set.bufferUsed(), 3u);
  EXPECT_EQ(set.pointsOf(1), run(3, 1));
  EXPECT_EQ(set.walk(), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(set.polylineCount(), 1u);

  // Removing the last one leaves nothing used and nothing repacked.
  set.remove(1);
  EXPECT_EQ(set.totalPoints(), 0u);
  EXPECT_EQ(set.bufferUsed(), 3u);
  EXPECT_EQ(set.polylineCount(), 0u);
  EXPECT_TRUE(set.walk().empty());
}

TEST(VectorSetTest, StoresPastTheCapacityRepack) {
  PointSet set;
  set.add(run(300, 0));
  set.add(run(100, 1));
  set.remove(0);  // 100 of 400 used: repacked to 100
  EXPECT_EQ(set.bufferUsed(), 100u);
  set.add(run(400, 2));  // fits: 500 of 512
  EXPECT_EQ(set.bufferCapacity(), 512u);
  set.add(run(700, 3));  // 1200 points wanted: (1200 / 512 + 1) x 512
  EXPECT_EQ(set.bufferCapacity(), 1536u);
  EXPECT_EQ(set.bufferUsed(), 1200u);
  EXPECT_EQ(set.pointsOf(0), run(400, 2));
  EXPECT_EQ(set.pointsOf(1), run(100, 1));
  EXPECT_EQ(set.pointsOf(2), run(700, 3));
  EXPECT_EQ(set.view(1).points(), set.view(0).points() + 400);  // repacked in slot order
  EXPECT_EQ(set.walk(), (std::vector<std::int32_t>{0, 1, 2}));

  set.reset(true);
  EXPECT_EQ(set.bufferCapacity(), 512u);
  EXPECT_TRUE(set.walk().empty());
  EXPECT_EQ(set.add(run(2, 4)), 0u);
}

}  // namespace
