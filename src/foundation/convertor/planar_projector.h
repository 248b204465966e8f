// convertor::PlanarProjector: converts between geographic points
// (milliseconds of arc) and planar points through a chain of projection
// steps described by a recipe text such as "[Miller(0)]".
//
// One projector serves one caller at a time: the working values of a
// conversion live in its context.
#ifndef AMBREL_FOUNDATION_CONVERTOR_PLANAR_PROJECTOR_H_
#define AMBREL_FOUNDATION_CONVERTOR_PLANAR_PROJECTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/box.h"
#include "foundation/geometry/point_array.h"
#include "foundation/tm_point.h"

namespace convertor {

class ProjectionContext;

class PlanarProjector {
 public:
  PlanarProjector();
  virtual ~PlanarProjector();
  PlanarProjector(const PlanarProjector&) = delete;
  PlanarProjector& operator=(const PlanarProjector&) = delete;

  // Stores the recipe and rebuilds the chain when the text differs from the
  // stored one (byte for byte); an unchanged text never rebuilds.
  void setRecipe(const char* text);
  const std::string& recipe() const { return recipe_; }
  // The kind of a complete geographic-to-planar chain.
  static constexpr std::int32_t kGeographicToPlanar = 3;
  // 0 for an empty recipe, kGeographicToPlanar for a complete
  // geographic-to-planar chain, 1 for any other chain.
  std::int32_t kind() const { return kind_; }

  // Builds the chain from the recipe and returns the kind. An empty recipe
  // returns 0 and leaves the chain as it is. A recipe with a step that cannot
  // be made (unknown name, no "(", a value over 31 characters) is refused
  // with a WRN log line: the previous chain, kind and recipe stay.
  virtual std::int32_t build();

  // Geographic (milliseconds of arc) to planar units, in place.
  virtual void forward(TmPoint<int>& point);
  // Planar units to geographic, in place.
  virtual void inverse(TmPoint<int>& point);
  // This class's own forward on every point, in place; the mode serves
  // derived projectors. The results of a complete geographic-to-planar
  // chain are kept by point until the chain is built again, since frames
  // project the same map data over and over.
  virtual void forwardAll(geometry::PointArray& points, int mode);
  // The rest of forwardAll for `count` points already taken through this
  // class's own chain (toPlanarAll), written to `out`: here a plain copy;
  // a derived projector's own mapping (a screen projector clips and maps to
  // the screen). Lets callers keep planar points across frames. A derived
  // class that overrides forwardAll keeps forwardAll equal to toPlanarAll
  // followed by this.
  virtual void forwardFromPlanar(const TmPoint<int>* planar, std::uint32_t count, geometry::PointArray& out,
                                 int mode);
  // This class's own forward on `count` points in place, as forwardAll
  // does it (through the kept results of a complete chain).
  void toPlanarAll(TmPoint<int>* points, std::uint32_t count);
  // Changes whenever the chain is built, and differs between projectors:
  // planar points kept by a caller hold while the stamp they were made
  // under is the projector's.
  std::uint64_t chainStamp() const { return chainStamp_; }
  // Likewise for the mapping of forwardFromPlanar, which a derived
  // projector renews whenever its own mapping may have changed: its output
  // kept by a caller holds while both stamps are unchanged.
  std::uint64_t mappingStamp() const { return mappingStamp_; }
  virtual void inverseAll(geometry::PointArray& points, int mode);

  // The geographic/planar conversions without any derived mapping.
  void toPlanar(TmPoint<int>& point) { PlanarProjector::forward(point); }
  void toMap(TmPoint<int>& point) { PlanarProjector::inverse(point); }

  // The boundary as a corner pair; emptyBox when there is none.
  geometry::Box boundary() const;
  // emptyBox clears the boundary; any other box is stored ordered.
  void setBoundary(const geometry::Box& box);

  // The bounding box of eight samples of the box (corners and edge
  // midpoints) through the virtual forward or inverse.
  geometry::Box forwardRect(const geometry::Box& box);
  geometry::Box inverseRect(const geometry::Box& box);

  // Takes the other's boundary, style flags and recipe, and builds the chain
  // anew from the text.
  void copyFrom(const PlanarProjector& other);

  ProjectionContext& context() { return *context_; }
  const ProjectionContext& context() const { return *context_; }

 protected:
  void renewMappingStamp();

 private:
  std::unique_ptr<ProjectionContext> context_;
  std::string recipe_;
  // The recipe the current chain was built from.
  std::string builtRecipe_;
  std::int32_t kind_ = 0;
  std::uint64_t chainStamp_ = 0;
  std::uint64_t mappingStamp_;

  // A direct-mapped table of forwardAll's results.
  struct Projected {
    TmPoint<int> from;
    TmPoint<int> to;
  };
  std::vector<Projected> projected_;
};

// floor(v + 0.5) as a 32-bit integer; values outside the range and NaN give
// 0x80000000, as the processor's conversion does.
std::int32_t roundToInt(double v);

}  // namespace convertor

#endif  // AMBREL_FOUNDATION_CONVERTOR_PLANAR_PROJECTOR_H_
