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
// house numbers, so that they win space in that order.
//
// The classes handed over are laid out at the end of the preparation, in
// the order they came. A frame that hands over exactly what the last one
// laid out did (its LabelLayoutKey: same view, same data, same drawers,
// fonts, texts and language) keeps that frame's labels: a map redrawn at
// the same view places nothing again. GUI thread only.
#ifndef AMBREL_RENDER_DYNAMITE_H_
#define AMBREL_RENDER_DYNAMITE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "render/label_layer.h"
#include "render/label_layout_key.h"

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
  void endClass() override;
  // Lays out the frame's classes, unless the last frame laid out had the
  // same key. Each class by the geometry kind of its first entity: points
  // get point labels, lines street names, road numbers and house numbers;
  // other kinds nothing.
  void endFrame() override;
  void draw() override;
  void selectDrawer(PaverDrawer* drawer) override;
  void drawText(std::u16string_view text, TmPoint<int> start, TmPoint<int> direction) override;

  const laytext::paver& placer() const { return *placer_; }

 private:
  struct OneDato {
    std::uint16_t key;
    const magma::MpvData* entity;
  };
  // A labelled class of the frame: its label drawers (null where it has
  // none) and icon height as beginClass found them, and its candidates.
  struct Run {
    PaverDrawer* streetName;
    PaverDrawer* houseNumber;
    PaverDrawer* roadNumber;
    PaverDrawer* horizontalText;
    std::int32_t iconHeight;
    std::size_t first;
    std::size_t count;
  };

  // The cached label drawer of the farm's drawer for the class and purpose
  // (made when new) with its step selected for the zoom; null when the farm
  // has no such drawer or its font face did not load.
  PaverDrawer* labelDrawerFor(ptolemaios::DrawerFarm& farm, std::int32_t modelClass, std::int32_t purpose,
                              std::int32_t zoom);
  // The height of the class's icon at the farm's zoom; 0 when the class
  // draws no icon there or its image did not load.
  std::int32_t iconHeightOf(ptolemaios::DrawerFarm& farm, std::int32_t modelClass) const;
  // Hands the run's labels to the placer.
  void layout(const Run& run);
  // Each point's label below its icon when the class has one (clear of
  // it by a pixel), else centred on the point.
  void layoutPointLabels(const Run& run, std::span<const OneDato> candidates);
  void layoutLineLabels(const Run& run, std::span<OneDato> candidates);
  // Sorts the candidates by their text id of `kind` and hands each run of
  // one name, its polylines joined, to the placer; stops at the first
  // candidate without a name.
  void layoutNamedRuns(std::span<OneDato> candidates, std::int32_t kind, PaverDrawer& drawer, bool atMiddles);
  void layoutHouseNumbers(PaverDrawer& drawer, std::span<const OneDato> candidates);

  ptolemaios::RendererSetup& setup_;
  ptolemaios::Eclipse& paint_;
  LabelTexts& texts_;
  std::unique_ptr<laytext::paver> placer_;
  std::int32_t mode_ = kFlat;
  std::map<const ptolemaios::Drawer*, std::unique_ptr<PaverDrawer>> drawerCache_;
  std::unique_ptr<geometry::VectorUnitor> unitor_;
  // The frame handed over so far: its label rectangle, labelled classes,
  // their candidates (records in the frame core's holders) and its key.
  geometry::Box labelRect_;
  std::vector<Run> runs_;
  std::vector<OneDato> candidates_;
  LabelLayoutKey handedOver_;
  // Whether pushCandidate adds to the last run: beginClass answered true.
  bool runOpen_ = false;
  // The key of the frame whose labels the placer holds; empty after reset.
  LabelLayoutKey laidOut_;
  // The farm whose drawers this frame last selected, and for which zoom;
  // none after beginFrame and reset.
  const ptolemaios::DrawerFarm* begunFarm_ = nullptr;
  std::int32_t begunZoom_ = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_DYNAMITE_H_
