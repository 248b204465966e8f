// AccessorHorizon: the sky band of the tilted view. Across the top of the
// frame it paints the horizon colour solid over 1/32 of the height and
// fading out linearly down to 1/12 of the height. Nothing in the flat view
// or at drawing level 1 and below (the band stays in the kept frame).
#ifndef AMBREL_RENDER_ACCESSOR_HORIZON_H_
#define AMBREL_RENDER_ACCESSOR_HORIZON_H_

#include "foundation/colour.h"
#include "render/accessor.h"

namespace ptolemaios {

class AccessorHorizon : public Accessor {
 public:
  // "Horizon", layer 2, black.
  AccessorHorizon();

  void draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) override;

  // Set by the frame core from the map style.
  nolt::Colour colour = nolt::Colour::fromRgb(0, 0, 0);
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ACCESSOR_HORIZON_H_
