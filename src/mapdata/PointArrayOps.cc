/*
 * Builds and joins runs of points in place, storing a vertex shared by two joined runs once.
 */
#include "mapdata/PointArrayOps.h"

#include <algorithm>

namespace geometry {
namespace {

// Adds as unsigned, because signed overflow is undefined; 0x7FFFFFFF plus 1 becomes the lowest
// int32.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void appendForward(PointArray& array, const TmPoint<int>* points, std::int32_t n) {
  for (std::int32_t i = 1; i < n; ++i) array.append(points[i]);
}

// Starts at n - 2 because points[n - 1] is the end already in the array; with n = 3 it appends
// points[1], then points[0].
void appendBackward(PointArray& array, const TmPoint<int>* points, std::int32_t n) {
  for (std::int32_t i = n - 2; i >= 0; --i) array.append(points[i]);
}

}  // namespace

void restartWith(PointArray& array, const TmPoint<int>& point) {
  array.clear(false);
  array.append(point);
}

void appendDelta(PointArray& array, const TmPoint<int>& delta) {
  TmPoint<int> last = array.empty() ? TmPoint<int>{0, 0} : array.last();
  array.append({wrapAdd(last.x, delta.x), wrapAdd(last.y, delta.y)});
}

void closeRing(PointArray& array) {
  if (array.empty()) return;
  TmPoint<int> first = array[0];
  if (array.last() != first) array.append(first);
}

void reverse(PointArray& array) { std::reverse(array.begin(), array.end()); }

bool joinPolyline(PointArray& array, const TmPoint<int>* points, std::int32_t n) {
  if (n <= 1) return true;
  if (array.empty()) {
    for (std::int32_t i = 0; i < n; ++i) array.append(points[i]);
    return true;
  }
  // When several ends match, the first test that holds wins, so a join without reversing goes
  // before one that reverses. A closed polyline that starts at last matches with both its ends and
  // is appended forward.
  const TmPoint<int> first = array[0];
  const TmPoint<int> last = array.last();
  if (last == points[0]) {
    appendForward(array, points, n);
  } else if (last == points[n - 1]) {
    appendBackward(array, points, n);
  } else if (first == points[0]) {
    reverse(array);
    appendForward(array, points, n);
  } else if (first == points[n - 1]) {
    reverse(array);
    appendBackward(array, points, n);
  } else {
    return false;
  }
  return true;
}

}  // namespace geometry
