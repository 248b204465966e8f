// The meat holder keeps the user entities on the map: it registers user
// categories with the category set, the data provider, the renderer setup
// and the frame core, gathers the changes of a batch of operations and,
// when the last redraw block is released, reloads each changed category
// once, moves the view onto the focus and raises the frame core's drawing
// level. It draws nothing itself: the map's next frame draws the changes,
// so that a batch (a route made or removed) costs one frame, drawn when
// the screen shows it.
#ifndef AMBREL_USEROBJECTS_MEAT_HOLDER_H_
#define AMBREL_USEROBJECTS_MEAT_HOLDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/box.h"

namespace magma {
class CategorySet;
class DataProvider;
class EntityHolder;
class FindProcessor;
}  // namespace magma

namespace ptolemaios {
class DrawerFarm;
class RendererSetup;
}  // namespace ptolemaios

namespace crust {
class ViewCore;
}  // namespace crust

namespace kanagom {

// The category bookkeeping and the changes collected between two redraws.
class MeatHolderCore {
 public:
  MeatHolderCore() = default;
  virtual ~MeatHolderCore() = default;
  MeatHolderCore(const MeatHolderCore &) = delete;
  MeatHolderCore &operator=(const MeatHolderCore &) = delete;

  // Counts a block on, or releases one (a counter at 0 stays 0); at 0 the
  // collected changes are handed to the view (see redrawIfDirty).
  virtual void blockRedraw(bool on) = 0;
  // Unless redrawing is blocked, hands the collected changes to the view:
  // it is then marked for the next frame to draw them.
  virtual void redrawIfDirty() = 0;
  // Registers the user category in the category set, the data provider and
  // the renderer setup, stopping at the first step that fails (false;
  // earlier steps stay). A step that finds the category already there
  // succeeds. On success the outputs given get the category's entity holder
  // and drawer farm.
  virtual bool addCategory(std::uint16_t category, std::int32_t model, std::int32_t drawerCount,
                           magma::EntityHolder **holder, ptolemaios::DrawerFarm **farm);
  // Removes the category from the renderer setup, the provider and the
  // category set; answers the category set's result.
  virtual int removeCategory(std::uint16_t category);

  // Widens the focus by the box (an empty box changes nothing) and sets
  // each focus flag given as true.
  void addFocus(const geometry::Rect &box, bool zoomIn, bool zoomOut, bool centre);
  // Remembers the category for reloading at the next redraw; 0 is ignored.
  void markCategoryChanged(std::uint16_t category);

  magma::CategorySet *categorySet = nullptr;
  magma::DataProvider *dataProvider = nullptr;
  magma::FindProcessor *entityReader = nullptr;
  ptolemaios::RendererSetup *rendererSetup = nullptr;
  std::uint32_t blockCount = 0;
  // Ask for drawing level 3 (reload, then draw), 2 (draw) and 1 (overlays).
  bool reloadNeeded = false;
  bool redrawNeeded = false;
  bool repaintNeeded = false;
  // Ascending, without duplicates.
  std::vector<std::uint16_t> changedCategories;
  geometry::Rect focusBox;
  bool focusZoomIn = false;
  bool focusZoomOut = false;
  bool focusCentre = false;

 protected:
  // Clears the change flags, the changed categories and the focus.
  void resetChanges();
};

// The meat holder of a map view: draws through its frame core and reads
// entities through a finder of its own.
class PdaMeatHolder : public MeatHolderCore {
 public:
  // The closest zoom a focus ever sets.
  static constexpr std::int32_t kClosestFocusZoom = 1999;

  // `categories` is the set the provider was made over; none of the four is
  // owned. The finder's search area is the view's projection boundary as
  // it is now, so the view's projection must be set first.
  PdaMeatHolder(magma::DataProvider &provider, magma::CategorySet &categories, crust::ViewCore &view,
                ptolemaios::RendererSetup &setup);
  ~PdaMeatHolder() override;

  void blockRedraw(bool on) override;
  void redrawIfDirty() override;
  // Adds a draw holder to the frame core first; false when that fails.
  bool addCategory(std::uint16_t category, std::int32_t model, std::int32_t drawerCount, magma::EntityHolder **holder,
                   ptolemaios::DrawerFarm **farm) override;
  // Drops the frame core's draw holder, then the core's removal.
  int removeCategory(std::uint16_t category) override;

  crust::ViewCore &view() { return view_; }

  // The scale a focus that may zoom both ways sets for the box: the view's
  // scale for it widened by 13/12, kClosestFocusZoom for a point or a box
  // closer than scale 2000.
  static std::int32_t focusScale(crust::ViewCore &view, const geometry::Rect &box);

 private:
  // Reloads the changed categories, raises the drawing level, applies the
  // focus and forgets the changes; the view's next draw shows them.
  void redraw();
  void applyChanges();
  void applyFocus();

  crust::ViewCore &view_;
  std::unique_ptr<magma::FindProcessor> finder_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_MEAT_HOLDER_H_
