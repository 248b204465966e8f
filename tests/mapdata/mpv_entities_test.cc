/*
 * Exercises two ways of keeping map records: a store that holds many records ordered by id, with
 * their points and texts in shared sets, and an owning copy of a single record. The helpers build
 * records that borrow the test's own vectors and strings, with point values derived from a number,
 * so that a stored record can be traced to its source. Tests mostly add records unsorted, let sort
 * or find order them, then check ids, points, count and reported memory.
 */
#include "mapdata/MpvEntities.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "mapdata/MpvEntity.h"

namespace {

using magma::MpvData;
using magma::MpvEntities;
using magma::MpvEntity;
using magma::MpvIds;

// The arguments are in field order, which is not the sort order: records sort by the last two,
// plot and entity, before sheet and category.
MpvIds ids(std::uint16_t category, std::uint16_t sheet, std::uint16_t plot, std::uint16_t entity) {
  MpvIds r;
  r.category = category;
  r.sheet = sheet;
  r.plot = plot;
  r.entity = entity;
  return r;
}

// The record borrows: points and text must outlive it, and the vector must not grow while the
// record is in use. pointCount covers the whole vector even for kinds that keep one point, so
// trimming is left to the code under test.
MpvData record(const MpvIds& id, std::int32_t kind, std::vector<TmPoint<int>>& points, const char16_t* text = nullptr) {
  MpvData r;
  static_cast<MpvIds&>(r) = id;
  r.geometryKind = kind;
  r.points = points.data();
  r.pointCount = static_cast<std::int32_t>(points.size());
  r.text = text;
  return r;
}

// Points that tell which entity they belong to.
std::vector<TmPoint<int>> pointsOf(std::uint16_t entity, int count) {
  std::vector<TmPoint<int>> points;
  for (int i = 0; i < count; ++i) points.push_back({entity * 100 + i, -entity});
  return points;
}

std::vector<MpvIds> storedIds(const MpvEntities& store) {
  std::vector<MpvIds> out;
  for (std::uint32_t i = 0; i < store.count(); ++i) out.push_back(store.itemAt(i));
  return out;
}

// The list makes each key decide in turn: plot 1 before 2, then entity, then sheet 3 before 4,
// then category 1 before 2. Plot 0x8000 follows 2 because ids compare unsigned; as a signed 16-bit
// value it would be negative and come first.
TEST(MpvEntitiesTest, SortsByPlotEntitySheetCategoryAsUnsigned) {
  // Listed in the expected order; added in reverse.
  std::vector<MpvIds> order = {ids(5, 9, 1, 0),     ids(1, 9, 2, 0), ids(9, 9, 2, 1),  ids(9, 3, 2, 2),
                               ids(1, 4, 2, 2),     ids(2, 4, 2, 2), ids(1, 1, 0x8000, 0), ids(0, 0, 0xFFFF, 0xFFFF)};
  MpvEntities store;
  std::vector<TmPoint<int>> pts = pointsOf(1, 1);
  for (auto it = order.rbegin(); it != order.rend(); ++it) store.addEntity(record(*it, magma::kKindIcon, pts), false);
  EXPECT_FALSE(store.isSorted());
  store.sort();
  EXPECT_TRUE(store.isSorted());
  std::vector<MpvIds> got = storedIds(store);
  ASSERT_EQ(got.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(magma::sameIds(got[i], order[i])) << i;
}

// While the store is unsorted, an add does not look for an equal id, so the second record is kept.
// Once sorted, the third add finds the id, stores nothing and returns a record already there.
TEST(MpvEntitiesTest, DuplicatesOnlyRefusedWhileSorted) {
  MpvEntities store;
  std::vector<TmPoint<int>> a = pointsOf(1, 3), b = pointsOf(2, 3), c = pointsOf(3, 3);
  MpvIds id = ids(4, 7, 2, 1);
  MpvData* first = store.addEntity(record(id, magma::kKindLine, a), false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->points[2], a[2]);
  store.addEntity(record(id, magma::kKindLine, b), false);
  EXPECT_EQ(store.count(), 2u);
  store.sort();
  MpvData* third = store.addEntity(record(id, magma::kKindLine, c), false);
  EXPECT_EQ(store.count(), 2u);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->points[0] == a[0] || third->points[0] == b[0]);
  EXPECT_TRUE(store.isSorted());
}

TEST(MpvEntitiesTest, AddWithSortNowReturnsTheAddedRecord) {
  MpvEntities store;
  std::vector<TmPoint<int>> a = pointsOf(1, 2), b = pointsOf(2, 2);
  store.addEntity(record(ids(1, 1, 9, 0), magma::kKindLine, a), false);
  store.addEntity(record(ids(1, 1, 5, 0), magma::kKindLine, a), false);  // unsorted: kept twice below
  // The sort moves the new record, and the returned pointer has to follow it. Both plot 5 records
  // have equal ids, so the points must tell them apart: {200, -2} for the new one, {100, -1} for
  // the old.
  MpvData* added = store.addEntity(record(ids(1, 1, 5, 0), magma::kKindLine, b), true);
  EXPECT_TRUE(store.isSorted());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->points[0], b[0]);
  EXPECT_EQ(added->plot, 5);
}

