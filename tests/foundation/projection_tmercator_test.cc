// The transverse Mercator step against the textbook series it computes
// (Ordnance Survey's meridional arc and the sixth-order terms), evaluated
// plainly here: over a million points the step stays within a millimetre
// either way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/step.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Axes in metres, scale factor, origin latitude and longitude in degrees, then the false northing
// before the false easting. This is the order of the recipe's parameters, so the numbers can be
// compared one by one.
struct Ellipsoid {
  double a, b, k0, phi0, lambda0, n0, e0;
};

// The series written term by term, as a reference.
class Reference {
 public:
  // Both axes are multiplied by the scale factor here, so the formulas below need no further
  // scaling. The squared eccentricity and n are ratios and use the plain axes.
  explicit Reference(const Ellipsoid& g)
      : e2_(1 - g.b * g.b / (g.a * g.a)),
        n_((g.a - g.b) / (g.a + g.b)),
        aF_(g.k0 * g.a),
        bF_(g.k0 * g.b),
        phi0_(g.phi0 * kRadiansPerDegree),
        lambda0_(g.lambda0 * kRadiansPerDegree),
        n0_(g.n0),
        e0_(g.e0) {}

  // Angles are in radians. nu and rho are the radii of curvature across and along the meridian,
  // and t is the squared tangent. l already contains the cosine of the latitude, which is why the
  // powers of the cosine are absent from the terms. On the central meridian l is 0, leaving east =
  // e0_ and north = n0_ + arc(phi). The division by c rules out the poles.
  void forward(double lambda, double phi, double& east, double& north) const {
    const double s = std::sin(phi), c = std::cos(phi);
    const double w = 1 - e2_ * s * s;
    const double nu = aF_ / std::sqrt(w);
    const double rho = aF_ * (1 - e2_) / std::pow(w, 1.5);
    const double eta2 = nu / rho - 1;
    const double t = (s / c) * (s / c);
    const double l = (lambda - lambda0_) * c, l2 = l * l;
    east = e0_ + nu * l * (1 + l2 * (nu / rho - t) / 6 + l2 * l2 * (5 - 18 * t + t * t + 14 * eta2 - 58 * t * eta2) / 120);
    north = n0_ + arc(phi) +
            nu * s / c * l2 * (0.5 + l2 * (5 - t + 9 * eta2) / 24 + l2 * l2 * (61 - 58 * t + t * t) / 720);
  }

  // Refines the latitude until the arc is within 0.1 mm of the northing.
  void inverse(double east, double north, double& lambda, double& phi) const {
    // The first guess treats the meridian as a circle of radius aF_; each round then adds the
    // remaining northing error divided by that radius. The cap of 50 rounds ends the loop even if
    // the error stays too large.
    phi = (north - n0_) / aF_ + phi0_;
    double m = arc(phi);
    for (int round = 0; round < 50 && std::fabs(north - n0_ - m) >= 0.0001; ++round) {
      phi += (north - n0_ - m) / aF_;
      m = arc(phi);
    }
    double w = 1 - e2_ * std::sin(phi) * std::sin(phi);
    double nu = aF_ / std::sqrt(w);
    double rho = aF_ * (1 - e2_) / std::pow(w, 1.5);
    double eta2 = nu / rho - 1;
    // These values belong to the latitude found by the loop and are fixed before phi is corrected
    // below, since both results are expansions about that latitude.
    double tn = std::tan(phi), t = tn * tn, c = std::cos(phi);
    double d = (east - e0_) / nu;
    lambda = lambda0_ + d / c - std::pow(d, 3) * (nu / rho + 2 * t) / (6 * c) +
             std::pow(d, 5) * (5 + 28 * t + 24 * t * t) / (120 * c) -
             std::pow(d, 7) * (61 + 662 * t + 1320 * t * t + 720 * t * t * t) / (5040 * c);
    // The correction depends on even powers of d, so points equally far east and west of the
    // central meridian get the same latitude; the longitude uses odd powers and changes side.
    phi = phi - tn * nu * d * d / (2 * rho) + tn * nu * std::pow(d, 4) * (5 + 3 * t + eta2 - 9 * t * eta2) / (24 * rho) -
          tn * nu * std::pow(d, 6) * (61 + 90 * t + 45 * t * t) / (720 * rho);
  }

