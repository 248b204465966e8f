// The images a tour draws when nothing else is set: the ten trail images
// that every tour list starts with and the default head, a grey car seen
// from the front. Each is built once, on first use, from its pixel art.
#ifndef AMBREL_RENDER_TOUR_IMAGES_H_
#define AMBREL_RENDER_TOUR_IMAGES_H_

#include <cstdint>

namespace ptolemaios {

class ImageList;
class Pixmap;

namespace tour_images {

// Slots of the trail images.
constexpr std::int32_t kTrailDot = 0;       // 4 x 4
constexpr std::int32_t kPositionMark = 1;   // 6 x 6
constexpr std::int32_t kTrailImageCount = 10;  // 2..9: 20 x 20 buttons

// The trail image of a slot 0..9.
const Pixmap& trailImage(std::int32_t slot);
// Appends the ten trail images to `list`, in slot order.
void appendTrailImages(ImageList& list);
// 31 x 29.
const Pixmap& defaultHead();

}  // namespace tour_images
}  // namespace ptolemaios

#endif  // AMBREL_RENDER_TOUR_IMAGES_H_
