// The progress display of long operations (route searches): a white frame
// filled from the left by the percentage, with a caption above it, on a
// darkened band across the upper part of the screen, so the map stays
// visible behind it. Two sprites of the drawing layer: the band (z 510,
// black at opacity 128, drawn once) and the bar (z 511), both
// floor(W - W x 0.1) x floor(H x 0.2) at (floor(W x 0.05), floor(H x 0.2))
// for a W x H client work area. Every change of a shown bar redraws it and
// updates the bar's rectangle of the screen at once, so the progress shows
// even inside a computation that holds the message loop; a hidden bar is
// drawn when it is shown. A percentage that only widens the fill paints
// and updates just the strip it grows by; one that leaves the fill as it
// is on the screen changes nothing. The layer keeps the caption and frame
// of the last bar painted, and a bar of the same caption copies them rather
// than drawing the text again. GUI thread only.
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

  // Puts both sprites, hidden, on the context's drawing layer: those the
  // layer kept of the last bar when they have this size, else new ones.
  explicit ProgressBar(ResourceContainer& context);
  // Hides both sprites and takes them off the layer, which keeps them for
  // the next bar.
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Readies the context's layer for a bar of `caption`: makes a bar's
  // sprites and paints the caption and frame into them, hidden, and the
  // layer keeps them as it keeps a removed bar's. The first bar of that
  // caption then costs what a later one does, where making and filling the
  // pictures and decoding the caption's font cost several times a bar's
  // paint. Nothing changes on the screen.
  static void prepare(ResourceContainer& context, const std::u16string& caption);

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
  // Paints a shown bar and, unless the screen shows that already, updates
  // its rectangle on the screen (compose and present); nothing for a
  // hidden one.
  void draw();
  // Brings the bar sprite to the caption, frame and fill of the current
  // text and percentage; answers the rectangle of the sprite it painted.
  platform::Rect paint();
  // The fill's frame in the bar sprite.
  platform::Rect frame() const;

  // paintedFill_ before anything is painted, or after the caption changed.
  static constexpr int kUnpainted = -1;

  ResourceContainer& context_;
  Aurora::SpritePosition bar_;
  Aurora::SpritePosition background_;
  unsigned percent_ = 0;
  std::u16string text_;
  // The right edge of the fill the bar sprite holds, with the caption and
  // frame of text_; kUnpainted when it holds nothing of use.
  int paintedFill_ = kUnpainted;
  // What the bar sprite's picture holds: the layer's kept caption picture
  // of serial heldCaption_ with the white fill to heldFill_; kUnpainted
  // when unknown.
  uint64_t heldCaption_ = 0;
  int heldFill_ = kUnpainted;
  // Whether the screen shows what the sprite holds.
  bool onScreen_ = false;
  // Whether the bar sprite holds nothing but the colour key it was made
  // with, so that painting it needs no clearing.
  bool blank_ = true;
};

}  // namespace korvane

#endif  // AMBREL_APP_PROGRESS_BAR_H_
