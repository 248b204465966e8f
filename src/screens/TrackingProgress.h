// The screen shown while a tracking request connects: message 489 under
// title 303 with a Cancel button. It looks at the request every 250 ms and
// closes by itself once the request has settled or `limit` milliseconds
// have passed; the GUI thread's loop runs meanwhile, so the window answers.
#ifndef AMBREL_SCREENS_TRACKING_PROGRESS_H_
#define AMBREL_SCREENS_TRACKING_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "app/MessageDialog.h"
#include "foundation/utility/timer.h"

namespace korvane {

class TrackingProgress : public MessageDialog {
 public:
  enum class End { kSettled, kTimedOut, kCancelled };

  TrackingProgress(ResourceContainer& context, std::function<bool()> settled, uint32_t limit);
  ~TrackingProgress() override;

  // Runs the screen over `parent`. A screen ended otherwise (Cancel, the
  // program quitting) answers kCancelled.
  End run(platform::WindowHandle parent);

 private:
  class Look : public utility::ATickEvent {
   public:
    explicit Look(TrackingProgress& owner) : owner_(owner) {}
    void tick() override { owner_.look(); }

   private:
    TrackingProgress& owner_;
  };

  void look();

  std::function<bool()> settled_;
  uint32_t limit_;
  uint32_t start_ = 0;
  End end_ = End::kCancelled;
  Look look_{*this};
  std::unique_ptr<utility::Timer> timer_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TRACKING_PROGRESS_H_
