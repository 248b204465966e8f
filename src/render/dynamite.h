// crust::Dynamite: the label layer of the frame core. While a frame is
// prepared it is given, class by class, the loaded entities inside the label
// rectangle; it picks the class's label drawers from the category's farm
// (street names, house numbers, road numbers, horizontal texts), fetches the
// entities' texts, joins the polylines of equally named streets and hands
// everything to the label placer, which keeps labels from colliding. While
// the frame is painted it has the placer draw, and forwards the label text
// drawers' calls to the paint context.
//
// Within a class street names are laid out first, then road numbers, then
// house numbers, so that they win space in that order. GUI thread only.
#ifndef AMBREL_RENDER_DYNAMITE_H_
#define AMBREL_RENDER_DYNAMITE_H_

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/item_set.h"
#include "render/label_layer.h"

namespace geometry {
class VectorUnitor;
}
namespace laytext {
class paver;
}
namespace ptolemaios {
class Drawer;
class DrawerFarm;
class Eclipse;
class RendererSetup;
}  // namespace ptolemaios

namespace crust {

class LabelTexts;

class Dynamite : public LabelLayer {
 public:
  // The unitor's simplification tolerance for joined street polylines.
  static constexpr std::int32_t kUnitorTolerance = 7;

  // Flat mode; none of the three is owned, all must outlive the layer.
  Dynamite(ptolemaios::RendererSetup& setup, ptolemaios::Eclipse& paint, LabelTexts& texts);
  ~Dynamite() override;
  Dynamite(const Dynamite&) = delete;
  Dynamite& operator=(const Dynamite&) = delete;

  // kFlat: each name along its lines; kTilted: each street name once per
  // frame, horizontally, 24 pixels above its first line's middle. Other
  // values are kept but change nothing.
  void setMode(std::int32_t mode) override;
  std::int32_t mode() const { return mode_; }
  // Forgets the placed labels, the candidates and the cached label drawers.
  void reset() override;
  void beginFrame(const geometry::Box& labelRect) override;
  // Selects the class's label drawers, and the category's drawers for the
  // zoom at its first class in the frame; true when the class has any.
  bool beginClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom) override;
  std::int32_t pushCandidate(const magma::MpvData& entity) override;
  // Lays out the class's labels by the geometry kind of its first entity:
  // points get point labels, lines street names, road numbers and house
  // numbers; other kinds nothing.
  void endClass() override;
  void draw() override;
  void selectDrawer(PaverDrawer* drawer) override;
  void drawText(std::u16string_view text, TmPoint<int> start, TmPoint<int> direction) override;

  const laytext::paver& placer() const { return *placer_; }

 private:
  struct OneDato {
    std::uint16_t key;
    const magma::MpvData* entity;
  };

  // The cached label drawer of the farm's drawer for the class and purpose
  // (made when new) with its step selected for the zoom; null when the farm
  // has no such drawer or its font face did not load.
  PaverDrawer* labelDrawerFor(ptolemaios::DrawerFarm& farm, std::int32_t modelClass, std::int32_t purpose,
                              std::int32_t zoom);
  // The height of the class's icon at the farm's zoom; 0 when the class
  // draws no icon there or its image did not load.
  std::int32_t iconHeightOf(ptolemaios::DrawerFarm& farm, std::int32_t modelClass) const;
  // Each point's label below its icon when the class has one (clear of
  // it by a pixel), else centred on the point.
  void layoutPointLabels();
  void layoutLineLabels();
  // Sorts the candidates by their text id of `kind` and hands each run of
  // one name, its polylines joined, to the placer; stops at the first
  // candidate without a name.
  void layoutNamedRuns(std::int32_t kind, PaverDrawer& drawer, bool atMiddles);
  void layoutHouseNumbers();

  ptolemaios::RendererSetup& setup_;
  ptolemaios::Eclipse& paint_;
  LabelTexts& texts_;
  std::unique_ptr<laytext::paver> placer_;
  std::int32_t mode_ = kFlat;
  ItemSet<OneDato, 512> candidates_;
  std::map<const ptolemaios::Drawer*, std::unique_ptr<PaverDrawer>> drawerCache_;
  std::unique_ptr<geometry::VectorUnitor> unitor_;
  PaverDrawer* streetNameDrawer_ = nullptr;
  PaverDrawer* houseNumberDrawer_ = nullptr;
  PaverDrawer* roadNumberDrawer_ = nullptr;
  PaverDrawer* horizontalTextDrawer_ = nullptr;
  std::int32_t iconHeight_ = 0;
  // The farm whose drawers this frame last selected, and for which zoom;
  // none after beginFrame and reset.
  const ptolemaios::DrawerFarm* begunFarm_ = nullptr;
  std::int32_t begunZoom_ = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_DYNAMITE_H_