TEST(MpvEntitiesTest, UnknownKindAddsNothingButUnsorts) {
  MpvEntities store;
  std::vector<TmPoint<int>> a = pointsOf(1, 2);
  EXPECT_EQ(store.addEntity(record(ids(1, 1, 1, 1), 7, a), false), nullptr);
  EXPECT_EQ(store.count(), 0u);
  // Unlike a refused duplicate, a refused kind leaves the store marked unsorted.
  EXPECT_FALSE(store.isSorted());
}

TEST(MpvEntitiesTest, FindSortsAndRemoveMovesLaterRecordsDown) {
  MpvEntities store;
  EXPECT_EQ(store.find(ids(1, 1, 1, 1)), nullptr);
  std::vector<std::vector<TmPoint<int>>> pts;
  for (std::uint16_t e = 0; e < 5; ++e) pts.push_back(pointsOf(e, 4));
  for (std::uint16_t e = 5; e-- > 0;) store.addEntity(record(ids(3, 2, 1, e), magma::kKindArea, pts[e]), false);
  EXPECT_FALSE(store.isSorted());
  // find sorts an unsorted store before it searches, so a lookup can change the records' indexes.
  MpvData* found = store.find(ids(3, 2, 1, 3));
  EXPECT_TRUE(store.isSorted());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->points[3], pts[3][3]);
  EXPECT_EQ(store.find(ids(3, 2, 1, 9)), nullptr);
  EXPECT_EQ(store.find(ids(4, 2, 1, 3)), nullptr);  // differs in category only

  // Taken before the removal, which shifts records but not their points: the last record must keep
  // its pointer at its new index 3, and the memory figure must not drop.
  std::uint32_t memory = store.memorySize();
  const TmPoint<int>* pointsOf4 = store.itemAt(4).points;
  EXPECT_TRUE(store.remove(ids(3, 2, 1, 1)));
  EXPECT_FALSE(store.remove(ids(3, 2, 1, 1)));
  ASSERT_EQ(store.count(), 4u);
  EXPECT_EQ(store.itemAt(1).entity, 2);
  EXPECT_EQ(store.itemAt(3).entity, 4);
  EXPECT_EQ(store.itemAt(3).points, pointsOf4);  // the shared sets are untouched
  EXPECT_EQ(store.memorySize(), memory);
  EXPECT_EQ(store.itemAt(3).points[0], pts[4][0]);
}

