/*
 * Collects labelled map entities class by class and turns them into placed labels. beginFrame
 * empties the lists, beginClass opens a run, pushCandidate appends to it and endFrame lays out the
 * runs in order. Runs hold indexes into the shared candidate list and pointers into the drawer
 * cache, so both must stay intact until endFrame is done. Painting is separate: draw works from
 * what the placer holds, and the callbacks pass text on to the paint context.
 */
#include "render/dynamite.h"

#include <algorithm>
#include <array>

#include "foundation/geometry/polyline.h"
#include "foundation/geometry/vector_unitor.h"
#include "mapdata/MpvData.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/font_pool.h"
#include "render/label_texts.h"
#include "render/paver.h"
#include "render/paver_drawer.h"
#include "render/renderer_setup.h"

namespace crust {

Dynamite::Dynamite(ptolemaios::RendererSetup& setup, ptolemaios::Eclipse& paint, LabelTexts& texts)
    : setup_(setup),
      paint_(paint),
      texts_(texts),
      placer_(std::make_unique<laytext::paver>()),
      unitor_(std::make_unique<geometry::VectorUnitor>()) {
  unitor_->tolerance = kUnitorTolerance;
  // The same settings as setMode(kFlat), matching the initial value of mode_.
  placer_->setParam(laytext::paver::kOncePerName, 0);
  placer_->setParam(laytext::paver::kOnceLift, 0);
}

Dynamite::~Dynamite() { reset(); }

// Places nothing by itself. endFrame reads the placer's parameters into the frame key, so a
// changed mode makes the next frame differ from the last one and be laid out again.
void Dynamite::setMode(std::int32_t mode) {
  mode_ = mode;
  if (mode == kFlat) {
    placer_->setParam(laytext::paver::kOncePerName, 0);
    placer_->setParam(laytext::paver::kOnceLift, 0);
  } else if (mode == kTilted) {
    placer_->setParam(laytext::paver::kOncePerName, 1);
    placer_->setParam(laytext::paver::kOnceLift, 24);
  }
}

void Dynamite::reset() {
  // The placer refers to the cached drawers: it forgets first.
  placer_->reset();
  // Without this an identical next frame would match the old key and be skipped, although the
  // placer has just forgotten its labels.
  laidOut_.clear();
  unitor_->reset(true);
  runs_.clear();
  candidates_.clear();
  candidates_.shrink_to_fit();
  handedOver_.clear();
  runOpen_ = false;
  // Destroys the label drawers that the placer and runs_ point to, so it has to come after both
  // were emptied.
  drawerCache_.clear();
  begunFarm_ = nullptr;
}

// Leaves the placer, laidOut_ and the drawer cache alone: the labels of the last layout stay
// drawable, and endFrame still has a key to compare with.
void Dynamite::beginFrame(const geometry::Box& labelRect) {
  labelRect_ = labelRect;
  runs_.clear();
  candidates_.clear();
  runOpen_ = false;
  handedOver_.clear();
  // Makes the first class of the new frame select its farm's drawers again, even at an unchanged
  // zoom.
  begunFarm_ = nullptr;
}

PaverDrawer* Dynamite::labelDrawerFor(ptolemaios::DrawerFarm& farm, std::int32_t modelClass, std::int32_t purpose,
                                      std::int32_t zoom) {
  const ptolemaios::Drawer* style = farm.drawerFor(modelClass, ptolemaios::drawer_kind::kText, purpose);
  if (style == nullptr) return nullptr;
  // Keyed by the address of the style drawer. The unique_ptr keeps each label drawer at a fixed
  // address while the map grows, which runs and placer depend on.
  std::unique_ptr<PaverDrawer>& cached = drawerCache_[style];
  if (!cached) cached = std::make_unique<PaverDrawer>(*this, *style);
  // Done on every call, because a cached drawer may still have the step of another zoom selected.
  cached->selectStep(zoom);
  // Without its font face (none of the font folders serves it) a label
  // cannot be drawn: the class goes unlabelled.
  if (cached->resourceId(302) < 0) return nullptr;
  return cached.get();
}

// After a false answer the run stays closed, so pushCandidate ignores entities of this class and
// returns 0.
bool Dynamite::beginClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom) {
  runOpen_ = false;
  ptolemaios::DrawerFarm* farm = setup_.farmOf(category);
  if (farm == nullptr) return false;
  // The classes of a category come in one run per frame: its drawers are
  // selected for the zoom once, for the run's first class.
  if (farm != begunFarm_ || zoom != begunZoom_) {
    // Has to precede the drawerFor calls below, which ask for the drawers of the selected zoom.
    farm->beginFrame(zoom);
    begunFarm_ = farm;
    begunZoom_ = zoom;
  }
  namespace purpose = ptolemaios::drawer_purpose;
  // The run starts at the current end of candidates_. An index is kept rather than a pointer,
  // since later pushes may move the vector's storage.
  Run run{labelDrawerFor(*farm, modelClass, purpose::kStreetName, zoom),
          labelDrawerFor(*farm, modelClass, purpose::kHouseNumber, zoom),
          labelDrawerFor(*farm, modelClass, purpose::kRoadNumber, zoom),
          labelDrawerFor(*farm, modelClass, purpose::kHorizontalText, zoom),
          iconHeightOf(*farm, modelClass),
          candidates_.size(),
          0};
  if (run.streetName == nullptr && run.houseNumber == nullptr && run.roadNumber == nullptr &&
      run.horizontalText == nullptr) {
    return false;
  }
  // Puts the drawers and the icon height into the key, so a change in either prevents reuse of the
  // old labels.
  handedOver_.addClass(category, modelClass, zoom,
                       {run.streetName, run.houseNumber, run.roadNumber, run.horizontalText}, run.iconHeight);
  runs_.push_back(run);
  runOpen_ = true;
  return true;
}

