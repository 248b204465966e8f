#include "foundation/geometry/vector_unitor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry/vector_ddp.h"
#include "foundation/int_math.h"
#include "platform/mul_div.h"

namespace geometry {

namespace {

std::int32_t wrapped32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Up to this many ends are sorted by insertion.
constexpr std::size_t kInsertionSortLimit = 32;

// Stable insertion: a record moves back only past strictly greater ones.
template <typename Record, typename Before>
void insertStably(std::vector<Record>& records, Before before) {
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (!before(records[i], records[i - 1])) continue;
    Record moving = records[i];
    std::size_t j = i;
    for (; j > 0 && before(moving, records[j - 1]); --j) records[j] = records[j - 1];
    records[j] = moving;
  }
}

}  // namespace

VectorUnitor::VectorUnitor() { reset(true); }

void VectorUnitor::simplifyAll() {
  for (auto& slot : slots_) {
    std::uint32_t count = slot->count();
    if (count <= 2) continue;
    if (bufferCapacity_ < bufferUsed_ + count) grow(bufferUsed_ + count);
    simplifier_.initFrom(*slot);
    std::uint32_t kept = simplifier_.simplify(tolerance);
    if (kept == count) continue;
    TmPoint<int>* stretch = buffer_.get() + bufferUsed_;
    simplifier_.copyKept(stretch);
    slot->set(stretch, kept);
    totalPoints_ -= count - kept;
    bufferUsed_ += kept;
  }
}

void VectorUnitor::join(VectorC& a, VectorC& b, int type) {
  std::uint32_t na = a.count();
  std::uint32_t nb = b.count();
  if (bufferCapacity_ < bufferUsed_ + na + nb - 1) grow(bufferUsed_ + na + nb);
  // Read the points after any compaction: grow re-points the views.
  const TmPoint<int>* pa = a.points();
  const TmPoint<int>* pb = b.points();
  TmPoint<int>* out = buffer_.get() + bufferUsed_;
  switch (type) {
    case 1:  // both at their starts: B reversed without its first, then A
      out = std::reverse_copy(pb + 1, pb + nb, out);
      std::copy_n(pa, na, out);
      break;
    case 2:  // A's start meets B's end: B without its last, then A
      out = std::copy_n(pb, nb - 1, out);
      std::copy_n(pa, na, out);
      break;
    case 3:  // both at their ends: A, then B reversed without its last
      out = std::copy_n(pa, na, out);
      std::reverse_copy(pb, pb + nb - 1, out);
      break;
    default:  // A's end meets B's start: A without its last, then B
      out = std::copy_n(pa, na - 1, out);
      std::copy_n(pb, nb, out);
      break;
  }
  a.set(buffer_.get() + bufferUsed_, na + nb - 1);
  b.set(nullptr, 0);
  bufferUsed_ += na + nb - 1;
  --totalPoints_;
  --polylineCount_;
}

void VectorUnitor::unite() {
  if (tolerance >= 0) simplifyAll();
  if (polylineCount_ < 2) return;

  std::vector<EndRecord>& records = records_;
  records.clear();
  for (auto& slot : slots_) {
    VectorC& v = *slot;
    std::uint32_t n = v.count();
    if (n < 2) continue;  // no neighbour to measure an angle with
    records.push_back({v[0], v[1], &v, true});
    records.push_back({v[n - 1], v[n - 2], &v, false});
  }
  auto byPoint = [](const EndRecord& a, const EndRecord& b) {
    return a.point.y != b.point.y ? a.point.y < b.point.y : a.point.x < b.point.x;
  };

  // Records stay ordered by point, equal points in the order a stable sort
  // of the previous order would leave them; each join rewrites only the two
  // outer ends' records, which an insertion pass moves to where a fresh
  // stable sort would put them.
  // A stable order is unique: the few ends of most names are put in it by
  // insertion, without the merge sort's buffer.
  if (records.size() <= kInsertionSortLimit) {
    insertStably(records, byPoint);
  } else {
    std::stable_sort(records.begin(), records.end(), byPoint);
  }
  for (;;) {
    std::int32_t best = INT32_MIN;
    std::size_t bestJ = 0, bestK = 0;
    int bestType = 0;
    std::int64_t sizeFactor = std::int64_t{sizeWeight} * polylineCount_ * 500;
    for (std::size_t runStart = 0; runStart < records.size();) {
      std::size_t runEnd = runStart + 1;
      while (runEnd < records.size() && records[runEnd].point == records[runStart].point) ++runEnd;
      for (std::size_t j = runStart; j < runEnd; ++j) {
        for (std::size_t k = j + 1; k < runEnd; ++k) {
          const EndRecord& rj = records[j];
          const EndRecord& rk = records[k];
          if (rj.polyline == rk.polyline) continue;
          double c = nolt::cosineAtVertex(rj.neighbour, rj.point, rk.neighbour);
          std::int32_t a = std::isinf(c) ? INT32_MIN : static_cast<std::int32_t>(std::floor(c * 1000 + 0.5));
          if (a > greatestCosine) continue;  // the pieces would fold back
          std::int32_t size = platform::mulDiv(wrapped32(sizeFactor), static_cast<std::int32_t>(rj.polyline->count() +
                                                                                            rk.polyline->count()),
                                               static_cast<std::int32_t>(totalPoints_));
          std::int32_t score = wrapped32(std::int64_t{size} - std::int64_t{angleWeight} * a);
          if (score > best) {  // ties keep the first pair
            best = score;
            bestJ = j;
            bestK = k;
            bestType = rj.atStart ? (rk.atStart ? 1 : 2) : (rk.atStart ? 4 : 3);
          }
        }
      }
      runStart = runEnd;
    }
    if (bestType == 0) return;

    VectorC* survivor = records[bestJ].polyline;
    VectorC* emptied = records[bestK].polyline;
    join(*survivor, *emptied, bestType);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(bestK));
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(bestJ));
    std::uint32_t n = survivor->count();
    for (EndRecord& r : records) {
      if (r.polyline == survivor) {
        r = {(*survivor)[0], (*survivor)[1], survivor, true};
      } else if (r.polyline == emptied) {
        r = {(*survivor)[n - 1], (*survivor)[n - 2], survivor, false};
      }
    }
    insertStably(records, byPoint);
  }
}

}  // namespace geometry
