// Where a traffic message lies: the road elements that a location code, a
// direction and an extent cover in a location table.
#ifndef AMBREL_GPS_TMC_LOCATION_H_
#define AMBREL_GPS_TMC_LOCATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "gps/RoadElementId.h"

// What a lookup found.
enum TmcLocationKind : int {
  kTmcLocationFound = 0,
  kTmcLocationNotInTable = 1,      // no row, or more than one
  kTmcLocationSpecialPurpose = 2,  // 0xF800 to 0xFBFF
  kTmcLocationInterRoad = 3,       // 0xFC00 to 0xFFFC
  kTmcLocationAllUsers = 4,        // 0xFFFD
  kTmcLocationFFFE = 5,
  kTmcLocationFFFF = 6,
  kTmcLocationNoTable = 7,
  kTmcLocationInvalid = 8,         // initial value
};

struct TmcLocation {
  // From the primary location onward.
  std::vector<RoadElementId> roadElements;
  // Rows with a road element that end a location, met at the primary
  // location.
  int startCount = 0;
  // 1 when the row of the first road element has flag 0x10.
  uint8_t firstElementFlag = 0;
  int kind = kTmcLocationInvalid;
  std::string locationTableId = "???";
  uint16_t locationCode = 0;
  int direction = 0;
  uint16_t extent = 0;
};

#endif  // AMBREL_GPS_TMC_LOCATION_H_
