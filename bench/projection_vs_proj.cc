// The transverse Mercator of the Irish grid, ours against PROJ's exact tmerc
// through proj_trans_generic, on the same million points in one run.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <random>
#include <vector>

#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/point_array.h"
#include "side_by_side.h"

namespace {

// Times a transverse Mercator projection, forward and inverse, in our projector and in PROJ over
// the same million points. Data makes the points once, in the form each side takes, and each pass
// copies what it needs before the clock starts. oursOnce and peerOnce each return the seconds of
// one pass, which BM_Ours and BM_Proj report as iteration times and BM_Ratio feeds to the paired
// comparison.
constexpr std::size_t kPoints = 1000000;
constexpr double kRadiansPerMas = 4.84813681109536e-9;
constexpr char kRecipe[] = "[TMercator()]";
constexpr char kPeerDefinition[] =
    "+proj=tmerc +a=6377340.189 +b=6356034.477 +k_0=1.000035 +lat_0=53.5 +lon_0=-8 +x_0=200000 +y_0=250000";

// The data of both sides, made once per run: geographic points over Ireland
// in milliseconds of arc (ours) and radians (PROJ's), and their grid points
// in metres.
struct Data {
  // Index i means the same point in all six sequences.
  geometry::PointArray geographic;
  geometry::PointArray planar;
  std::vector<double> lon, lat;
  std::vector<double> east, north;

  Data() {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> lonDegrees(-10.5, -5.5), latDegrees(51.4, 55.4);
    convertor::PlanarProjector projector;
    projector.setRecipe(kRecipe);
    for (std::size_t i = 0; i < kPoints; ++i) {
      // The cast drops the fraction of a millisecond of arc. Longitude -8 becomes -28,800,000,
      // well inside int.
      TmPoint<int> p{static_cast<int>(lonDegrees(rng) * 3600000), static_cast<int>(latDegrees(rng) * 3600000)};
      geographic.append(p);
      // Taken from the truncated p and not from the random doubles, so PROJ gets exactly the point
      // ours gets. This has to come before forward, which overwrites p with the grid position.
      lon.push_back(p.x * kRadiansPerMas);
      lat.push_back(p.y * kRadiansPerMas);
      projector.forward(p);
      planar.append(p);
      // p holds ints, so the inverse passes of both sides start from the same whole metres.
      east.push_back(p.x);
      north.push_back(p.y);
    }
  }
};

const Data& data() {
  static const Data instance;
  return instance;
}

class Peer {
 public:
  // Members are initialized in the order they are declared, so context_ exists when projection_ is
  // created in it. The destructor goes the other way round.
  Peer() : context_(proj_context_create()), projection_(proj_create(context_, kPeerDefinition)) {}
  ~Peer() {
    proj_destroy(projection_);
    proj_context_destroy(context_);
  }
  bool ok() const { return projection_ != nullptr; }
  void transform(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y) {
    // Works in place: the results overwrite x and y. The null pointers with zero counts say that
    // there is no height or time coordinate.
    proj_trans_generic(projection_, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
  }

 private:
  PJ_CONTEXT* context_;
  PJ* projection_;
};

// One pass of ours over the million points, in seconds.
double oursOnce(bool forward) {
  const Data& d = data();
  convertor::PlanarProjector projector;
  projector.setRecipe(kRecipe);
  // A copy, because the pass overwrites its points and data() is shared by later passes. It is
  // made outside secondsOf, as is the projector's setup, so neither is timed.
  geometry::PointArray points = forward ? d.geographic : d.planar;
  return side_by_side::secondsOf([&] {
    if (forward) {
      projector.forwardAll(points, 0);
    } else {
      projector.inverseAll(points, 0);
    }
    benchmark::DoNotOptimize(points.data());
  });
}

double peerOnce(bool forward, Peer& peer) {
  const Data& d = data();
  // Fresh copies for the same reason as in oursOnce, and likewise made before timing starts.
  std::vector<double> x = forward ? d.lon : d.east;
  std::vector<double> y = forward ? d.lat : d.north;
  return side_by_side::secondsOf([&] {
    peer.transform(forward ? PJ_FWD : PJ_INV, x, y);
    benchmark::DoNotOptimize(x.data());
  });
}

void BM_Ours(benchmark::State& state, bool forward) {
  // The measured seconds are handed over by hand, which keeps the copying in oursOnce out of the
  // result. This relies on UseManualTime at the registrations below.
  for (auto _ : state) state.SetIterationTime(oursOnce(forward));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void BM_Proj(benchmark::State& state, bool forward) {
  // One projection serves all the iterations, so creating it is not part of any pass.
  Peer peer;
  if (!peer.ok()) state.SkipWithError("PROJ refused the definition");
  for (auto _ : state) state.SetIterationTime(peerOnce(forward, peer));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void BM_Ratio(benchmark::State& state, bool forward) {
  Peer peer;
  if (!peer.ok()) state.SkipWithError("PROJ refused the definition");
  side_by_side::compare(state, [&] { return oursOnce(forward); }, [&] { return peerOnce(forward, peer); });
}

// The name after the function labels the case, and the last argument is `forward`: true projects
// to the grid, false goes back.
BENCHMARK_CAPTURE(BM_Ours, forward, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Proj, forward, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, inverse, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Proj, inverse, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, forward, true)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, inverse, false)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
