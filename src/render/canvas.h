// Canvas: the frame of a map view. `begin` prepares a 32-bit frame of the
// asked size (a canvas left without pixels makes the frame core skip
// painting); `end` ends the frame, which the display's canvas hands on,
// converted, when the map sprite takes it. It keeps the frame's background
// colour, set from the map style.
//
// MemoryCanvas keeps the frame in memory: the canvas of tests, of the
// developer tools and of runs without a display. It counts its begins and
// ends and can write the frame as a PNG file.
#ifndef AMBREL_RENDER_CANVAS_H_
#define AMBREL_RENDER_CANVAS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/colour.h"
#include "render/pixmap_data.h"

namespace ptolemaios {

class Canvas : public PixmapData {
 public:
  virtual void begin(std::int32_t width, std::int32_t height) = 0;
  virtual void end() = 0;

  nolt::Colour background = nolt::Colour::fromRgbValue(0xFFFFFF);
};

class MemoryCanvas : public Canvas {
 public:
  // A frame of width x height words, all the background colour, unless the
  // canvas already holds a frame of that size, which is kept as it is; a
  // size of 0 or less leaves the canvas without pixels.
  void begin(std::int32_t width, std::int32_t height) override;
  void end() override { ++ends_; }

  // False when the canvas has no pixels or the file cannot be written.
  bool writePng(const std::string& path) const;

  std::int32_t beginCount() const { return begins_; }
  std::int32_t endCount() const { return ends_; }

 private:
  std::vector<std::uint32_t> words_;
  std::int32_t begins_ = 0;
  std::int32_t ends_ = 0;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_CANVAS_H_