// Returns the number of entities in the open run, 1 for the first. Only the entity's address is
// stored, so the entity must live until endFrame has run; the key 0 is a filler that
// layoutNamedRuns overwrites.
std::int32_t Dynamite::pushCandidate(const magma::MpvData& entity) {
  if (!runOpen_) return 0;
  candidates_.push_back({0, &entity});
  handedOver_.addEntity(entity);
  return static_cast<std::int32_t>(++runs_.back().count);
}

void Dynamite::endClass() { runOpen_ = false; }

void Dynamite::endFrame() {
  runOpen_ = false;
  // The settings the layout would use now.
  std::array<std::int32_t, laytext::paver::kParamCount> params;
  for (std::int32_t i = 0; i < laytext::paver::kParamCount; ++i) params[static_cast<std::size_t>(i)] = placer_->param(i);
  handedOver_.addFrame(labelRect_, params, setup_.labelLanguage(), setup_.pool().fonts.generation(), texts_.version());
  // On a match the placer is not touched. The duplicate key in handedOver_ is dropped by the next
  // beginFrame.
  if (handedOver_ == laidOut_) return;
  placer_->setLanguage(setup_.labelLanguage());
  placer_->beginFrame(labelRect_);
  unitor_->reset(false);
  for (const Run& run : runs_) layout(run);
  // Keeps the new key without copying it; the old one lands in handedOver_ and is cleared when the
  // next frame begins.
  std::swap(laidOut_, handedOver_);
}

void Dynamite::layout(const Run& run) {
  // The kind is read from the first candidate below, which an empty run does not have.
  if (run.count == 0) return;
  const std::span<OneDato> candidates = std::span<OneDato>(candidates_).subspan(run.first, run.count);
  // Text ids hold within a class: the texts may drop their caches before
  // each.
  texts_.trim();
  const std::int32_t kind = candidates.front().entity->geometryKind;
  if (kind == magma::kKindIcon) {
    layoutPointLabels(run, candidates);
  } else if (kind == magma::kKindLine) {
    layoutLineLabels(run, candidates);
  }
}

std::int32_t Dynamite::iconHeightOf(ptolemaios::DrawerFarm& farm, std::int32_t modelClass) const {
  const ptolemaios::Drawer* icon =
      farm.drawerFor(modelClass, ptolemaios::drawer_kind::kIcon, ptolemaios::drawer_purpose::kMain);
  if (icon == nullptr) return 0;
  const std::int32_t index = icon->resourceId(300);  // the image
  const ptolemaios::PixmapSet& images = setup_.pool().images;
  if (index < 0 || index >= images.images().count()) return 0;
  return images.imageAt(index).height;
}

