// The traffic route divertor: a forced check of a long route that no
// message touches, and one batch of the board's lists over many affected
// elements.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gps/ATmcDivertorBoardCbk.h"
#include "gps/TmcDivertor.h"

namespace {

RoadElementId element(int parcel, int edge) {
  return {10, static_cast<uint16_t>(parcel), static_cast<uint16_t>(edge)};
}

// A board whose lists are set by the benchmark; ids in [goneFrom, goneTo)
// are no longer current.
class Board : public rdstmc::ATmcDivertorBoardCbk {
 public:
  std::vector<rdstmc::TmcAddedElement> takeAddedElements() override { return std::exchange(added, {}); }
  std::vector<RoadElementId> takeRemovedElements() override { return std::exchange(removed, {}); }
  std::vector<rdstmc::TmcAddedElement> enableFeed() override { return feed; }
  int divertorMode() override { return 1; }
  void setDivertorMode(int) override {}
  std::u16string messageText(int id) override { return id >= goneFrom && id < goneTo ? u"" : u"closed"; }

  std::vector<rdstmc::TmcAddedElement> feed;
  std::vector<rdstmc::TmcAddedElement> added;
  std::vector<RoadElementId> removed;
  int goneFrom = 0;
  int goneTo = 0;
};

class Graph : public rdstmc::ATmcDivertorGraphCbk {
 public:
  void recomputeRoute() override {}
  void blockElement(const RoadElementId&) override {}
  void unblockElement(const RoadElementId&) override {}
  bool askUser(const std::u16string&) override { return false; }
};

class Route : public rdstmc::ATmcDivertorRouteCbk {
 public:
  explicit Route(std::vector<RoadElementId> elements) : elements_(std::move(elements)) {}
  std::optional<RoadElementId> firstElement() override {
    next_ = 0;
    return nextElement();
  }
  std::optional<RoadElementId> nextElement() override {
    if (next_ >= elements_.size()) return std::nullopt;
    return elements_[next_++];
  }

 private:
  std::vector<RoadElementId> elements_;
  size_t next_ = 0;
};

// 2,000 route elements on parcel 1, 1,000 affected elements on parcel 2.
void BM_TmcDivertorForcedCheck(benchmark::State& state) {
  Board board;
  for (int i = 0; i < 1000; ++i) board.feed.push_back({element(2, i), i + 1});
  std::vector<RoadElementId> elements;
  for (int i = 0; i < 2000; ++i) elements.push_back(element(1, i));
  Route route(std::move(elements));
  Graph graph;
  rdstmc::TmcDivertor divertor;
  divertor.attach(&board, &graph);
  for (auto _ : state) divertor.update(true, route);
}
BENCHMARK(BM_TmcDivertorForcedCheck)->Unit(benchmark::kMillisecond);

// 10,000 affected elements; each batch withdraws 500 of them (their
// messages gone) and brings 500 others, alternating between two groups so
// that the count stays at 10,000.
void BM_TmcDivertorBatch(benchmark::State& state) {
  constexpr int kBatch = 500;
  auto batchEntries = [](int parcel, int firstId) {
    std::vector<rdstmc::TmcAddedElement> out;
    for (int i = 0; i < kBatch; ++i) out.push_back({element(parcel, i), firstId + i});
    return out;
  };
  auto batchElements = [](int parcel) {
    std::vector<RoadElementId> out;
    for (int i = 0; i < kBatch; ++i) out.push_back(element(parcel, i));
    return out;
  };
  const std::vector<rdstmc::TmcAddedElement> first = batchEntries(3, 1);
  const std::vector<rdstmc::TmcAddedElement> second = batchEntries(4, 1 + kBatch);
  Board board;
  for (int i = 0; i < 10000 - kBatch; ++i) board.feed.push_back({element(1 + i / 5000, i % 5000), 10000 + i});
  board.feed.insert(board.feed.end(), first.begin(), first.end());
  Route route({});
  Graph graph;
  rdstmc::TmcDivertor divertor;
  divertor.attach(&board, &graph);
  bool firstPresent = true;
  for (auto _ : state) {
    board.removed = batchElements(firstPresent ? 3 : 4);
    board.added = firstPresent ? second : first;
    board.goneFrom = firstPresent ? 1 : 1 + kBatch;
    board.goneTo = board.goneFrom + kBatch;
    divertor.update(false, route);
    firstPresent = !firstPresent;
  }
}
BENCHMARK(BM_TmcDivertorBatch)->Unit(benchmark::kMillisecond);

}  // namespace
