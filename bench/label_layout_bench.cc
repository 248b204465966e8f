// Label layout hot paths: the collider of a frame full of labels, and
// building the candidates of a street name along a winding line.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "render/collider.h"
#include "render/label_candidates.h"
#include "render/label_polyline.h"

namespace {

using laytext_engine::collider;
using laytext_engine::fragment;
using laytext_engine::labelCase;

labelCase labelOf(TmPoint<int> a, TmPoint<int> b, std::int32_t height) {
  labelCase label(u"label");
  label.candidates.resize(1);
  label.candidates[0].fragments.emplace_back(0, 4, height, a, b);
  return label;
}

// 1,000 inserts and 10,000 collision tests in an 800 x 480 view.
void BM_ColliderFrame(benchmark::State& state) {
  std::mt19937 random(126);
  std::uniform_int_distribution<int> x(0, 760), y(10, 470), length(10, 40), rise(-8, 8);
  std::vector<labelCase> labels;
  for (int i = 0; i < 11000; ++i) {
    const TmPoint<int> a{x(random), y(random)};
    labels.push_back(labelOf(a, {a.x + length(random), a.y + rise(random)}, 8));
  }
  collider tree;
  for (auto _ : state) {
    tree.setView({0, 0, 800, 480});
    for (int i = 0; i < 1000; ++i) tree.insert(labels[static_cast<std::size_t>(i)]);
    int hits = 0;
    for (int i = 1000; i < 11000; ++i) hits += tree.collides(labels[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ColliderFrame)->Unit(benchmark::kMillisecond);

// A 16-character name along a 40-point polyline, 30 candidates.
void BM_BuildAlongLine(benchmark::State& state) {
  std::vector<TmPoint<int>> points;
  for (int i = 0; i < 40; ++i) points.push_back({20 + 15 * i, 240 + static_cast<int>(60 * std::sin(i * 0.3))});
  const laytext_engine::layVector line(geometry::VectorC(points), 5);
  const std::vector<std::int32_t> advances(16, 576);
  for (auto _ : state) {
    labelCase label(u"Sonnenallee Nord");
    label.buildAlongLine(advances, 144, 14, line, 300, line.length() / 2, 100, 30, false);
    benchmark::DoNotOptimize(label.candidates.data());
  }
}
BENCHMARK(BM_BuildAlongLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