void Dynamite::layoutPointLabels(const Run& run, std::span<const OneDato> candidates) {
  if (run.horizontalText == nullptr) return;
  // Half of each height plus one pixel. An icon 20 high and a label 12 high give 10 + 6 + 1 = 17,
  // so the label's top edge lies 11 below the point and the icon's bottom edge 10.
  const std::int32_t below =
      run.iconHeight > 0 ? run.iconHeight / 2 + laytext::paver::labelHeight(*run.horizontalText) / 2 + 1 : 0;
  for (const OneDato& candidate : candidates) {
    const magma::MpvData& entity = *candidate.entity;
    const std::uint16_t id = texts_.textIdOf(LabelTexts::kPointLabel, entity);
    // The point count is checked before points[0] is read.
    if (id == LabelTexts::kNone || entity.pointCount == 0) continue;
    const TmPoint<int> at{entity.points[0].x, entity.points[0].y + below};
    placer_->placePointLabel(*run.horizontalText, texts_.text(id, LabelTexts::kPointLabel), at);
  }
}

// Each layoutNamedRuns call rewrites the keys and reorders the shared candidates, so house numbers
// are placed in whatever order the last sort left.
void Dynamite::layoutLineLabels(const Run& run, std::span<OneDato> candidates) {
  if (run.streetName != nullptr) layoutNamedRuns(candidates, LabelTexts::kStreetName, *run.streetName, false);
  if (run.roadNumber != nullptr) layoutNamedRuns(candidates, LabelTexts::kRoadNumber, *run.roadNumber, true);
  if (run.houseNumber != nullptr) layoutHouseNumbers(*run.houseNumber, candidates);
}

void Dynamite::layoutNamedRuns(std::span<OneDato> candidates, std::int32_t kind, PaverDrawer& drawer,
                               bool atMiddles) {
  for (OneDato& candidate : candidates) candidate.key = texts_.textIdOf(kind, *candidate.entity);
  // Brings equal names together, and relies on kNone sorting after the real ids. Keys 7, 3, 7,
  // kNone become 3, 7, 7, kNone: two labels are placed, the second from two joined polylines, and
  // the loop stops at kNone.
  std::sort(candidates.begin(), candidates.end(), [](const OneDato& a, const OneDato& b) { return a.key < b.key; });
  auto run = candidates.begin();
  while (run != candidates.end() && run->key != LabelTexts::kNone) {
    const std::uint16_t key = run->key;
    unitor_->reset(false);
    for (; run != candidates.end() && run->key == key; ++run) {
      unitor_->addPolyline(run->entity->points, static_cast<std::uint32_t>(run->entity->pointCount));
    }
    // Runs once all polylines of the name are in, so that the placer sees joined streets instead
    // of pieces.
    unitor_->unite();
    if (atMiddles) {
      placer_->placeAtLineMiddles(drawer, texts_.text(key, kind), *unitor_);
    } else {
      placer_->placeLineName(drawer, texts_.text(key, kind), *unitor_);
    }
    unitor_->reset(false);
  }
}

// Lines are not joined here, because the numbers belong to the ends of each single entity. One
// array is refilled for each of them.
void Dynamite::layoutHouseNumbers(PaverDrawer& drawer, std::span<const OneDato> candidates) {
  std::array<std::u16string, LabelTexts::kHouseNumberTexts> numbers;
  for (const OneDato& candidate : candidates) {
    const magma::MpvData& entity = *candidate.entity;
    const std::uint16_t id = texts_.textIdOf(LabelTexts::kHouseNumbers, entity);
    if (id == LabelTexts::kNone) continue;
    texts_.houseNumberTexts(id, numbers);
    placer_->placeEndTexts(drawer, numbers,
                           geometry::VectorC(entity.points, static_cast<std::uint32_t>(entity.pointCount)));
  }
}

void Dynamite::draw() { placer_->drawAll(); }

void Dynamite::selectDrawer(PaverDrawer* drawer) { paint_.setDrawer(drawer); }

void Dynamite::drawText(std::u16string_view text, TmPoint<int> start, TmPoint<int> direction) {
  // The direction is passed by address to a local parameter, so it is valid only during this call.
  paint_.drawLabel(text, start, &direction);
}

}  // namespace crust
