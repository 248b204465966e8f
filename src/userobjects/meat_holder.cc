/*
 * Gathers pending map changes and hands them to the view in one go. The core class keeps category
 * set, data provider and renderer setup in step and collects changed categories, redraw flags and
 * a focus box; PdaMeatHolder passes these on to the view unless redrawing is blocked. Each redraw
 * applies the changes, then the focus, and then clears both.
 */
#include "userobjects/meat_holder.h"

#include <algorithm>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/FindProcessor.h"
#include "platform/mul_div.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"

namespace kanagom {

// Stops at the first step that fails. The two outputs are written only after all three steps
// succeed, so callers start them as null.
bool MeatHolderCore::addCategory(std::uint16_t category, std::int32_t model, std::int32_t drawerCount,
                                 magma::EntityHolder **holder, ptolemaios::DrawerFarm **farm) {
  if (categorySet->addUserCategory(category, model, drawerCount) == magma::CategorySet::kRefused) return false;
  if (dataProvider->addUserEntityHolder(category, model) == 0) return false;
  if (rendererSetup->addCategory(category, model, drawerCount) == 0) return false;
  if (holder != nullptr) *holder = dataProvider->findProviderByCategory(category);
  if (farm != nullptr) *farm = rendererSetup->farmOf(category);
  return true;
}

int MeatHolderCore::removeCategory(std::uint16_t category) {
  rendererSetup->removeCategory(category);
  dataProvider->removeUserEntityHolder(category);
  return categorySet->removeUserCategory(category);
}

// An empty box adds no area, yet its wishes still count. Wishes add up: one call asking to zoom in
// and another to centre give both.
void MeatHolderCore::addFocus(const geometry::Rect &box, bool zoomIn, bool zoomOut, bool centre) {
  if (!box.empty) focusBox.uniteBox(box.box());
  focusZoomIn = focusZoomIn || zoomIn;
  focusZoomOut = focusZoomOut || zoomOut;
  focusCentre = focusCentre || centre;
}

// Keeps the list sorted and free of duplicates, as the binary search requires: marking 9, 4, 9
// leaves 4, 9.
void MeatHolderCore::markCategoryChanged(std::uint16_t category) {
  if (category == 0) return;
  auto at = std::lower_bound(changedCategories.begin(), changedCategories.end(), category);
  if (at == changedCategories.end() || *at != category) changedCategories.insert(at, category);
}

void MeatHolderCore::resetChanges() {
  reloadNeeded = redrawNeeded = repaintNeeded = false;
  changedCategories.clear();
  focusZoomIn = focusZoomOut = focusCentre = false;
  focusBox = geometry::Rect();
}

PdaMeatHolder::PdaMeatHolder(magma::DataProvider &provider, magma::CategorySet &categories, crust::ViewCore &view,
                             ptolemaios::RendererSetup &setup)
    : view_(view), finder_(std::make_unique<magma::FindProcessor>(provider)) {
  finder_->setArea(view.projectionBounds());
  categorySet = &categories;
  dataProvider = &provider;
  // Borrowed from finder_, which this object owns; the other three pointers refer to the caller's
  // objects, which must outlive it.
  entityReader = finder_.get();
  rendererSetup = &setup;
}

PdaMeatHolder::~PdaMeatHolder() = default;

// Blocks nest: after on, on, off one remains and nothing is drawn until the next off. A surplus
// off leaves the count at 0.
void PdaMeatHolder::blockRedraw(bool on) {
  if (on) {
    ++blockCount;
  } else if (blockCount > 0) {
    --blockCount;
  }
  if (blockCount == 0) redraw();
}

void PdaMeatHolder::redrawIfDirty() {
  if (blockCount == 0) redraw();
}

bool PdaMeatHolder::addCategory(std::uint16_t category, std::int32_t model, std::int32_t drawerCount,
                                magma::EntityHolder **holder, ptolemaios::DrawerFarm **farm) {
  if (view_.addCategory(category, model) == 0) return false;
  return MeatHolderCore::addCategory(category, model, drawerCount, holder, farm);
}

int PdaMeatHolder::removeCategory(std::uint16_t category) {
  view_.dropCategory(category);
  return MeatHolderCore::removeCategory(category);
}

// The reset comes last because both earlier steps read the fields it clears.
void PdaMeatHolder::redraw() {
  applyChanges();
  if (!focusBox.empty && (focusZoomIn || focusZoomOut || focusCentre)) applyFocus();
  resetChanges();
}

void PdaMeatHolder::applyChanges() {
  for (std::uint16_t category : changedCategories) view_.loadCategory(category);
  const std::int32_t wanted = reloadNeeded ? 3 : redrawNeeded ? 2 : repaintNeeded ? 1 : 0;
  // Only ever raises the level, so a stronger request already waiting in the view is kept.
  if (wanted > view_.redrawLevel()) view_.setRedrawLevel(wanted);
}

// Enlarges the fitting scale by a twelfth to leave a margin: 12000 gives 13000. A result below
// 2000, such as 1950 from 1800, becomes the closest focus zoom, as does a box without extent.
std::int32_t PdaMeatHolder::focusScale(crust::ViewCore &view, const geometry::Rect &box) {
  if (box.isEmptyOrPoint()) return kClosestFocusZoom;
  const std::int32_t scale = platform::mulDiv(view.zoomForRect(box.box()), 13, 12);
  return scale < 2000 ? kClosestFocusZoom : scale;
}

void PdaMeatHolder::applyFocus() {
  TmPoint<int> centre;
  std::int32_t zoom = 0;
  view_.getViewState(&centre, &zoom, nullptr);
  std::int32_t target = zoom;
  if (focusZoomIn || focusZoomOut) {
    target = focusScale(view_, focusBox);
    // A smaller scale is closer, so going from 10000 to 6500 needs the zoom-in wish; otherwise the
    // present zoom stays.
    if ((target < zoom && !focusZoomIn) || (target > zoom && !focusZoomOut)) target = zoom;
  }
  // Without this wish the view keeps the centre read above and only the zoom may change.
  if (focusCentre) {
    centre = focusBox.centre();
  } else if (!focusZoomIn && !focusZoomOut) {
    return;
  }
  view_.setViewState(centre, target);
}

}  // namespace kanagom
