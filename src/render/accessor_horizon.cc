/*
 * Writes the sky band straight into the paint context's pixels, without the renderer: first the
 * solid rows, then rows blended with what the frame already holds.
 */
#include "render/accessor_horizon.h"

#include <algorithm>
#include <cstddef>

#include "mapdata/ViewBase.h"
#include "render/eclipse.h"

namespace ptolemaios {

AccessorHorizon::AccessorHorizon() : Accessor("Horizon", kAfterLabels) {}

void AccessorHorizon::draw(Eclipse& paint, Renderer& /*renderer*/, magma::ViewBase& view) {
  if (!enabled || view.redrawLevel() <= 1 || paint.isEmpty() || !view.tiltInfo(nullptr, nullptr)) return;
  const std::int32_t solid = paint.height / 32;
  const std::size_t w = static_cast<std::size_t>(paint.width);
  std::fill_n(paint.pixels, w * static_cast<std::size_t>(solid), colour.value());
  const std::int32_t faded = paint.height / 12;
  if (solid >= faded) return;
  const std::int32_t rows = faded - solid;
  for (std::int32_t j = 0; j < rows; ++j) {
    // At height 960 the solid part has 30 rows and the fade 50: the weight falls from 255 at j = 0
    // to 255 / 50 = 5 at j = 49.
    const auto weight = static_cast<std::uint32_t>((rows - j) * 255 / rows);
    std::uint32_t* row = paint.pixels + static_cast<std::size_t>(solid + j) * w;
    for (std::size_t x = 0; x < w; ++x) row[x] = nolt::Colour::fromRaw(row[x]).blend(colour, weight).value();
  }
}

}  // namespace ptolemaios
