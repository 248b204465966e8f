// A vehicle property's definition: every vehicle holds one property per
// definition the vehicles manager keeps, starting with the default value.
// The program and each tracking hardware supply definitions (kind 1); the
// vehicles document stores its own (kind 0), and only those are written
// back to it.
#ifndef AMBREL_TRACKING_PROPERTY_DEFINITION_H_
#define AMBREL_TRACKING_PROPERTY_DEFINITION_H_

#include <cstdint>
#include <string>

struct PropertyDefinition {
  // Scope of the program's own definitions; a hardware's definitions carry
  // its hardware name instead.
  static constexpr char16_t kAllVehicles[] = u"__all_vehicles";
  // Scope of definitions that stay out of the document.
  static constexpr char16_t kOneVehicle[] = u"__one_vehicle";

  static constexpr uint8_t kReadFromDocument = 0;
  static constexpr uint8_t kSupplied = 1;

  // The property's key ("__UNIT_ID").
  std::u16string id;
  // What people read ("Unit serial number").
  std::u16string name;
  // Stored in the document as "type".
  std::u16string scope;
  uint8_t kind = kReadFromDocument;
  // An input mask for the value ("00-000-00000-nnnn"); empty when none.
  std::string valueMask;
  std::u16string defaultValue;
};

#endif  // AMBREL_TRACKING_PROPERTY_DEFINITION_H_
