// The navigation controller's routing core: the routing core with a
// progress bar during route searches and a flag that tells the controller
// that a route was computed since it last looked.
#ifndef AMBREL_SCREENS_RTG_PROXY_H_
#define AMBREL_SCREENS_RTG_PROXY_H_

#include <cstdint>
#include <vector>

#include "routing/RtgCore.h"

namespace nolt {
class AProgressBar;
}

namespace korvane {

class ResourceContainer;

// The route search's bar: shown at 5 percent with caption 154 before a
// search, at 70 percent once it has ended.
void startRouteBar(nolt::AProgressBar& bar, ResourceContainer& context);
// Readies the context's layer for the route search's bar
// (ProgressBar::prepare), so that the first search after the program
// starts does not pay for making it.
void prepareRouteBar(ResourceContainer& context);
constexpr unsigned kSearchedPercent = 70;

// The percentage shown after `calls` progress calls: the count damped in
// four stages (above 30, 40, 50 and 60 the excess is halved, rounding
// toward zero), at most 70.
unsigned dampedProgress(int calls);

class RtgProxy : public rtg::RtgCore {
 public:
  // Over the user-object manager's tube and the atlas; the context serves
  // the proxy's own bar.
  RtgProxy(ResourceContainer& context, kanagom::tube& tube, AtlasTree& atlas);

  // Sets the route-computed flag. With a bar attached only the base's
  // computation runs; otherwise the proxy shows its own bar (text 154)
  // around it, from 5 to 70 percent.
  uint32_t computeRoute(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                        uint16_t heading) override;
  // With a bar: one more call, the bar set to dampedProgress. Never asks to
  // stop; without a bar it answers at once and counts nothing.
  bool onSearchProgress() override;

  // The bar stays the caller's; attaching resets the counter, so does
  // detaching (null).
  void attachBar(nolt::AProgressBar* bar);
  int progressCalls() const { return calls_; }
  // Answers the flag and clears it.
  bool takeRouteComputed();

 private:
  ResourceContainer& context_;
  nolt::AProgressBar* bar_ = nullptr;
  int calls_ = 0;
  bool routeComputed_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_RTG_PROXY_H_
