// The projection steps against PROJ's command-line tools: our side streams
// points through "ambrel-dev proj", theirs through proj, invproj and cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct Pair {
  double x;
  double y;
};

constexpr double kMasPerDegree = 3600000.0;

class ProjectionOracleTest : public ::testing::Test {
 protected:
  // Runs `command` with `lines` on its standard input; the first two numbers
  // of every output line.
  std::vector<Pair> run(const std::string& command, const std::string& lines) {
    std::string input = dir_.file("input" + std::to_string(++files_) + ".txt");
    testsupport::writeFile(input, lines);
    testsupport::CommandResult result = testsupport::runCommand(command + " < " + testsupport::shellQuote(input));
    EXPECT_EQ(result.exitCode, 0) << command;
    std::vector<Pair> out;
    std::istringstream stream(result.output);
    std::string line;
    while (std::getline(stream, line)) {
      Pair p;
      if (std::sscanf(line.c_str(), "%lf %lf", &p.x, &p.y) == 2) out.push_back(p);
    }
    return out;
  }

  // Our recipe in direction "fwd" or "inv" over integer points.
  std::vector<Pair> ours(const std::string& recipe, const char* direction, const std::vector<Pair>& points) {
    std::ostringstream lines;
    for (const Pair& p : points) lines << static_cast<long long>(p.x) << ' ' << static_cast<long long>(p.y) << '\n';
    return run(std::string(AMBREL_DEV_TOOL) + " proj " + testsupport::shellQuote(recipe) + " " + direction,
               lines.str());
  }

  // A PROJ tool over points given in milliseconds of arc (as degrees, x
  // first unless `latitudeFirst`) or in metres.
  std::vector<Pair> theirs(const std::string& command, const std::vector<Pair>& points, bool geographic,
                           bool latitudeFirst = false) {
    std::ostringstream lines;
    lines.precision(12);
    for (const Pair& p : points) {
      double a = geographic ? p.x / kMasPerDegree : p.x;
      double b = geographic ? p.y / kMasPerDegree : p.y;
      if (latitudeFirst) std::swap(a, b);
      lines << std::fixed << a << ' ' << b << '\n';
    }
    return run(command, lines.str());
  }

  // Random geographic points (milliseconds of arc) in a box of degrees.
  std::vector<Pair> geographicPoints(int n, double west, double east, double south, double north) {
    std::uniform_real_distribution<double> lon(west, east), lat(south, north);
    std::vector<Pair> points(n);
    for (Pair& p : points) p = {std::round(lon(rng_) * kMasPerDegree), std::round(lat(rng_) * kMasPerDegree)};
    return points;
  }

  // Largest distance between matching points, after scaling theirs.
  static double worst(const std::vector<Pair>& a, const std::vector<Pair>& b, double scale = 1) {
    EXPECT_EQ(a.size(), b.size());
    double w = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      w = std::max(w, std::hypot(a[i].x - b[i].x * scale, a[i].y - b[i].y * scale));
    }
    return w;
  }

  testsupport::TempDir dir_;
  int files_ = 0;
  std::mt19937 rng_{2024};
};

// The planar projections both ways over random points of their area: ours
// against proj forward and invproj back over the same planar points.
TEST_F(ProjectionOracleTest, PlanarProjectionsBothWays) {
  struct Case {
    const char* recipe;
    const char* proj;  // the PROJ parameters of the same projection
    double west, east, south, north;
    double forwardMetres, inverseMas;
  };
  const Case cases[] = {
      {"[Miller(0)]", "+proj=mill +R=6380935.276", -180, 180, -85, 85, 1.0, 1.0},
      {"[Albers()]", "+proj=aea +R=6380935.276 +lat_1=42.05 +lat_2=55.55 +lat_0=48.8 +lon_0=10.15", -10, 30, 36,
       70, 1.0, 1.0},
      // Ireland, south of the origin latitude too.
      {"[TMercator()]",
       "+proj=tmerc +a=6377340.189 +b=6356034.477 +k_0=1.000035 +lat_0=53.5 +lon_0=-8 +x_0=200000 +y_0=250000",
       -10.5, -5.5, 51.4, 55.4, 1.0, 2.0},
  };
  for (const Case& c : cases) {
    const std::string proj = std::string("proj ") + c.proj + " -f %.9f";
    std::vector<Pair> points = geographicPoints(1000, c.west, c.east, c.south, c.north);
    std::vector<Pair> planar = ours(c.recipe, "fwd", points);
    EXPECT_LE(worst(planar, theirs(proj, points, true)), c.forwardMetres) << c.recipe;
    EXPECT_LE(worst(ours(c.recipe, "inv", planar), theirs("inv" + proj, planar, false), kMasPerDegree),
              c.inverseMas)
        << c.recipe;
  }
}

TEST_F(ProjectionOracleTest, DeltaToAiry) {
  const std::string recipe = "[Delta(6377563.396,6356256.910,-446.448,125.157,-542.060)][Null()]";
  const std::string wgs84 = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0";
  const std::string airy = "+proj=longlat +a=6377563.396 +b=6356256.910 +towgs84=446.448,-125.157,542.060";
  std::vector<Pair> points = geographicPoints(1000, -8, 2, 49.9, 60.9);
  EXPECT_LE(worst(ours(recipe, "fwd", points),
                  theirs("cs2cs " + wgs84 + " +to " + airy + " -f %.9f", points, true), kMasPerDegree),
            1.0);
  EXPECT_LE(worst(ours(recipe, "inv", points),
                  theirs("cs2cs " + airy + " +to " + wgs84 + " -f %.9f", points, true), kMasPerDegree),
            1.0);
  // With the defaults the shift is the identity.
  EXPECT_LE(worst(ours("[Delta()][Null()]", "fwd", points), points), 1.0);
  EXPECT_LE(worst(ours("[Delta()][Null()]", "inv", points), points), 1.0);
}

TEST_F(ProjectionOracleTest, Krovak) {
  const std::string proj = "proj +proj=krovak +ellps=bessel -f %.3f";
  std::vector<Pair> band = geographicPoints(500, 12, 19, 49.3, 49.7);
  EXPECT_LE(worst(ours("[JTSK()]", "fwd", band), theirs(proj, band, true)), 1.5);
  std::vector<Pair> area = geographicPoints(1000, 12, 19, 48.5, 51.1);
  std::vector<Pair> planar = ours("[JTSK()]", "fwd", area);
  EXPECT_LE(worst(planar, theirs(proj, area, true)), 26.0);
  // The series invert each other: back within the integer metres.
  EXPECT_LE(worst(ours("[JTSK()]", "inv", planar), area), 40.0);

  std::vector<Pair> czech = geographicPoints(1000, 12.1, 18.8, 48.6, 51);
  EXPECT_LE(worst(ours("[JTSKD()]", "fwd", czech),
                  theirs("cs2cs EPSG:4326 EPSG:5514 -f %.4f", czech, true, true)),
            3.0);
}

}  // namespace
