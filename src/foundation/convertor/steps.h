// The concrete steps of projection chains. Each reads its parameters from
// the recipe text (angles in degrees, stored in radians); a count of values
// other than its own gives all its defaults. Geographic values are radians,
// planar values metres (milliseconds of arc for Null). No step reports an
// error.
#ifndef AMBREL_FOUNDATION_CONVERTOR_STEPS_H_
#define AMBREL_FOUNDATION_CONVERTOR_STEPS_H_

#include "foundation/angle_units.h"
#include "foundation/convertor/step.h"

namespace convertor_private {

// Recipes give angles in degrees.
using nolt::kRadiansPerDegree;

// A step between two fixed kinds, named as in recipes.
template <std::int32_t In, std::int32_t Out>
class KindedStep : public Step {
 public:
  using Step::Step;
  std::int32_t inputKind() const override { return In; }
  std::int32_t outputKind() const override { return Out; }
};

// Radians to milliseconds of arc: planar values equal map coordinates.
class StepNull : public KindedStep<1, 2> {
 public:
  StepNull(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Null"; }
  void forward() override;
  void inverse() override;
};

// Miller cylindrical on the sphere; parameter: central meridian (0).
class StepMiller : public KindedStep<1, 2> {
 public:
  StepMiller(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Miller"; }
  void forward() override;
  void inverse() override;
  double centralMeridian() const { return lambda0_; }

 private:
  double lambda0_ = 0;
};

// Equirectangular, true to scale along a reference latitude (0).
class StepFlatten : public KindedStep<1, 2> {
 public:
  StepFlatten(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Flatten"; }
  void forward() override;
  void inverse() override;
  double xScale() const { return k_; }

 private:
  double k_ = 0;
};

// Albers equal-area conic on a sphere; parameters: radius (6380935.276),
// standard parallels (42.05, 55.55), central meridian (10.15).
class StepAlbers : public KindedStep<1, 2> {
 public:
  StepAlbers(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Albers"; }
  void forward() override;
  void inverse() override;

 private:
  double lambda0_, rho0_, s_, c_, a_, n_;
  double fourR2COverS2_, fourR2OverS_;
};

// Transverse Mercator by the Ordnance Survey series; parameters: a, b, k0,
// origin latitude, central meridian, false northing, false easting (the
// Irish grid's by default).
class StepTMercator : public KindedStep<1, 2> {
 public:
  StepTMercator(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "TMercator"; }
  void forward() override;
  void inverse() override;

 private:
  // The meridional arc from the origin latitude to the latitude whose sine
  // and cosine are given.
  double meridionalArc(double phi, double sinPhi, double cosPhi) const;

  double aF_, bF_, phi0_, lambda0_, n0_, e0_, e2_, n_;
  // The arc's series as c0 * d - c1 * sin 2phi + c2 * sin 4phi - c3 * sin 6phi
  // + cOrigin, with d = phi - phi0 and the origin's terms folded into cOrigin.
  double c0_, c1_, c2_, c3_, cOrigin_;
  double oneMinusE2_;
};

// Datum shift by a geocentric translation from WGS 84 to a target
// ellipsoid; parameters: a', b', dX, dY, dZ (WGS 84 and no shift).
class StepDelta : public KindedStep<1, 1> {
 public:
  StepDelta(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Delta"; }
  void forward() override;
  void inverse() override;

 private:
  double a_, b_, e2_, a2MinusB2_;
  double dx_, dy_, dz_;
};

// Affine transform of planar values; parameters m11, m21, m12, m22, tx, ty
// (the identity).
class StepLinear : public KindedStep<2, 2> {
 public:
  StepLinear(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Linear"; }
  void forward() override;
  void inverse() override;

 private:
  double m11_ = 1, m21_ = 0, m12_ = 0, m22_ = 1, tx_ = 0, ty_ = 0, det_ = 1;
};

// Křovák's oblique conformal conic (S-JTSK) on the Gauss sphere, with both
// axes negated.
class StepJTSK : public KindedStep<1, 2> {
 public:
  StepJTSK(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "JTSK"; }
  void forward() override;
  void inverse() override;
};

// A cubic polynomial for the same planar system around 50° N, 15° E.
class StepJTSKD : public KindedStep<1, 2> {
 public:
  StepJTSKD(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "JTSKD"; }
  void forward() override;
  void inverse() override;
};

// Geographic values to coordinate texts and back; parameter: the text style
// (0 milliseconds of arc, 1 degrees minutes seconds, 2 decimal minutes, 3
// decimal degrees).
class StepFormat : public KindedStep<1, 4> {
 public:
  StepFormat(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "Format"; }
  void forward() override;
  void inverse() override;
  int style() const { return style_; }

 private:
  int style_ = 0;
};

// British National Grid metres to grid references ("TQ1234556789") and
// back.
class StepOSGrid : public KindedStep<2, 4> {
 public:
  StepOSGrid(convertor::ProjectionContext& context, const char* parameters);
  const char* name() const override { return "OSGrid"; }
  void forward() override;
  void inverse() override;
};

// A 100 km square of the National Grid: its letters and its easting and
// northing in units of 100 km.
struct GridSquare {
  char16_t letters[3];
  int e;
  int n;
};

// The 53 squares, in ascending order of (e, n).
const GridSquare* gridSquares();
int gridSquareCount();

}  // namespace convertor_private

#endif  // AMBREL_FOUNDATION_CONVERTOR_STEPS_H_
