// What a tracking hardware publishes of one action it can run: its name,
// the title people see, and data that travel with every copy (scheduler
// tasks keep copies) although no routine consults them: three flag bytes,
// three numbers and the firmware range.
#ifndef AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_DEFINITION_H_
#define AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_DEFINITION_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/version_triple.h"

namespace thd {

class TrackingHardwareActionDefinition {
 public:
  // The name of the menu separator, which is no action.
  static constexpr char kSeparatorName[] = "__SEPARATOR";

  // The menu separator: name "__SEPARATOR", empty title, flags 0, 1, 0,
  // numbers 0, 0, 0, no firmware versions.
  TrackingHardwareActionDefinition();
  TrackingHardwareActionDefinition(std::string name, std::u16string title, std::array<uint8_t, 3> flags,
                                   std::array<uint32_t, 3> numbers,
                                   const nolt::VersionTriple& minimumFirmware = noVersion(),
                                   const nolt::VersionTriple& maximumFirmware = noVersion());
  TrackingHardwareActionDefinition(const TrackingHardwareActionDefinition&) = default;
  TrackingHardwareActionDefinition& operator=(const TrackingHardwareActionDefinition&) = default;
  virtual ~TrackingHardwareActionDefinition() = default;

  // A new copy of the whole object, of its own class.
  virtual std::unique_ptr<TrackingHardwareActionDefinition> clone() const;

  // (-1, -1, -1): no firmware bound.
  static nolt::VersionTriple noVersion() { return nolt::VersionTriple(-1, -1, -1); }

  std::string name;
  std::u16string title;
  std::array<uint8_t, 3> flags;
  std::array<uint32_t, 3> numbers;
  nolt::VersionTriple minimumFirmware;
  nolt::VersionTriple maximumFirmware;
};

}  // namespace thd

#endif  // AMBREL_TRACKING_TRACKING_HARDWARE_ACTION_DEFINITION_H_