// removeEach ends where one remove per listed id, in turn, would: also for
// ids stored twice (added while unsorted), listed twice, or not stored.
TEST(MpvEntitiesTest, RemoveEachEndsAsRemoveForEachInTurn) {
  std::vector<std::vector<TmPoint<int>>> pts;
  for (std::uint16_t e = 0; e < 12; ++e) pts.push_back(pointsOf(e, 2));
  // Entities 0..5 of plot 1, entity 2 twice and entity 4 three times, each
  // copy with points of its own; and entity 3 of another sheet.
  auto fill = [&](MpvEntities& store) {
    // Points go by position in this list, not by entity: the two copies of entity 2 get pts[1] and
    // pts[4], the three of entity 4 get pts[2], pts[5] and pts[8].
    const std::uint16_t entities[] = {5, 2, 4, 0, 2, 4, 1, 3, 4};
    for (std::size_t i = 0; i < std::size(entities); ++i) {
      store.addEntity(record(ids(3, 2, 1, entities[i]), magma::kKindLine, pts[i]), false);
    }
    store.addEntity(record(ids(3, 7, 1, 3), magma::kKindLine, pts[11]), false);
  };
  // The cases run from an empty list to one that names each id as often as it is stored, ten
  // entries for ten records. The fifth asks for entity 2 three times although it is stored twice.
  const std::vector<std::vector<MpvIds>> cases = {
      {},
      {ids(3, 2, 1, 9)},
      {ids(3, 2, 1, 4)},
      {ids(3, 2, 1, 4), ids(3, 2, 1, 4)},
      {ids(3, 2, 1, 2), ids(3, 2, 1, 4), ids(3, 2, 1, 2), ids(3, 2, 1, 2), ids(3, 2, 1, 0)},
      {ids(3, 7, 1, 3), ids(3, 2, 1, 5), ids(4, 2, 1, 1)},
      {ids(3, 2, 1, 5), ids(3, 2, 1, 4), ids(3, 2, 1, 3), ids(3, 2, 1, 2), ids(3, 2, 1, 1), ids(3, 2, 1, 0),
       ids(3, 2, 1, 4), ids(3, 2, 1, 4), ids(3, 2, 1, 2), ids(3, 7, 1, 3)},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    MpvEntities one, each;
    fill(one);
    fill(each);
    // Both sorted alike: the sort is not stable, the copies' order is the
    // sort's.
    one.sort();
    each.sort();
    std::uint32_t removed = 0;
    for (const MpvIds& id : cases[c]) removed += one.remove(id) ? 1 : 0;
    EXPECT_EQ(each.removeEach(cases[c]), removed);
    ASSERT_EQ(each.count(), one.count());
    for (std::uint32_t i = 0; i < one.count(); ++i) {
      EXPECT_TRUE(magma::sameIds(each.itemAt(i), one.itemAt(i))) << i;
      // Each copy's points are its own: they tell which copy stayed.
      EXPECT_EQ(each.itemAt(i).points[0], one.itemAt(i).points[0]) << i;
    }
  }
}

// The ItemSet capacity after growing from empty to hold `count` elements.
template <typename T>
std::uint32_t firstCapacity(std::uint32_t granule) {
  // unit is the smallest element count that fills whole blocks of 4096 bytes. Elements of 48 bytes
  // share the factor 16 with 4096, so unit is 256 and a granule of 128 rounds up to 256.
  std::uint32_t unit = static_cast<std::uint32_t>(4096 / std::gcd<std::size_t, std::size_t>(sizeof(T), 4096));
  return (granule + unit - 1) / unit * unit;
}

TEST(MpvEntitiesTest, MemorySizeAndClear) {
  MpvEntities store;
  EXPECT_EQ(store.memorySize(), 48u);
  std::vector<TmPoint<int>> one = pointsOf(1, 1), line = pointsOf(2, 10);
  store.addEntity(record(ids(1, 1, 1, 1), magma::kKindText, one, u"High Street"), false);
  store.addEntity(record(ids(1, 1, 1, 2), magma::kKindIcon, one), false);
  store.addEntity(record(ids(1, 1, 1, 3), magma::kKindLine, line), false);
  // Memory is reported by reserved capacity, not by use: three records are charged for at least
  // 128 slots. A slot counts as 32 bytes whatever sizeof(MpvData) is, while the capacity does
  // depend on sizeof.
  const std::uint32_t expected = 48 + 32 * firstCapacity<MpvData>(128) + 8 * 1024 + 2 * 2048;
  EXPECT_EQ(store.memorySize(), expected);
  // clear(false) drops the records but keeps the capacity for reuse; clear(true) gives it back,
  // down to the figure of an empty store.
  store.clear(false);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.memorySize(), expected);
  store.clear(true);
  EXPECT_EQ(store.memorySize(), 48u);
}

