/*
 * Builds and copies the record that describes one action; the default constructor hands the
 * separator's fixed values to the full constructor, so the members are filled in one place.
 */
#include "tracking/TrackingHardwareActionDefinition.h"

#include <utility>

namespace thd {

TrackingHardwareActionDefinition::TrackingHardwareActionDefinition()
    : TrackingHardwareActionDefinition(kSeparatorName, u"", {0, 1, 0}, {0, 0, 0}) {}

TrackingHardwareActionDefinition::TrackingHardwareActionDefinition(std::string name, std::u16string title,
                                                                   std::array<uint8_t, 3> flags,
                                                                   std::array<uint32_t, 3> numbers,
                                                                   const nolt::VersionTriple& minimumFirmware,
                                                                   const nolt::VersionTriple& maximumFirmware)
    : name(std::move(name)),
      title(std::move(title)),
      flags(flags),
      numbers(numbers),
      minimumFirmware(minimumFirmware),
      maximumFirmware(maximumFirmware) {}

std::unique_ptr<TrackingHardwareActionDefinition> TrackingHardwareActionDefinition::clone() const {
  // Here *this is copied as the base class, so a derived class without its own clone would lose
  // its added fields.
  return std::make_unique<TrackingHardwareActionDefinition>(*this);
}

}  // namespace thd
