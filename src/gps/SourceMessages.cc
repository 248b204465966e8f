/*
 * Carries groups and fixes between threads as heap copies whose address travels in a window
 * message's lParam. Posting gives ownership away, and taking reclaims it, copies the value out and
 * frees the heap copy.
 */
#include "gps/SourceMessages.h"

#include <memory>

namespace gpstmc {
namespace {

template <typename Payload>
bool postPayload(platform::WindowHandle window, uint32_t message, const Payload& payload) {
  auto copy = std::make_unique<Payload>(payload);
  if (!platform::postMessage(window, message, 0, reinterpret_cast<intptr_t>(copy.get()))) {
    return false;
  }
  // Released only after a successful post; until then the unique_ptr frees the copy on failure.
  copy.release();  // the window procedure owns it now
  return true;
}

// Payload must be the posted type, and each lParam may be taken only once.
template <typename Payload>
Payload takePayload(intptr_t lParam) {
  std::unique_ptr<Payload> owned(reinterpret_cast<Payload*>(lParam));
  return *owned;
}

}  // namespace

bool postRdsGroup(platform::WindowHandle window, const RdsGroup& group) {
  return postPayload(window, kWmRdsGroup, group);
}

bool postGpsFix(platform::WindowHandle window, const GpsFixRecord& fix) {
  return postPayload(window, kWmGpsFix, fix);
}

RdsGroup takeRdsGroup(intptr_t lParam) { return takePayload<RdsGroup>(lParam); }

GpsFixRecord takeGpsFix(intptr_t lParam) { return takePayload<GpsFixRecord>(lParam); }

void discardQueuedPayloads(platform::WindowHandle window) {
  platform::Message message;
  // The two ids are adjacent, so this range matches no other message.
  while (platform::peekMessage(message, window, kWmRdsGroup, kWmGpsFix)) {
    if (message.message == kWmRdsGroup) {
      takeRdsGroup(message.lParam);
    } else {
      takeGpsFix(message.lParam);
    }
  }
}

}  // namespace gpstmc