TEST(MpvEntitiesTest, RecordsFollowTheSharedSetsWhenTheyMove) {
  MpvEntities store;
  std::vector<std::u16string> texts;
  for (int e = 0; e < 10003; ++e) texts.push_back(u"name " + std::u16string(e % 37, u'x'));
  std::vector<TmPoint<int>> start = pointsOf(0, 10);
  store.addEntity(record(ids(1, 1, 0, 0), magma::kKindText, start, texts[0].c_str()), false);
  store.addEntity(record(ids(1, 1, 0, 1), magma::kKindIcon, start), false);
  store.addEntity(record(ids(1, 1, 0, 2), magma::kKindLine, start), false);
  for (int e = 3; e < 10003; ++e) {
    // These points live for one turn of the loop, so the store has to copy them. About 70,000
    // arrive in all, and when a shared set is reallocated, the pointers in earlier records must be
    // adjusted to it.
    std::vector<TmPoint<int>> pts = pointsOf(static_cast<std::uint16_t>(e), 10);
    std::int32_t kind = e % 3 == 0 ? magma::kKindText : magma::kKindLine;
    store.addEntity(record(ids(1, 1, 0, static_cast<std::uint16_t>(e)), kind, pts, texts[e].c_str()), e % 1000 == 0);
  }
  // A record of the store added again: its own points are the source.
  MpvData copy = *store.find(ids(1, 1, 0, 5));
  copy.category = 2;
  store.addEntity(copy, false);
  ASSERT_EQ(store.count(), 10004u);
  for (std::uint16_t e = 3; e < 10003; ++e) {
    const MpvData* r = store.find(ids(1, 1, 0, e));
    ASSERT_NE(r, nullptr) << e;
    if (e % 3 == 0) {
      ASSERT_EQ(r->pointCount, 1);
      EXPECT_EQ(r->points[0], (TmPoint<int>{e * 100, -e}));
      EXPECT_EQ(std::u16string(r->text), texts[e]) << e;
    } else {
      ASSERT_EQ(r->pointCount, 10);
      EXPECT_EQ(r->points[9], (TmPoint<int>{e * 100 + 9, -e})) << e;
      // A line keeps its ten points but drops the text it was given; a text record keeps one point
      // and the text.
      EXPECT_EQ(r->text, nullptr);
    }
  }
  const MpvData* again = store.find(ids(2, 1, 0, 5));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->points[9], (TmPoint<int>{509, -5}));
  EXPECT_EQ(std::u16string(store.find(ids(1, 1, 0, 0))->text), texts[0]);
}

// Each case starts from four points and a text, and the kind decides what the copy takes. Kind 9
// is unknown: ids, flags and the kind itself are kept, but no points or text.
TEST(MpvEntityTest, OwningCopyByKind) {
  std::vector<TmPoint<int>> pts = pointsOf(7, 4);
  std::u16string text = u"Bridge";
  struct Case {
    std::int32_t kind;
    std::int32_t count;
    bool ownText;
  } cases[] = {{magma::kKindText, 1, true}, {magma::kKindIcon, 1, false}, {magma::kKindLine, 4, false},
               {magma::kKindArea, 4, false}, {9, 0, false}};
  for (const Case& c : cases) {
    MpvData source = record(ids(3, 4, 5, 6), c.kind, pts, text.c_str());
    source.modelClass = 17;
    source.flags = 0x18;
    source.extra = -5;
    MpvEntity copy(source);
    const MpvData& d = copy.data();
    EXPECT_TRUE(magma::sameIds(d, source));
    EXPECT_EQ(d.modelClass, 17);
    EXPECT_EQ(d.flags, 0x18);
    EXPECT_EQ(d.extra, -5);
    EXPECT_EQ(d.geometryKind, c.kind);
    ASSERT_EQ(d.pointCount, c.count) << c.kind;
    if (c.count > 0) {
      EXPECT_NE(d.points, pts.data());
      EXPECT_EQ(d.points[c.count - 1], pts[c.count - 1]);
    } else {
      EXPECT_EQ(d.points, nullptr);
    }
    if (c.ownText) {
      EXPECT_NE(d.text, text.c_str());
      EXPECT_EQ(std::u16string(d.text), text);
    } else {
      EXPECT_EQ(d.text, nullptr);
    }
    MpvEntity second(copy);  // copies are deep
    copy.clear();
    EXPECT_EQ(second.data().pointCount, c.count);
    if (c.count > 0) {
      EXPECT_EQ(second.data().points[0], pts[0]);
    }
    if (c.ownText) {
      EXPECT_EQ(std::u16string(second.data().text), text);
    }
    EXPECT_EQ(copy.data().sheet, 0xFFFF);
    EXPECT_EQ(copy.data().geometryKind, 0);
    EXPECT_EQ(copy.data().points, nullptr);
  }
}

TEST(MpvEntityTest, SetFromItsOwnRecord) {
  std::vector<TmPoint<int>> pts = pointsOf(2, 6);
  MpvEntity e(record(ids(1, 1, 1, 1), magma::kKindLine, pts));
  // The source is the object's own data, so its points must be copied before the old ones are
  // released.
  e.set(e.data());
  ASSERT_EQ(e.data().pointCount, 6);
  EXPECT_EQ(e.data().points[5], pts[5]);
}

}  // namespace
