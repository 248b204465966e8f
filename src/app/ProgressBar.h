// The progress display of long operations (route searches): a white frame
// filled from the left by the percentage, with a caption above it, on a
// darkened band across the upper part of the screen, so the map stays
// visible behind it. Two sprites of the drawing layer: the band (z 510,
// black at opacity 128, drawn once) and the bar (z 511), both
// floor(W - W x 0.1) x floor(H x 0.2) at (floor(W x 0.05), floor(H x 0.2))
// for a W x H client work area. Every change redraws the bar and, while
// the bar is shown, updates the bar's rectangle of the screen at once, so
// the progress shows even inside a computation that holds the message loop.
// GUI thread only.
#ifndef AMBREL_APP_PROGRESS_BAR_H_
#define AMBREL_APP_PROGRESS_BAR_H_

#include <string>

#include "app/Aurora.h"
#include "foundation/progress_bar.h"

namespace korvane {

class ResourceContainer;

class ProgressBar : public nolt::AProgressBar {
 public:
  static constexpr int kBackgroundZ = 510;
  static constexpr int kBarZ = 511;

  // Creates both sprites, hidden, on the context's drawing layer.
  explicit ProgressBar(ResourceContainer& context);
  // Hides both sprites and removes them from the layer.
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Values above 100 change nothing; others are kept and drawn.
  void setPercent(unsigned percent) override;
  // Kept and drawn with the last percentage.
  void setText(const std::u16string& text) override;
  void hide() override;
  // The band first, then the bar over it.
  void show() override;

  unsigned percent() const { return percent_; }
  const std::u16string& text() const { return text_; }

 private:
  // Clears the bar, draws caption, frame and fill, then, when the bar is
  // shown, the application's update of the bar's rectangle (compose and
  // present).
  void draw();

  ResourceContainer& context_;
  Aurora::SpritePosition bar_;
  Aurora::SpritePosition background_;
  unsigned percent_ = 0;
  std::u16string text_;
};

}  // namespace korvane

#endif  // AMBREL_APP_PROGRESS_BAR_H_
