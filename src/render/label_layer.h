// crust::LabelLayer: the label layer of the frame core as the frame core and
// the label text drawers see it. During the preparation of a frame it is
// given, category by category and model class by model class, the loaded
// entities that lie in the label rectangle, and places their labels; while
// the frame is painted it draws them. The label text drawers reach the paint
// context through it.
//
// Calling order in one frame: beginFrame once; per category and run of
// equal model class beginClass, and only when that answered true
// pushCandidate for each entity and then endClass; endFrame once, while the
// entities are still in place; later, while painting, draw. GUI thread
// only.
#ifndef AMBREL_RENDER_LABEL_LAYER_H_
#define AMBREL_RENDER_LABEL_LAYER_H_

#include <cstdint>
#include <string_view>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"

namespace magma {
struct MpvData;
}

namespace crust {

class PaverDrawer;

class LabelLayer {
 public:
  // Layout modes.
  static constexpr std::int32_t kFlat = 1;
  static constexpr std::int32_t kTilted = 2;

  virtual ~LabelLayer() = default;

  // kFlat or kTilted: how labels are laid out from the next frame on.
  virtual void setMode(std::int32_t mode) = 0;
  // Forgets every placed label and every label text drawer made so far
  // (when the frame core rebuilds its holders).
  virtual void reset() = 0;

  // Starts a frame whose labels must keep inside `labelRect` (screen pixels).
  virtual void beginFrame(const geometry::Box& labelRect) = 0;
  // Starts a run of entities of one model class of a category at the zoom;
  // true when the category's style labels that class.
  virtual bool beginClass(std::uint16_t category, std::uint8_t modelClass, std::int32_t zoom) = 0;
  // Adds an entity of the run; the record stays in its draw holder, in
  // place, until the frame is drawn. Answers the number of entities of the
  // run so far.
  virtual std::int32_t pushCandidate(const magma::MpvData& entity) = 0;
  // Ends the run.
  virtual void endClass() = 0;
  // Ends the frame's preparation: its labels are placed on return.
  virtual void endFrame() = 0;
  // Draws the labels placed in this frame.
  virtual void draw() = 0;

  // Called back by the label text drawers while drawing: the paint context
  // takes the style of `drawer` (none when null) for the texts that follow,
  // and draws `text` from `start` in the direction of `direction`.
  virtual void selectDrawer(PaverDrawer* drawer) = 0;
  virtual void drawText(std::u16string_view text, TmPoint<int> start, TmPoint<int> direction) = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_LABEL_LAYER_H_
