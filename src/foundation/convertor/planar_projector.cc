/*
 * Turns points in milliseconds of arc into planar points and back by running them through a chain
 * of steps built from a recipe text. setRecipe and copyFrom lead to build, which makes the steps,
 * links them both ways and puts them into the context only once the whole recipe is accepted. A
 * conversion places the point in the context's x and y, lets each step rewrite them in turn, and
 * rounds the outcome to integers. Bulk conversion may also reuse a table of earlier results, which
 * build empties as it issues a new chain stamp.
 */
#include "foundation/convertor/planar_projector.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/angle_units.h"
#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/step.h"
#include "foundation/logger.h"

namespace convertor {
namespace {

using nolt::kRadiansPerMas;
using nolt::kMasPerRadian;

// Midpoint of two values with one or the other half rounded up, as the
// sampling of forwardRect and inverseRect has it.
std::int32_t middle(std::int32_t low, std::int32_t high, std::int32_t lowBias) {
  // The sum is taken in 64 bits so that adding the bias to the largest int cannot overflow. Low 3
  // and high 6 give 2 + 3 = 5 with bias 1, and 1 + 3 = 4 with bias 0.
  return static_cast<std::int32_t>((std::int64_t{low} + lowBias) / 2 + high / 2);
}

geometry::Box sampleBox(const geometry::Box& box, std::int32_t lowBias, PlanarProjector& projector,
                        void (PlanarProjector::*convert)(TmPoint<int>&)) {
  std::int32_t midX = middle(box.minX, box.maxX, lowBias);
  std::int32_t midY = middle(box.minY, box.maxY, lowBias);
  const TmPoint<int> samples[] = {{box.minX, box.minY}, {midX, box.minY}, {box.maxX, box.minY},
                                  {box.maxX, midY},     {box.maxX, box.maxY}, {midX, box.maxY},
                                  {box.minX, box.maxY}, {box.minX, midY}};
  geometry::Box result = geometry::emptyBox;
  for (TmPoint<int> p : samples) {
    (projector.*convert)(p);
    result.minX = std::min(result.minX, p.x);
    result.minY = std::min(result.minY, p.y);
    result.maxX = std::max(result.maxX, p.x);
    result.maxY = std::max(result.maxY, p.y);
  }
  return result;
}

// The slots of forwardAll's table: room for the points of a few frames.
constexpr std::size_t kProjectedSlots = 16384;

std::size_t slotOf(TmPoint<int> p) {
  const std::uint32_t mixed =
      static_cast<std::uint32_t>(p.x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(p.y) * 0x85EBCA77u;
  // Folds the upper bits into the lower ones, since the mask keeps just the low 14 bits. The mask
  // works as a remainder because the slot count is a power of two. The origin falls in slot 0.
  return (mixed ^ (mixed >> 15)) & (kProjectedSlots - 1);
}

// Unique among all projectors of the process.
std::uint64_t nextStamp() {
  static std::atomic<std::uint64_t> last{0};
  // The first stamp given out is 1, so a stored 0 can stand for "no stamp yet".
  return ++last;
}

}  // namespace

std::int32_t roundToInt(double v) {
  double r = std::floor(v + 0.5);
  // Written as a negated range test so that NaN, which fails both comparisons, is caught too. It
  // must come before the cast, which is undefined for values that do not fit. Halves go up: 2.5
  // gives 3 and -2.5 gives -2.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

PlanarProjector::PlanarProjector() : context_(std::make_unique<ProjectionContext>()), mappingStamp_(nextStamp()) {}

// Defined here, where ProjectionContext is a complete type, because the header only declares it
// and unique_ptr needs the full type to delete it.
PlanarProjector::~PlanarProjector() = default;

void PlanarProjector::setRecipe(const char* text) {
  // After a refusal recipe_ holds the earlier text again, so passing the same refused text once
  // more runs build again and logs again.
  if (recipe_ == text) return;
  recipe_ = text;
  kind_ = build();
}

std::int32_t PlanarProjector::build() {
  // The kept results belong to the old chain and must go before any new one is used.
  projected_.clear();
  chainStamp_ = nextStamp();
  if (recipe_.empty()) return 0;
  std::unique_ptr<convertor_private::Step> first;
  convertor_private::Step* last = nullptr;
  for (std::size_t p = recipe_.find('['); p != std::string::npos; p = recipe_.find('[', p + 1)) {
    std::unique_ptr<convertor_private::Step> step = convertor_private::createStep(*context_, recipe_.c_str() + p);
    if (!step) {
      logWarning(Logger::instance(), false, u"PlanarProjector::build refused the projection recipe '%hs'",
                 recipe_.c_str());
      // The context has not been touched yet, so it still holds the chain that builtRecipe_
      // describes. The steps made so far are freed with the local owner on return.
      recipe_ = builtRecipe_;
      return kind_;
    }
    convertor_private::Step* added = step.get();
    if (last == nullptr) {
      first = std::move(step);
    } else {
      // Ownership runs forward through next; previous is a plain pointer that lets inverse walk
      // the chain backwards.
      step->previous = last;
      last->next = std::move(step);
    }
    last = added;
  }
  if (first == nullptr) {
    logWarning(Logger::instance(), false, u"PlanarProjector::build refused the projection recipe '%hs'",
               recipe_.c_str());
    recipe_ = builtRecipe_;
    return kind_;
  }
  // The kinds are read while first still owns the chain; the move below leaves it null.
  context_->firstInputKind = first->inputKind();
  context_->lastOutputKind = last->outputKind();
  context_->firstStep = std::move(first);
  context_->lastStep = last;
  builtRecipe_ = recipe_;
  // Just the two ends of the chain decide the kind. A chain that starts geographic but ends in
  // text gives 1, and toPlanarAll then keeps no results for it.
  return context_->firstInputKind == kGeographic && context_->lastOutputKind == kPlanar ? kGeographicToPlanar
                                                                                       : 1;
}

void PlanarProjector::forward(TmPoint<int>& point) {
  context_->x = point.x * kRadiansPerMas;
  context_->y = point.y * kRadiansPerMas;
  for (convertor_private::Step* step = context_->firstStep.get(); step != nullptr; step = step->next.get()) {
    step->forward();
  }
  point = {roundToInt(context_->x), roundToInt(context_->y)};
}

void PlanarProjector::inverse(TmPoint<int>& point) {
  context_->x = point.x;
  context_->y = point.y;
  // The steps are undone in the opposite order, last to first, each taking the values the one
  // after it left in the context.
  for (convertor_private::Step* step = context_->lastStep; step != nullptr; step = step->previous) {
    step->inverse();
  }
  point = {roundToInt(context_->x * kMasPerRadian), roundToInt(context_->y * kMasPerRadian)};
}

void PlanarProjector::forwardAll(geometry::PointArray& points, int) { toPlanarAll(points.data(), points.count()); }

void PlanarProjector::forwardFromPlanar(const TmPoint<int>* planar, std::uint32_t count, geometry::PointArray& out,
                                        int) {
  out.clear(false);
  out.reserve(count, 0);
  for (std::uint32_t i = 0; i < count; ++i) out.append(planar[i]);
}

void PlanarProjector::renewMappingStamp() { mappingStamp_ = nextStamp(); }

void PlanarProjector::toPlanarAll(TmPoint<int>* points, std::uint32_t count) {
  if (kind_ != kGeographicToPlanar) {
    // The qualified call bypasses a derived override, so the points stay planar instead of getting
    // the derived mapping as well.
    for (std::uint32_t i = 0; i < count; ++i) PlanarProjector::forward(points[i]);
    return;
  }
  // Such a chain's results depend on the point alone. Every slot starts
  // out holding the result of the origin, so that none needs a mark.
  if (projected_.empty()) {
    TmPoint<int> origin{0, 0};
    PlanarProjector::forward(origin);
    projected_.assign(kProjectedSlots, Projected{{0, 0}, origin});
  }
  // The table outgrows the first-level cache and a point's slot lies
  // anywhere in it, so the slot of the point kAhead places on is fetched
  // while this one is looked up: a hint only, read from a point not yet
  // projected in place, so the results are those of the plain loop.
  constexpr std::uint32_t kAhead = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(&projected_[slotOf(points[i + kAhead])]);
    TmPoint<int>& p = points[i];
    Projected& slot = projected_[slotOf(p)];
    if (slot.from != p) {
      // The key must be saved before the conversion, which overwrites p in place. A different
      // point that shares the slot simply replaces the earlier entry.
      slot.from = p;
      PlanarProjector::forward(p);
      slot.to = p;
    }
    p = slot.to;
  }
}

void PlanarProjector::inverseAll(geometry::PointArray& points, int) {
  for (TmPoint<int>& p : points) PlanarProjector::inverse(p);
}

geometry::Box PlanarProjector::boundary() const {
  return context_->boundary.empty ? geometry::emptyBox : context_->boundary.box();
}

void PlanarProjector::setBoundary(const geometry::Box& box) {
  if (box == geometry::emptyBox) {
    context_->boundary.makeEmpty();
  } else {
    context_->boundary.setCorners(box);
  }
}

geometry::Box PlanarProjector::forwardRect(const geometry::Box& box) {
  // A pointer to a virtual member still dispatches on the object's real type, so a derived
  // projector's own forward is the one applied to the samples.
  return sampleBox(box, 1, *this, &PlanarProjector::forward);
}

geometry::Box PlanarProjector::inverseRect(const geometry::Box& box) {
  return sampleBox(box, 0, *this, &PlanarProjector::inverse);
}

void PlanarProjector::copyFrom(const PlanarProjector& other) {
  if (this == &other) return;
  context_->boundary = other.context_->boundary;
  context_->styleFlags = other.context_->styleFlags;
  // Cleared first because build returns early for an empty recipe without setting the kinds.
  context_->firstInputKind = 0;
  context_->lastOutputKind = 0;
  recipe_ = other.recipe_;
  // The steps work on the context they were made with, so the other projector's chain cannot be
  // shared and is made anew, even when the texts are equal.
  kind_ = build();
}

}  // namespace convertor
