/*
 * Keeps one holder of drawable entities per map category and turns them into a frame on the
 * canvas. A redraw level steers the work: draw reloads the holders at level 3, redraws them at 2
 * and 3, and runs just the accessors at 1. Loading goes through currentHolder_ and currentFarm_,
 * which are set before loadCurrent, since visibleRect and processEntity read them, and are nulled
 * afterwards. Setters that change what is shown raise the level, and the next draw does the work.
 */
#include "render/view_core.h"

#include <algorithm>
#include <utility>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MpvClipper.h"
#include "render/accessor_horizon.h"
#include "render/canvas.h"
#include "render/draw_holder.h"
#include "render/drawer_farm.h"
#include "render/dynamite.h"
#include "render/eclipse.h"
#include "render/label_layer.h"
#include "render/renderer_setup.h"

namespace crust {

ViewCore::ViewCore(magma::DataProvider& provider, ptolemaios::Canvas& canvas, ptolemaios::RendererSetup& setup)
    : provider_(provider),
      canvas_(canvas),
      setup_(setup),
      horizon_(std::make_unique<ptolemaios::AccessorHorizon>()),
      clipper_(std::make_unique<magma::MpvClipper>()),
      paint_(std::make_unique<ptolemaios::Eclipse>(setup.pool())) {
  // The horizon goes in first, so it draws ahead of accessors added later to the same layer;
  // accessors_ holds a bare pointer while horizon_ keeps the ownership.
  accessors_.push_back(horizon_.get());
}

ViewCore::~ViewCore() = default;

// Taking the maximum means a pending higher level is not lowered.
void ViewCore::raiseLevel() { setRedrawLevel(std::max(redrawLevel(), kRedrawReload)); }

bool ViewCore::draw() {
  const std::int32_t level = redrawLevel();
  if (level == 3) prepare();
  if (level >= 1 && level <= 3) drawFrame();
  // The reset comes last because drawFrame reads the level again to decide between accessors alone
  // and a full redraw.
  setRedrawLevel(0);
  return true;
}

bool ViewCore::tilted() const { return tiltInfo(nullptr, nullptr); }

void ViewCore::setTilted(bool on) {
  setTiltedView(on);
  std::int32_t depth = 0;
  std::int32_t scale = 0;
  tiltInfo(&depth, &scale);
  paint_->setViewState(depth, scale);
  if (labels_) labels_->setMode(on ? LabelLayer::kTilted : LabelLayer::kFlat);
  raiseLevel();
}

// Non-null texts create a layer only if there is none; an existing layer stays, still bound to the
// texts it was built with. Null removes the layer.
void ViewCore::setLabelLayer(LabelTexts* texts) {
  if (texts != nullptr) {
    if (!labels_) installLabelLayer(std::make_unique<Dynamite>(setup_, *paint_, *texts));
    return;
  }
  if (!labels_) return;
  labels_.reset();
  raiseLevel();
}

void ViewCore::installLabelLayer(std::unique_ptr<LabelLayer> layer) {
  labels_ = std::move(layer);
  if (labels_) labels_->setMode(tilted() ? LabelLayer::kTilted : LabelLayer::kFlat);
  raiseLevel();
}

std::int32_t ViewCore::rebuildHolders(bool skipUserCategories) {
  holders_.clear();
  for (const auto& [id, record] : provider_.categories().records()) {
    if (skipUserCategories && record.categoryKind == magma::CategoryRecord::kUserCategory) continue;
    holders_[id] = std::make_unique<DrawHolder>(id, record.dataMeaning);
  }
  if (labels_) labels_->reset();
  canvas_.background = setup_.backgroundColour();
  horizon_->colour = setup_.horizonColour();
  raiseLevel();
  return kRedrawReload;
}

std::int32_t ViewCore::addCategory(std::uint16_t category, std::int32_t model) {
  // The lookup also inserts an empty slot, filled just below, so one search serves both cases; an
  // existing category keeps its holder and its model.
  auto [at, added] = holders_.try_emplace(category);
  if (!added) return kUnchanged;
  at->second = std::make_unique<DrawHolder>(category, model);
  return kDone;
}

std::int32_t ViewCore::dropCategory(std::uint16_t category) {
  return holders_.erase(category) != 0 ? kDone : kUnchanged;
}

// The pointer stays owned by holders_ and dangles once the category is dropped or the holders are
// cleared or rebuilt.
DrawHolder* ViewCore::holderOf(std::uint16_t category) const {
  auto at = holders_.find(category);
  return at == holders_.end() ? nullptr : at->second.get();
}

void ViewCore::clearHolders() { holders_.clear(); }

// Reloads a single user category outside prepare; other kinds are left as they are. An inactive
// farm leaves the holder empty, as clear runs before the test.
void ViewCore::loadCategory(std::uint16_t category) {
  if (provider_.categories().kindOf(category) != magma::CategoryRecord::kUserCategory) return;
  currentFarm_ = setup_.farmOf(category);
  currentHolder_ = holderOf(category);
  if (currentFarm_ != nullptr && currentHolder_ != nullptr) {
    currentFarm_->beginFrame(zoom());
    currentHolder_->clear(false);
    if (currentFarm_->isActive()) loadCurrent();
  }
  currentHolder_ = nullptr;
  currentFarm_ = nullptr;
}

// The accessor is not owned: the caller must remove it before destroying it.
void ViewCore::addAccessor(ptolemaios::Accessor* accessor) { accessors_.push_back(accessor); }

void ViewCore::removeAccessor(ptolemaios::Accessor* accessor) {
  auto at = std::find(accessors_.begin(), accessors_.end(), accessor);
  if (at != accessors_.end()) accessors_.erase(at);
}

void ViewCore::collectVisible(TmPoint<int> point, std::vector<magma::MpvIdsEx>& results, std::int32_t kind) {
  if (kind == 0) {
    // Kind 0 stands for three passes, so icon hits precede line hits, and those precede area hits;
    // text is not searched.
    for (std::int32_t k : {magma::kKindIcon, magma::kKindLine, magma::kKindArea}) collectVisible(point, results, k);
    return;
  }
  const std::vector<std::uint16_t>& order = setup_.order();
  // Reverse drawing order, so within a kind the categories drawn last, on top, report their hits
  // first.
  for (auto id = order.rbegin(); id != order.rend(); ++id) {
    DrawHolder* holder = holderOf(*id);
    ptolemaios::DrawerFarm* farm = setup_.farmOf(*id);
    if (holder == nullptr || farm == nullptr || holder->kind() != kind) continue;
    farm->beginFrame(zoom());
    holder->hitTest(*farm, point, results);
  }
}

// Returns the view rectangle for `kind` and, as a side effect, sets the clipper to that rectangle
// widened by the current farm's margin. A tilted 1000 x 600 view gives text d = 300 and the box
// 300, 150 to 700, 600; at a width of 400 or less d is 0 and the full width remains.
geometry::Box ViewCore::visibleRect(std::int32_t kind) {
  const std::int32_t w = viewportWidth();
  const std::int32_t h = viewportHeight();
  geometry::Box r{0, 0, w, h};
  if (tilted()) {
    if (kind == magma::kKindText) {
      const std::int32_t d = std::max(w - 400, 0) / 2;
      r = {d, h / 4, w - d, h};
    } else if (kind == magma::kKindIcon) {
      r = {0, h / 6, w, h};
    }
  }
  const std::int32_t margin =
      currentFarm_ != nullptr ? paint_->scaleForPerspective(currentFarm_->halfWidth(kind)) : 0;
  clipper_->clip = geometry::Rect(r);
  clipper_->clip.inflate(margin);
  return r;
}

// Stores the clipped form of the current entity, not the original; one that the clipper rejects is
// dropped, and the result is true all the same.
bool ViewCore::processEntity() {
  if (currentHolder_ != nullptr && clipper_->clipEntity(currentEntity())) {
    currentHolder_->addEntity(clipper_->clipped(), false);
  }
  return true;
}

void ViewCore::loadCurrent() {
  // This call must precede the load, because it also sets the clip that processEntity applies. The
  // area requested is the rectangle without the margin.
  const geometry::Box r = visibleRect(currentHolder_->kind());
  magma::LoadArea area(&screenProjector(), nullptr);
  area.setRect(true, r.minX, r.minY, r.maxX, r.maxY);
  provider_.loadInView(*this, zoom(), area, currentFarm_->classMask());
}

void ViewCore::prepare() {
  const geometry::Box labelRect = visibleRect(magma::kKindText);
  if (labels_) labels_->beginFrame(labelRect);
  // Labels are laid out in the order the categories are prepared: by
  // ascending (label rank, id), the first placed keeping its place.
  std::vector<std::pair<std::int32_t, std::uint16_t>> ranked;
  for (const auto& entry : provider_.categories().records()) {
    const ptolemaios::DrawerFarm* farm = setup_.farmOf(entry.first);
    if (farm != nullptr) ranked.emplace_back(farm->labelRank(), entry.first);
  }
  std::sort(ranked.begin(), ranked.end());
  for (const auto& [rank, id] : ranked) {
    currentFarm_ = setup_.farmOf(id);
    currentHolder_ = holderOf(id);
    if (currentHolder_ == nullptr) continue;
    currentFarm_->beginFrame(zoom());
    // Skipping ahead of clear leaves an inactive category's holder with its earlier contents.
    if (!currentFarm_->isActive()) continue;
    currentHolder_->clear(false);
    loadCurrent();
    // Sorting comes before pushLabels, which finds classes by comparing neighbouring items.
    currentHolder_->sort();
    if (labels_ && currentHolder_->count() != 0) pushLabels(*currentHolder_, labelRect);
  }
  if (labels_) labels_->endFrame();
  currentHolder_ = nullptr;
  currentFarm_ = nullptr;
}

void ViewCore::pushLabels(DrawHolder& holder, const geometry::Box& labelRect) {
  const geometry::Rect inside(labelRect);
  bool accepted = false;
  // Walks backwards, treating neighbours of equal modelClass as one run. Classes A, A, B give
  // begin B, end B, then begin A at index 1 and end A at index 0. Decrementing inside the test
  // keeps the unsigned index valid in the body, and an empty holder runs no pass.
  for (std::uint32_t i = holder.count(); i-- > 0;) {
    const magma::MpvData& entity = holder.itemAt(i);
    const bool runStarts = i + 1 == holder.count() || holder.itemAt(i + 1).modelClass != entity.modelClass;
    if (runStarts) accepted = labels_->beginClass(holder.category(), entity.modelClass, zoom());
    if (accepted && inside.containsAny(entity.points, entity.pointCount)) labels_->pushCandidate(entity);
    const bool runEnds = i == 0 || holder.itemAt(i - 1).modelClass != entity.modelClass;
    // endClass is called just for runs that beginClass accepted, which keeps the two paired.
    if (runEnds && accepted) labels_->endClass();
  }
}

void ViewCore::drawFrame() {
  const std::int32_t level = redrawLevel();
  canvas_.begin(viewportWidth(), viewportHeight());
  if (!canvas_.isEmpty()) {
    paint_->attachTarget(canvas_, level >= 2);
    drawAccessors(ptolemaios::Accessor::kBeforeCategories);
    if (level >= 2) drawHolders(false);
    drawAccessors(ptolemaios::Accessor::kAfterShapes);
    if (level >= 2) {
      if (labels_) labels_->draw();
      // Text categories are drawn after the label layer and so land over it.
      drawHolders(true);
    }
    drawAccessors(ptolemaios::Accessor::kAfterLabels);
  }
  currentHolder_ = nullptr;
  currentFarm_ = nullptr;
  // Runs for an empty canvas too, so every begin has its end.
  canvas_.end();
}

void ViewCore::drawAccessors(std::int32_t layer) {
  // A drawing accessor must not add or remove accessors, as that would invalidate this loop's
  // iterators.
  for (ptolemaios::Accessor* accessor : accessors_) {
    if (accessor->layer == layer) accessor->draw(*paint_, paint_->renderer(), *this);
  }
}

void ViewCore::drawHolders(bool text) {
  for (std::uint16_t id : setup_.order()) {
    DrawHolder* holder = holderOf(id);
    ptolemaios::DrawerFarm* farm = setup_.farmOf(id);
    if (holder == nullptr || farm == nullptr || (holder->kind() == magma::kKindText) != text) continue;
    currentHolder_ = holder;
    currentFarm_ = farm;
    farm->beginFrame(zoom());
    holder->draw(*farm, *paint_);
  }
}

}  // namespace crust
