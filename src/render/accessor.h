// Accessor: an overlay painter that the frame core calls, layer by layer,
// while it paints a frame: layer 0 before the categories, 1 after the
// non-text categories, 2 after the labels and text categories. Accessors
// draw against the view they are handed: its drawing level, zoom, screen
// projector and tilt.
#ifndef AMBREL_RENDER_ACCESSOR_H_
#define AMBREL_RENDER_ACCESSOR_H_

#include <cstdint>
#include <string_view>

namespace magma {
class ViewBase;
}

namespace ptolemaios {

class Eclipse;
class Renderer;

class Accessor {
 public:
  static constexpr std::int32_t kBeforeCategories = 0;
  static constexpr std::int32_t kAfterShapes = 1;
  static constexpr std::int32_t kAfterLabels = 2;

  // Enabled; the name is cut to 63 characters.
  Accessor(std::string_view name, std::int32_t layer);
  virtual ~Accessor() = default;
  Accessor(const Accessor&) = delete;
  Accessor& operator=(const Accessor&) = delete;

  // Paints into the paint context (through its renderer where it needs the
  // layer buffer) for `view`.
  virtual void draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) = 0;

  const char* name() const { return name_; }

  // A disabled accessor draws nothing.
  bool enabled = true;
  std::int32_t layer;

 private:
  char name_[64] = {};
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ACCESSOR_H_
