// korvane::OdometerGui: counts the distance driven on live fixes onto the
// active trip counter (private or business) and the total, keeps the three
// counters and the active one in the user's "odometer" document, and shows
// them in its manager screen. Created by the GPS/TMC controller after its
// hub, saved at exit, closed and deleted with it. GUI thread only.
//
// The document (root "odometer"): "/distance/private", "/distance/business",
// "/distance/total" (unsigned metres) and "/counter" ("private",
// "business", anything else no active counter). A missing or unreadable
// value is logged and reads as 0 (a missing "/counter" as none); a file
// that is no such document is moved aside to a numbered damaged copy
// ("odometer.xml.damaged", then ".damaged.2" and on; one warning) and the default is read instead. A damaged file never stops the
// program.
#ifndef AMBREL_SCREENS_ODOMETER_GUI_H_
#define AMBREL_SCREENS_ODOMETER_GUI_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/tm_point.h"
#include "gps/AGpsTmc.h"
#include "gps_core/FixPlausibility.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/window.h"

namespace korvane {

class AGpsTmcGui;
class OdometerManager;
class ResourceContainer;

class OdometerGui {
 public:
  // Active counters.
  static constexpr int kBusiness = 0;
  static constexpr int kPrivate = 1;
  static constexpr int kNone = 2;
  // Below this speed (km/h) a fix counts nothing: the receiver's scatter
  // around a standing car is not driving. A fix without speed takes the
  // speed of the fixes before it (FixPlausibility::speed); when none can be
  // told it counts.
  static constexpr int16_t kMovingSpeed = 5;
  // While counting, counted metres are saved once this many milliseconds
  // have passed since the last save, so a crash loses at most that much
  // driving.
  static constexpr uint32_t kSaveEvery = 60000;

  // Reads the document (copied from the atlas's "odometer_def", else from
  // the "odometer" setting's own file, when the user has none or it was
  // moved aside) and
  // registers the listener with `gps`.
  OdometerGui(AGpsTmcGui& gps, ResourceContainer& context);
  ~OdometerGui();
  OdometerGui(const OdometerGui&) = delete;
  OdometerGui& operator=(const OdometerGui&) = delete;

  // Writes the whole document: the counters, and "/counter" (with no
  // active counter the stored text, or "none"). A failed save throws
  // nolt::exception, as does a damaged document kept at the path.
  void save();
  // Unregisters the listener, forgets the previous point and closes the
  // manager screen.
  void close();
  // The manager screen over `parent`; its dialog result.
  intptr_t showManager(platform::WindowHandle parent);
  // 0 private, 1 business; other values change nothing.
  void setActiveCounter(int counter);
  // After asking: 0 the private counter, 1 the business one, 3 all three;
  // any other value only refreshes an open manager screen.
  void resetCounters(int counter);

  uint32_t privateDistance() const { return private_; }
  uint32_t businessDistance() const { return business_; }
  uint32_t totalDistance() const { return total_; }
  int activeCounter() const { return active_; }
  // The text id of the active counter: 194 private, 185 business, 0 none.
  uint32_t activeCounterText() const;
  // {"private", "business", "total", "active"}.
  std::string dumpJson() const;

  // The GPS listener: counts each live fix, forgets the previous point on
  // every state change.
  class GpsDataEvent : public gpstmc::AGpsTmc::AGpsDataEvent {
   public:
    explicit GpsDataEvent(OdometerGui& owner) : owner_(owner) {}
    void onGpsData(const GpsFixRecord* fix) override { owner_.onData(*fix); }
    void onStateChanged(const int* state) override { owner_.onState(*state); }

   private:
    OdometerGui& owner_;
  };
  GpsDataEvent& listener() { return listener_; }

 private:
  void load();
  void onData(const GpsFixRecord& fix);
  void onState(int state);
  void countStep(TmPoint<int> position);
  void refreshManager();
  // save(), a failure logged.
  void saveWhileCounting();
  // The stored "/counter" text, "none" when there is none.
  std::u16string storedCounterText() const;

  GpsDataEvent listener_{*this};
  GpsFixRecord fix_ = clearedGpsFix();
  std::unique_ptr<OdometerManager> manager_;
  AGpsTmcGui& gps_;
  ResourceContainer& context_;
  int active_ = kNone;
  int gpsState_ = 0;
  uint32_t business_ = 0;
  uint32_t private_ = 0;
  uint32_t total_ = 0;
  std::optional<TmPoint<int>> previous_;
  // The metres driven less those counted: within half a metre.
  double uncounted_ = 0.0;
  std::u16string path_;
  bool registered_ = false;
  // Judges the merged fixes; forgotten at each state change.
  FixPlausibility plausibility_;
  // Metres counted since the last save, and its tick count.
  bool unsaved_ = false;
  uint32_t lastSave_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ODOMETER_GUI_H_