 private:
  // Scaled distance along the meridian from the origin latitude to phi, as a series up to the
  // third power of n. It is 0 at phi0_ and negative south of it.
  double arc(double phi) const {
    double n = n_, d = phi - phi0_, s = phi + phi0_;
    return bF_ * ((1 + n + 1.25 * n * n + 1.25 * n * n * n) * d -
                  (3 * n + 3 * n * n + 2.625 * n * n * n) * std::sin(d) * std::cos(s) +
                  (1.875 * n * n + 1.875 * n * n * n) * std::sin(2 * d) * std::cos(2 * s) -
                  35.0 / 24 * n * n * n * std::sin(3 * d) * std::cos(3 * s));
  }

  double e2_, n_, aF_, bF_, phi0_, lambda0_, n0_, e0_;
};

TEST(ProjectionTMercatorTest, MillionPointsStayWithinAMillimetreOfTheSeries) {
  struct Case {
    const char* recipe;
    Ellipsoid ellipsoid;
    double west, east, south, north;  // degrees
    int points;
  } cases[] = {
      {"[TMercator()]", {6377340.189, 6356034.477, 1.000035, 53.5, -8, 250000, 200000}, -10.6, -5.4, 51.3, 55.5,
       1000000},
      {"[TMercator(6377563.396,6356256.910,0.9996012717,49,-2,-100000,400000)]",
       {6377563.396, 6356256.910, 0.9996012717, 49, -2, -100000, 400000}, -8, 2, 49.8, 60.9, 100000},
  };
  constexpr double kMetresPerRadian = 6371000;
  for (const Case& c : cases) {
    // The step's calls take no arguments: it works on the context it was created with, which is
    // declared first and so outlives it.
    convertor::ProjectionContext context;
    std::unique_ptr<convertor_private::Step> step = convertor_private::createStep(context, c.recipe);
    ASSERT_NE(step, nullptr) << c.recipe;
    Reference reference(c.ellipsoid);
    // A fixed seed, set anew for each case, repeats the same points on every run.
    std::mt19937 rng(33);
    std::uniform_real_distribution<double> lon(c.west * kRadiansPerDegree, c.east * kRadiansPerDegree);
    std::uniform_real_distribution<double> lat(c.south * kRadiansPerDegree, c.north * kRadiansPerDegree);
    double worstForward = 0, worstInverse = 0;
    for (int i = 0; i < c.points; ++i) {
      const double lambda = lon(rng), phi = lat(rng);
      double east, north;
      reference.forward(lambda, phi, east, north);
      // The step itself works in radians and metres, unlike the projector's integer milliseconds
      // of arc.
      context.x = lambda;
      context.y = phi;
      step->forward();
      worstForward = std::max(worstForward, std::hypot(context.x - east, context.y - north));

      double wantLambda, wantPhi;
      // The step is compared with the reference inverse and not with lambda and phi, because the
      // cut-off series do not undo each other exactly.
      reference.inverse(east, north, wantLambda, wantPhi);
      context.x = east;
      context.y = north;
      step->inverse();
      // Angle errors become metres on a sphere of radius 6371000, with the longitude part shrunk
      // by the cosine of the latitude. The limit of 0.001 m is then about 1.6e-10 radians.
      worstInverse = std::max(worstInverse, kMetresPerRadian * std::hypot((context.x - wantLambda) * std::cos(phi),
                                                                          context.y - wantPhi));
    }
    EXPECT_LE(worstForward, 0.001) << c.recipe;
    EXPECT_LE(worstInverse, 0.001) << c.recipe;
  }
}

}  // namespace
