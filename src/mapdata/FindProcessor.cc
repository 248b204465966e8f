/*
 * Answers nearest-entity, single-entity and copy queries by running loads of the data provider
 * with itself as the processor. Each query first calls prepare, which sets the projector and the
 * mode; the mode then decides what processEntity does with each delivered entity. Results collect
 * in members (the sorted distance slots, the captured flag, the target holder) and are read after
 * the load returns. One object therefore serves one query at a time, and a query that reads an
 * entity on the way must do so before its own prepare.
 */
#include "mapdata/FindProcessor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/polyline.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/LoadArea.h"
#include "platform/format.h"
#include "render_core/category_class_mask.h"

namespace magma {

namespace {

// Marks an empty slot and an entity without a measurable shape. It exceeds every result of
// floorDistance, so empty slots sort last.
constexpr uint32_t kNoDistance = 0xFFFFFFFFu;
constexpr char kNullRecipe[] = "[Null()]";
// Entities delivered as the map gives them, without a projection.
convertor::PlanarProjector* const kUnprojected = nullptr;
// The first half side of the nearest search, in planar units.
constexpr int64_t kFirstHalfSide = 100;
// Half sides beyond this cannot be expressed around a 32-bit centre.
constexpr int64_t kLargestHalfSide = 0x40000000;
// The half side of the square searched for an area around a point.
constexpr int32_t kAreaSearchHalfSide = 1000;

FindProcessor::MpvDistance emptySlot() {
  FindProcessor::MpvDistance slot;
  slot.id.category = 0xFFFF;
  slot.id.sheet = 0xFFFF;
  slot.id.plot = 0xFFFF;
  slot.id.entity = 0xFFFF;
  slot.id.modelClass = 0xFF;
  slot.id.flags = 0xFF;
  slot.distance = kNoDistance;
  return slot;
}

// floor(length of (a - b)), held to the largest int32.
uint32_t floorDistance(TmPoint<int> a, TmPoint<int> b) {
  // The subtraction is done in double, so coordinates at opposite ends of the int32 range do not
  // overflow.
  double length = std::floor(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
  return length >= 2147483647.0 ? 0x7FFFFFFFu : static_cast<uint32_t>(length);
}

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// With zero slots insertSorted rejects everything, which is the state prepare leaves.
void FindProcessor::MpvDistanceSet::reset(uint32_t slots, int32_t maximum) {
  slots_.assign(slots, emptySlot());
  maximum_ = maximum;
}

// Keeps the slots ascending and their number fixed: a new entry pushes out the last. Equal
// distances stay in delivery order, so inserting 9 into 5, 9, empty gives 5, 9, 9, while 12
// offered to 5, 9, 10 is dropped.
void FindProcessor::MpvDistanceSet::insertSorted(const MpvIdsEx& id, uint32_t distance) {
  if (slots_.empty() || distance >= slots_.back().distance) return;
  if (static_cast<int32_t>(distance) > maximum_) return;
  auto at = std::find_if(slots_.begin(), slots_.end(), [&](const MpvDistance& s) { return s.distance > distance; });
  slots_.pop_back();
  slots_.insert(at, MpvDistance{id, distance});
}

// Empty slots can only trail, because the slots are sorted, so counting back from the end is
// enough.
uint32_t FindProcessor::MpvDistanceSet::filled() const {
  uint32_t n = static_cast<uint32_t>(slots_.size());
  while (n > 0 && slots_[n - 1].distance == kNoDistance) --n;
  return n;
}

FindProcessor::FindProcessor(DataProvider& provider)
    : provider_(provider),
      ownProjector_(std::make_unique<convertor::PlanarProjector>()),
      nullProjector_(std::make_unique<convertor::PlanarProjector>()) {
  nullProjector_->setRecipe(kNullRecipe);
  projector_ = ownProjector_.get();
}

FindProcessor::~FindProcessor() = default;

void FindProcessor::setArea(const geometry::Box& box) { area_ = geometry::Rect(box); }

// Clears the distance slots, so a nearest search has to call reset after this, not before.
void FindProcessor::prepare(convertor::PlanarProjector* projector, int32_t mode) {
  projector_ = projector;
  mode_ = mode;
  distances_.reset(0, 0);
  captured_ = false;
}

void FindProcessor::prepare(const char* recipe, int32_t mode) {
  ownProjector_->setRecipe(recipe);
  prepare(ownProjector_.get(), mode);
}

bool FindProcessor::processEntity() {
  switch (mode_) {
    case kCopyToHolder:
      if (target_ != nullptr) target_->addEntity(currentEntity(), false);
      return true;
    case kCaptureOne:
      captured_ = true;
      // Stops the source at once, leaving the wanted entity as the current one for readMpvEntity
      // to pick up.
      return false;
    case kNearest: {
      const MpvData& e = currentEntity();
      if (sheet_ != kAllSheets && e.sheet != sheet_) return true;
      uint32_t d = kNoDistance;
      if (e.pointCount > 0 && e.points != nullptr) {
        geometry::VectorC shape(e.points, static_cast<uint32_t>(e.pointCount));
        if (e.geometryKind == kKindIcon) {
          d = floorDistance(e.points[0], referencePoint_);
        } else if (e.geometryKind == kKindLine) {
          d = static_cast<uint32_t>(shape.distanceToPoint(referencePoint_));
        } else if (e.geometryKind == kKindArea) {
          // A point inside the area counts as distance 0, so enclosing areas rank ahead of those
          // merely near; outside, the outline's distance counts.
          d = shape.containsXY(referencePoint_.x, referencePoint_.y, 0)
                  ? 0
                  : static_cast<uint32_t>(shape.distanceToPoint(referencePoint_));
        }
      }
      // An entity that got no distance still carries kNoDistance, which insertSorted turns away.
      distances_.insertSorted(e, d);
      return true;
    }
    default:
      return false;
  }
}

// Searches growing squares around the point until enough entities are found, the maximum distance
// is reached or the square covers the whole area. A maxDistance of 0 means no limit; a negative
// one answers false. On false, result is left untouched.
bool FindProcessor::findNearest(uint16_t category, uint16_t sheet, const std::vector<int32_t>& classes,
                                TmPoint<int> point, uint32_t count, int32_t maxDistance,
                                std::vector<MpvDistance>& result) {
  queryPoint_ = point;
  searchCentre_ = TmPoint<int>{area_.clampX(point.x), area_.clampY(point.y)};
  // The projection is made for the latitude of the search centre, converted from milliseconds of
  // arc: 180000000 gives 50 degrees.
  std::string recipe = platform::formatNarrow("[%s(%lf)]", "Flatten", searchCentre_.y / 3600000.0);
  prepare(recipe.c_str(), kNearest);
  sheet_ = sheet;
  TmPoint<int> centre = searchCentre_;
  ownProjector_->forward(centre);
  referencePoint_ = queryPoint_;
  ownProjector_->forward(referencePoint_);
  // A point outside the area is searched from its nearest position in it; if that is already too
  // far away, no load is needed.
  if (maxDistance != 0 && static_cast<int64_t>(floorDistance(referencePoint_, centre)) > maxDistance) return false;

  // A limit of 1 to 99 is searched in one pass. A limit of 250 gives half sides 100, 200 and 250.
  int64_t half = maxDistance >= 1 && maxDistance <= 99 ? maxDistance : kFirstHalfSide;
  CategoryClassMask mask = CategoryClassMask::fromClasses(category, classes);
  uint32_t found = 0;
  for (;;) {
    LoadArea load(ownProjector_.get(), nullptr);
    load.setRect(true, clampToInt32(centre.x - half), clampToInt32(centre.y - half), clampToInt32(centre.x + half),
                 clampToInt32(centre.y + half));
    const geometry::Rect& map = load.geographicRect;
    // Leaves before the reset, so found and the slots still agree: both are from the previous
    // pass, or empty if there was none.
    if (map.minX < area_.minX && map.minY < area_.minY && map.maxX > area_.maxX && map.maxY > area_.maxY) break;
    // Distances beyond the half side are refused, since a corner of the square could otherwise win
    // over a closer entity just outside its edge. A wider pass picks them up.
    distances_.reset(count, static_cast<int32_t>(half));
    provider_.loadInView(*this, 0, load, mask);
    found = distances_.filled();
    if (maxDistance != 0) {
      // Needed to end the loop, since the step below would keep half at maxDistance for good.
      if (half == maxDistance) break;
      half = std::min<int64_t>(maxDistance, 2 * half);
    } else {
      half *= 2;
    }
    // Without a limit the last half side searched is 838860800; the next doubling passes
    // kLargestHalfSide.
    if (found >= count || half > kLargestHalfSide) break;
  }
  result.assign(distances_.slots().begin(), distances_.slots().begin() + found);
  return true;
}

bool FindProcessor::findNearestOfClass(uint16_t category, uint16_t sheet, int32_t modelClass, TmPoint<int> point,
                                       uint32_t count, int32_t maxDistance, std::vector<MpvDistance>& result) {
  std::vector<int32_t> classes;
  // For -1 the class list stays empty.
  if (modelClass != -1) classes.push_back(modelClass);
  return findNearest(category, sheet, classes, point, count, maxDistance, result);
}

MpvIdsEx FindProcessor::nearestToEntity(const MpvIds& entity, uint16_t areaCategory) {
  MpvIdsEx none;
  // Comes first because readMpvEntity calls prepare itself and would undo the settings made below.
  MpvEntity read = readMpvEntity(entity);
  if (read.data().geometryKind == 0) return none;
  TmPoint<int> p = read.representativePoint();
  if (p == kMissingPoint) return none;
  if (provider_.categories().dataMeaningOf(areaCategory) != kKindArea) return none;
  prepare(nullProjector_.get(), kNearest);
  queryPoint_ = referencePoint_ = searchCentre_ = p;
  // One slot with maximum 0 accepts only distance 0, in effect an area that contains the point.
  distances_.reset(1, 0);
  LoadArea load(nullProjector_.get(), nullptr);
  // Widened to 64 bits before the offset, so a coordinate near the int32 limits is clamped instead
  // of wrapping.
  load.setRect(false, clampToInt32(int64_t{p.x} - kAreaSearchHalfSide), clampToInt32(int64_t{p.y} - kAreaSearchHalfSide),
               clampToInt32(int64_t{p.x} + kAreaSearchHalfSide), clampToInt32(int64_t{p.y} + kAreaSearchHalfSide));
  provider_.loadInView(*this, 0, load, CategoryClassMask(areaCategory));
  return distances_.filled() > 0 ? distances_.slots()[0].id : none;
}

MpvEntity FindProcessor::readMpvEntity(const MpvIds& id) {
  MpvEntity out;
  if (provider_.categories().dataMeaningOf(id.category) == 0) return out;
  // The typed null constant selects the projector overload; a bare nullptr would fit the recipe
  // overload equally well.
  prepare(kUnprojected, kCaptureOne);
  provider_.loadByAddresses(*this, {id}, true);
  // Must follow the load directly, as the entity's points lie in the buffer the sources share and
  // the next decoded entity overwrites them.
  if (captured_) out.set(currentEntity());
  return out;
}

// Answers false only when the holder's category has no data meaning; ids that deliver nothing
// still give true.
bool FindProcessor::copyEntitiesToHolder(const std::vector<MpvIds>& ids, EntityHolder& holder) {
  if (provider_.categories().dataMeaningOf(holder.category()) == 0) return false;
  prepare(kUnprojected, kCopyToHolder);
  target_ = &holder;
  provider_.loadByAddresses(*this, ids, true);
  target_ = nullptr;
  holder.sort();
  return true;
}

// Numbers entities across the whole sheet by adding up the earlier plots: with 10 and 4 entities
// in plots 0 and 1, entity 3 of plot 2 is 17.
int32_t FindProcessor::entityOrdinal(const MpvIds& id) {
  uint32_t before = 0;
  for (uint16_t plot = 0; plot < id.plot; ++plot) before += provider_.entityCount(id.category, id.sheet, plot);
  return static_cast<int32_t>(before + id.entity);
}

}  // namespace magma
