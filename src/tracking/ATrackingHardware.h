// A tracking hardware: the driver of one family of tracking units. It names
// the family, publishes the vehicle properties and the actions the family
// offers, creates a vehicle's unit-settings object, connects to a unit or to
// the tracking server over a device, and runs actions for vehicles. Its
// owner follows a run through five callbacks; each is skipped while unset.
//
// Action and unit codes: 0 done, 1 time-out, 2 refused or failed.
#ifndef AMBREL_TRACKING_ATRACKING_HARDWARE_H_
#define AMBREL_TRACKING_ATRACKING_HARDWARE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/ATrackingHardwareSettings.h"
#include "tracking/PropertyDefinition.h"
#include "tracking/TrackingHardwareActionDefinition.h"
#include "tracking_core/GpsTrackPoint.h"

namespace device {
class ADevice;
}
namespace tracking {
struct TrackingConnection;
}
namespace vehicles {
class Vehicle;
}

namespace thd {

class TrackingHardwareAction;

// A position an action handed to a vehicle.
struct PositionChange {
  vehicles::Vehicle* vehicle = nullptr;
  GpsTrackPoint point;
  // How many positions of this vehicle the action had handed over before.
  uint32_t sequence = 0;
};

class ATrackingHardware {
 public:
  using ProgressCallback = void (*)(const TrackingHardwareAction& action, std::u16string_view text,
                                    bool continuation, void* userData);
  using ErrorCallback = void (*)(const TrackingHardwareAction& action, std::u16string_view text, void* userData);
  using NoticeCallback = void (*)(std::u16string_view text, void* userData);
  // `style` is 1, a yes/no question; the answer is true for yes.
  using QuestionCallback = bool (*)(std::u16string_view text, int style, void* userData);
  using PositionsCallback = void (*)(const std::vector<PositionChange>& changes, void* userData);

  ATrackingHardware() = default;
  ATrackingHardware(const ATrackingHardware&) = delete;
  ATrackingHardware& operator=(const ATrackingHardware&) = delete;
  virtual ~ATrackingHardware() = default;

  // The family's name ("ZQB"), which is also the scope of its property
  // definitions.
  virtual std::u16string hardwareName() const = 0;
  // A new unit-settings object for a vehicle, owned by the caller; null when
  // the family keeps no settings (the base).
  virtual std::unique_ptr<ATrackingHardwareSettings> createSettings() const;

  // What the family can do; the base answers no to all four.
  // Locating over a serial line to the unit.
  virtual bool canLocateOverSerial() const;
  // Locating through the tracking server.
  virtual bool canLocateThroughServer() const;
  virtual bool canDownloadHistory() const;
  virtual bool canEditUnitSettings() const;

  // The vehicle properties the family needs; the base needs none.
  virtual std::vector<PropertyDefinition> propertyDefinitions() const;

  // Whether `action` may run for `vehicles` over a device of `deviceType`;
  // the base allows every run.
  virtual bool canRun(const TrackingHardwareAction& action, const std::vector<vehicles::Vehicle*>& vehicles,
                      int deviceType);

  // Opens the conversation with the vehicle's unit, or with the server for
  // it, over an open device; `quick` skips what a repeated connection
  // already knows; `connection` gives the server login (none on a serial
  // line). True when the unit is reachable; the base always is.
  virtual bool connect(const TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle* vehicle,
                       bool quick, const tracking::TrackingConnection* connection);

  // Runs `action` for `vehicles` over the connected device: one success
  // flag per vehicle, in order.
  virtual std::vector<bool> runAction(TrackingHardwareAction& action, device::ADevice& device,
                                      const std::vector<vehicles::Vehicle*>& vehicles) = 0;

  // Told when `action` will run no more; the base does nothing.
  virtual void actionEnded(const TrackingHardwareAction& action);
  // Answers a message the unit sent unasked (`length` bytes) for `vehicle`
  // over `device`: a code; the base takes it as done (0).
  virtual int unsolicitedMessage(device::ADevice& device, vehicles::Vehicle* vehicle, const uint8_t* payload,
                                 size_t length);

  // The published actions, in publication order; fixed after construction.
  const std::vector<TrackingHardwareActionDefinition>& actionDefinitions() const { return actions_; }
  // The first published action named `name`; null when there is none.
  const TrackingHardwareActionDefinition* findActionDefinition(std::string_view name) const;

  // The narrow text identifying this client to the server; empty here.
  const std::string& clientText() const { return clientText_; }

  void setProgressCallback(ProgressCallback callback, void* userData);
  void setErrorCallback(ErrorCallback callback, void* userData);
  void setNoticeCallback(NoticeCallback callback, void* userData);
  void setQuestionCallback(QuestionCallback callback, void* userData);
  void setPositionsCallback(PositionsCallback callback, void* userData);

 protected:
  // Appends to the published actions; only constructors call it.
  void publishAction(const TrackingHardwareActionDefinition& definition);

  // Each passes its arguments to the callback when one is set.
  void reportProgress(const TrackingHardwareAction& action, std::u16string_view text, bool continuation) const;
  void reportError(const TrackingHardwareAction& action, std::u16string_view text) const;
  void reportNotice(std::u16string_view text) const;
  void reportPositions(const std::vector<PositionChange>& changes) const;
  // The answer to a yes/no question; with no callback, `unanswered`.
  bool ask(std::u16string_view text, bool unanswered) const;

 private:
  // A callback with the word its owner gets back.
  template <typename Function>
  struct Callback {
    Function function = nullptr;
    void* userData = nullptr;
  };

  std::string clientText_;
  std::vector<TrackingHardwareActionDefinition> actions_;
  Callback<ProgressCallback> progress_;
  Callback<ErrorCallback> error_;
  Callback<NoticeCallback> notice_;
  Callback<QuestionCallback> question_;
  Callback<PositionsCallback> positions_;
};

}  // namespace thd

#endif  // AMBREL_TRACKING_ATRACKING_HARDWARE_H_
