#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// The inverse refines the latitude until the meridional arc is this close
// (metres), in at most this many rounds.
constexpr double kArcTolerance = 0.0001;
constexpr int kMaxRounds = 50;

}  // namespace

StepTMercator::StepTMercator(convertor::ProjectionContext& context, const char* parameters)
    : KindedStep(context) {
  double a, b, k0, phi0, lambda0, n0, e0;
  if (parseStepParameters(parameters, {&a, &b, &k0, &phi0, &lambda0, &n0, &e0}) != 7) {
    a = 6377340.189;
    b = 6356034.477;
    k0 = 1.000035;
    phi0 = 53.5;
    lambda0 = -8;
    n0 = 250000;
    e0 = 200000;
  }
  e2_ = 1 - b * b / (a * a);
  n_ = (a - b) / (a + b);
  aF_ = k0 * a;
  bF_ = k0 * b;
  phi0_ = phi0 * kRadiansPerDegree;
  lambda0_ = lambda0 * kRadiansPerDegree;
  n0_ = n0;
  e0_ = e0;
}

double StepTMercator::meridionalArc(double phi) const {
  double n = n_, n2 = n * n, n3 = n2 * n;
  double d = phi - phi0_;
  double s = phi + phi0_;
  return bF_ * ((1 + n + 1.25 * n2 + 1.25 * n3) * d - (3 * n + 3 * n2 + 2.625 * n3) * std::sin(d) * std::cos(s) +
                (1.875 * n2 + 1.875 * n3) * std::sin(2 * d) * std::cos(2 * s) -
                1.4583333333333333 * n3 * std::sin(3 * d) * std::cos(3 * s));
}

void StepTMercator::forward() {
  double phi = context_.y;
  double sinPhi = std::sin(phi);
  double cosPhi = std::cos(phi);
  double w = 1 - e2_ * sinPhi * sinPhi;
  double nu = aF_ / std::sqrt(w);
  double rho = aF_ * (1 - e2_) / std::pow(w, 1.5);
  double eta2 = nu / rho - 1;
  double tanPhi = std::tan(phi);
  double t = tanPhi * tanPhi;
  double p = context_.x - lambda0_;
  double l = p * cosPhi;
  double l2 = l * l;
  double p2 = p * p;
  double cos2 = cosPhi * cosPhi;
  context_.x = e0_ + nu * l + nu * l * l2 * (nu / rho - t) / 6 +
               nu * l * l2 * l2 * (5 - 18 * t + t * t + 14 * eta2 - 58 * t * eta2) / 120;
  context_.y = n0_ + meridionalArc(phi) + nu * sinPhi * cosPhi * p2 / 2 +
               nu * sinPhi * cosPhi * cos2 * p2 * p2 * (5 - t + 9 * eta2) / 24 +
               nu * sinPhi * cosPhi * cos2 * cos2 * p2 * p2 * p2 * (61 - 58 * t + t * t) / 720;
}

void StepTMercator::inverse() {
  double x = context_.x;
  double y = context_.y;
  double phi = (y - n0_) / aF_ + phi0_;
  double m = meridionalArc(phi);
  // Refined while the difference is large either way: an estimate south of
  // the origin latitude overshoots.
  for (int round = 0; round < kMaxRounds && std::fabs(y - n0_ - m) >= kArcTolerance; ++round) {
    phi = (y - n0_ - m) / aF_ + phi;
    m = meridionalArc(phi);
  }
  double sinPhi = std::sin(phi);
  double cosPhi = std::cos(phi);
  double w = 1 - e2_ * sinPhi * sinPhi;
  double nu = aF_ / std::sqrt(w);
  double rho = aF_ * (1 - e2_) / std::pow(w, 1.5);
  double eta2 = nu / rho - 1;
  double tanPhi = std::tan(phi);
  double t = tanPhi * tanPhi;
  double d = (x - e0_) / nu;
  double d2 = d * d;
  double d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d, d6 = d4 * d2, d7 = d6 * d;
  context_.x = lambda0_ + d / cosPhi - d3 * (nu / rho + 2 * t) / (6 * cosPhi) +
               d5 * (5 + 28 * t + 24 * t * t) / (120 * cosPhi) -
               d7 * (61 + 662 * t + 1320 * t * t + 720 * t * t * t) / (5040 * cosPhi);
  context_.y = phi - tanPhi * nu * d2 / (2 * rho) + tanPhi * nu * d4 * (5 + 3 * t + eta2 - 9 * t * eta2) / (24 * rho) -
               tanPhi * nu * d6 * (61 + 90 * t + 45 * t * t) / (720 * rho);
}

}  // namespace convertor_private
