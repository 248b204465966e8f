#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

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
  oneMinusE2_ = 1 - e2_;
  n_ = (a - b) / (a + b);
  aF_ = k0 * a;
  bF_ = k0 * b;
  phi0_ = phi0 * kRadiansPerDegree;
  lambda0_ = lambda0 * kRadiansPerDegree;
  n0_ = n0;
  e0_ = e0;

  // The Ordnance Survey arc, bF * (A d - B sin d cos s + C sin 2d cos 2s -
  // D sin 3d cos 3s) with d = phi - phi0 and s = phi + phi0, where each
  // sin kd cos ks = (sin 2k phi - sin 2k phi0) / 2: one sine and cosine of
  // phi then give every term.
  const double n = n_, n2 = n * n, n3 = n2 * n;
  c0_ = bF_ * (1 + n + 1.25 * n2 + 1.25 * n3);
  c1_ = bF_ * (3 * n + 3 * n2 + 2.625 * n3) / 2;
  c2_ = bF_ * (1.875 * n2 + 1.875 * n3) / 2;
  c3_ = bF_ * 1.4583333333333333 * n3 / 2;
  cOrigin_ = c1_ * std::sin(2 * phi0_) - c2_ * std::sin(4 * phi0_) + c3_ * std::sin(6 * phi0_);
}

double StepTMercator::meridionalArc(double phi, double sinPhi, double cosPhi) const {
  const double sin2 = 2 * sinPhi * cosPhi;
  const double cos2 = (cosPhi - sinPhi) * (cosPhi + sinPhi);
  const double sin4 = 2 * sin2 * cos2;
  const double cos4 = 1 - 2 * sin2 * sin2;
  const double sin6 = sin4 * cos2 + cos4 * sin2;
  return c0_ * (phi - phi0_) - c1_ * sin2 + c2_ * sin4 - c3_ * sin6 + cOrigin_;
}

void StepTMercator::forward() {
  const double phi = context_.y;
  double sinPhi, cosPhi;
  ::sincos(phi, &sinPhi, &cosPhi);
  const double w = 1 - e2_ * sinPhi * sinPhi;
  const double nu = aF_ / std::sqrt(w);
  // nu / rho, with rho = aF (1 - e2) / w^1.5.
  const double nuOverRho = w / oneMinusE2_;
  const double eta2 = nuOverRho - 1;
  const double tanPhi = sinPhi / cosPhi;
  const double t = tanPhi * tanPhi;
  const double l = (context_.x - lambda0_) * cosPhi;
  const double l2 = l * l;
  context_.x = e0_ + nu * l * (1 + l2 * ((nuOverRho - t) / 6 + l2 * (5 - 18 * t + t * t + 14 * eta2 - 58 * t * eta2) / 120));
  context_.y = n0_ + meridionalArc(phi, sinPhi, cosPhi) +
               nu * tanPhi * l2 * (0.5 + l2 * ((5 - t + 9 * eta2) / 24 + l2 * (61 - 58 * t + t * t) / 720));
}

void StepTMercator::inverse() {
  const double x = context_.x;
  const double arc = context_.y - n0_;
  double phi = arc / aF_ + phi0_;
  double sinPhi, cosPhi;
  ::sincos(phi, &sinPhi, &cosPhi);
  double w = 1 - e2_ * sinPhi * sinPhi;
  // Newton's steps on the arc, whose slope is rho = aF (1 - e2) / w^1.5.
  for (int round = 0; round < kMaxRounds; ++round) {
    const double miss = arc - meridionalArc(phi, sinPhi, cosPhi);
    if (!(std::fabs(miss) >= kArcTolerance)) break;
    phi += miss * w * std::sqrt(w) / (aF_ * oneMinusE2_);
    ::sincos(phi, &sinPhi, &cosPhi);
    w = 1 - e2_ * sinPhi * sinPhi;
  }
  const double nu = aF_ / std::sqrt(w);
  const double nuOverRho = w / oneMinusE2_;
  const double eta2 = nuOverRho - 1;
  const double tanPhi = sinPhi / cosPhi;
  const double t = tanPhi * tanPhi;
  const double d = (x - e0_) / nu;
  const double d2 = d * d;
  context_.x = lambda0_ + d / cosPhi *
                              (1 - d2 * ((nuOverRho + 2 * t) / 6 -
                                         d2 * ((5 + 28 * t + 24 * t * t) / 120 -
                                               d2 * (61 + 662 * t + 1320 * t * t + 720 * t * t * t) / 5040)));
  context_.y = phi - tanPhi * nuOverRho * d2 *
                         (0.5 - d2 * ((5 + 3 * t + eta2 - 9 * t * eta2) / 24 - d2 * (61 + 90 * t + 45 * t * t) / 720));
}

}  // namespace convertor_private
