// crust::ViewCore: plans and paints the frames of one map view. As the
// view base it holds the view state and the drawing level; as the entity
// processor of the map data it receives the entities of the visible area.
//
// Drawing levels (raised by changes, reset to 0 by draw): 1 repaints the
// overlay accessors over the last frame, 2 repaints the whole frame from the
// loaded holders, 3 reloads every category into its holder first.
//
// A level-3 preparation walks the category set in ascending id: the
// category's farm selects its drawers for the zoom; when it draws at that
// zoom, the holder is emptied and filled with the entities of the visible
// rectangle (clipped to it), sorted, and its entities inside the label
// rectangle are handed to the label layer class by class. Painting follows
// the setup's category order: background, accessors of layer 0, non-text
// holders, accessors of layer 1, labels, text holders, accessors of layer 2.
//
// GUI thread only.
#ifndef AMBREL_RENDER_VIEW_CORE_H_
#define AMBREL_RENDER_VIEW_CORE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/geometry/box.h"
#include "mapdata/MpvData.h"
#include "mapdata/ViewBase.h"


namespace magma {
class DataProvider;
class MpvClipper;
}  // namespace magma

namespace ptolemaios {
class Accessor;
class AccessorHorizon;
class Canvas;
class DrawerFarm;
class Eclipse;
class RendererSetup;
}  // namespace ptolemaios

namespace crust {

class DrawHolder;
class LabelLayer;
class LabelTexts;

class ViewCore : public magma::ViewBase {
 public:
  // Answers of addCategory and dropCategory.
  static constexpr std::int32_t kDone = 1;
  static constexpr std::int32_t kUnchanged = 2;

  // No holders, no label layer; the owned horizon accessor is the first
  // accessor. None of the three is owned.
  ViewCore(magma::DataProvider& provider, ptolemaios::Canvas& canvas, ptolemaios::RendererSetup& setup);
  ~ViewCore() override;

  // Draws for the current level (3: prepare, then paint; 1 and 2: paint;
  // any other: nothing), then sets the level to 0. True.
  bool draw();

  // The tilted view on or off: the paint context and the label layer follow
  // and the level rises to at least 3.
  void setTilted(bool on);
  bool tilted() const;

  // With texts and no label layer, makes a crust::Dynamite over the setup,
  // the paint context and `texts` (not owned; it must outlive the layer) in
  // the current view's mode; with texts and a layer, nothing changes. With
  // null the layer is deleted. The level rises to at least 3 whenever the
  // layer was made or deleted.
  void setLabelLayer(LabelTexts* texts);
  // Takes `layer` as the label layer (replacing any), sets its mode for the
  // current view and raises the level to at least 3.
  void installLabelLayer(std::unique_ptr<LabelLayer> layer);
  LabelLayer* labelLayer() const { return labels_.get(); }

  // Replaces every holder by an empty one per category of the category set
  // (of the category's geometry kind), without the user categories when
  // asked; resets the label layer, takes the setup's background and horizon
  // colours and raises the level to at least 3. Answers 3.
  std::int32_t rebuildHolders(bool skipUserCategories);
  // kDone with an empty holder of kind `model`; kUnchanged, the holder kept,
  // when the category has one.
  std::int32_t addCategory(std::uint16_t category, std::int32_t model);
  // kDone, or kUnchanged when the category has no holder.
  std::int32_t dropCategory(std::uint16_t category);
  DrawHolder* holderOf(std::uint16_t category) const;
  void clearHolders();
  // Reloads the holder of one user category (not sorted, no labels); map
  // categories and unknown ids are left alone.
  void loadCategory(std::uint16_t category);

  // Appends an accessor (not owned).
  void addAccessor(ptolemaios::Accessor* accessor);
  // Removes its first occurrence; the others keep their order.
  void removeAccessor(ptolemaios::Accessor* accessor);
  const std::vector<ptolemaios::Accessor*>& accessors() const { return accessors_; }

  // Appends the ids of the drawn entities under `point`, topmost category
  // first: kind 2, 3 or 4 tests the holders of that kind; kind 0 tests
  // icons, then lines, then areas.
  void collectVisible(TmPoint<int> point, std::vector<magma::MpvIdsEx>& results, std::int32_t kind);
  // The part of the frame where entities of `kind` are drawn; the clipper's
  // rectangle becomes it grown by the current farm's half line width (in the
  // tilted view's scaling).
  geometry::Box visibleRect(std::int32_t kind);

  // Clips the current entity and keeps it in the current holder when some
  // of it is visible. True.
  bool processEntity() override;

  ptolemaios::Eclipse& paint() { return *paint_; }
  ptolemaios::AccessorHorizon& horizon() { return *horizon_; }

 private:
  std::int32_t zoom() const { return viewState().scale; }
  void raiseLevel();
  // Empties the current holder (done by the callers) and loads the visible
  // entities of the current farm's classes into it.
  void loadCurrent();
  void prepare();
  // Hands the holder's entities in the label rectangle to the label layer,
  // from the last to the first, run by run of one model class.
  void pushLabels(DrawHolder& holder, const geometry::Box& labelRect);
  void drawFrame();
  void drawAccessors(std::int32_t layer);
  // The holders of the setup's order that are (or are not) text holders.
  void drawHolders(bool text);

  magma::DataProvider& provider_;
  ptolemaios::Canvas& canvas_;
  ptolemaios::RendererSetup& setup_;
  std::map<std::uint16_t, std::unique_ptr<DrawHolder>> holders_;
  std::unique_ptr<LabelLayer> labels_;
  std::unique_ptr<ptolemaios::AccessorHorizon> horizon_;
  std::vector<ptolemaios::Accessor*> accessors_;
  std::unique_ptr<magma::MpvClipper> clipper_;
  std::unique_ptr<ptolemaios::Eclipse> paint_;
  DrawHolder* currentHolder_ = nullptr;
  ptolemaios::DrawerFarm* currentFarm_ = nullptr;
};

}  // namespace crust

#endif  // AMBREL_RENDER_VIEW_CORE_H_
