// The progress display that long operations drive without knowing how it
// is drawn: a percentage and a caption, shown and hidden by the owner.
#ifndef AMBREL_FOUNDATION_PROGRESS_BAR_H_
#define AMBREL_FOUNDATION_PROGRESS_BAR_H_

#include <string>

namespace nolt {

class AProgressBar {
 public:
  virtual ~AProgressBar() = default;
  // 0 to 100; an implementation ignores larger values.
  virtual void setPercent(unsigned percent) = 0;
  virtual void setText(const std::u16string& text) = 0;
  virtual void hide() = 0;
  virtual void show() = 0;
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_PROGRESS_BAR_H_
