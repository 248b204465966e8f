#include "way_fitting.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace osmread {
namespace {

// Ms of arc of half a turn: a step between two nodes of a way longer than
// this in longitude crosses the 180th meridian.
constexpr std::int64_t kHalfTurn = 180LL * 3600000;

template <typename T>
std::vector<T> pick(const std::vector<T>& values, const std::vector<std::size_t>& places) {
  std::vector<T> out;
  out.reserve(places.size());
  for (std::size_t place : places) out.push_back(values[place]);
  return out;
}

// The node's place in the sorted arrays, else -1.
std::int64_t placeOf(const std::vector<std::int64_t>& ids, std::int64_t id) {
  auto found = std::lower_bound(ids.begin(), ids.end(), id);
  return found != ids.end() && *found == id ? found - ids.begin() : -1;
}

// The longest run of consecutive references whose nodes are present (the
// first of equal length); a closed way's run may wrap around its closing
// node. Empty when no node is present.
std::vector<std::int64_t> longestRun(const std::vector<std::int64_t>& refs, const std::vector<bool>& present) {
  bool closed = refs.size() > 2 && refs.front() == refs.back();
  std::size_t n = closed ? refs.size() - 1 : refs.size();
  // A closed way is walked from just after a missing node, so that a run
  // through the closing node is seen whole.
  std::size_t start = 0;
  if (closed) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!present[i]) {
        start = i + 1;
        break;
      }
    }
  }
  std::size_t bestFirst = 0, bestLength = 0, runFirst = 0, runLength = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = closed ? (start + k) % n : k;
    if (!present[i]) {
      runLength = 0;
      continue;
    }
    if (runLength++ == 0) runFirst = k;
    if (runLength > bestLength) {
      bestFirst = runFirst;
      bestLength = runLength;
    }
  }
  std::vector<std::int64_t> run;
  for (std::size_t k = bestFirst; k < bestFirst + bestLength; ++k) run.push_back(refs[closed ? (start + k) % n : k]);
  return run;
}

}  // namespace

void sortNodes(Extract& extract) {
  const std::vector<std::int64_t>& ids = extract.nodeIds;
  if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end()) return;
  std::vector<std::size_t> order(ids.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; });
  std::vector<std::size_t> last;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + 1 == order.size() || ids[order[k + 1]] != ids[order[k]]) last.push_back(order[k]);
  }
  extract.nodeIds = pick(extract.nodeIds, last);
  extract.xs = pick(extract.xs, last);
  extract.ys = pick(extract.ys, last);
}

void fitWays(Extract& extract) {
  std::vector<Element>& ways = extract.ways;
  std::vector<std::size_t> byId(ways.size());
  std::iota(byId.begin(), byId.end(), 0);
  std::sort(byId.begin(), byId.end(), [&](std::size_t a, std::size_t b) { return ways[a].id < ways[b].id; });
  // Each way's references as they stay, and whether it stays.
  std::vector<std::vector<std::int64_t>> cuts(ways.size());
  std::vector<bool> kept(ways.size(), true);
  std::size_t lost = 0;
  std::vector<std::int64_t> refs, places;
  std::vector<bool> present;
  for (std::size_t w : byId) {
    const Element& way = ways[w];
    refs.assign(extract.wayRefs.begin() + way.first, extract.wayRefs.begin() + way.first + way.count);
    places.clear();
    present.clear();
    for (std::int64_t ref : refs) {
      places.push_back(placeOf(extract.nodeIds, ref));
      present.push_back(places.back() >= 0);
    }
    if (std::find(present.begin(), present.end(), false) != present.end()) {
      refs = longestRun(refs, present);
      if (refs.empty()) {
        ++lost;
        kept[w] = false;
        continue;
      }
      extract.cutWays.push_back(way.id);
      places.clear();
      for (std::int64_t ref : refs) places.push_back(placeOf(extract.nodeIds, ref));
      cuts[w] = refs;
    }
    for (std::size_t k = 1; k < places.size(); ++k) {
      if (std::llabs(std::int64_t{extract.xs[places[k - 1]]} - extract.xs[places[k]]) > kHalfTurn) {
        extract.notes += "way " + std::to_string(way.id) + " left out: it crosses 180 degrees of longitude\n";
        kept[w] = false;
        break;
      }
    }
  }
  std::vector<Element> stay;
  std::vector<std::int64_t> stayRefs;
  for (std::size_t w = 0; w < ways.size(); ++w) {
    if (!kept[w]) continue;
    Element way = ways[w];
    std::int64_t first = static_cast<std::int64_t>(stayRefs.size());
    if (!cuts[w].empty()) {
      stayRefs.insert(stayRefs.end(), cuts[w].begin(), cuts[w].end());
    } else {
      stayRefs.insert(stayRefs.end(), extract.wayRefs.begin() + way.first,
                      extract.wayRefs.begin() + way.first + way.count);
    }
    way.first = first;
    way.count = static_cast<std::int64_t>(stayRefs.size()) - first;
    stay.push_back(way);
  }
  ways = std::move(stay);
  extract.wayRefs = std::move(stayRefs);
  if (!extract.cutWays.empty()) extract.notes += "ways cut at the extract's edge: " + std::to_string(extract.cutWays.size()) + "\n";
  if (lost != 0) extract.notes += "ways without a node in the extract, left out: " + std::to_string(lost) + "\n";
}

}  // namespace osmread
