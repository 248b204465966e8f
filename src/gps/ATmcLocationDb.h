// The location tables as the message processor sees them.
#ifndef AMBREL_GPS_A_TMC_LOCATION_DB_H_
#define AMBREL_GPS_A_TMC_LOCATION_DB_H_

#include <cstdint>
#include <string>

#include "gps/TmcLocation.h"

namespace rdstmc {

class ATmcLocationDb {
 public:
  virtual ~ATmcLocationDb() = default;
  // Makes `id` ("D01") the table of later lookups. False when its files
  // are not there or cannot be read; the id is selected all the same.
  virtual bool selectTable(const std::string& id) = 0;
  // The road elements of `code` in `direction` (0 or 1) over `extent`
  // further location steps.
  virtual TmcLocation lookup(uint16_t code, int direction, uint16_t extent) = 0;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_TMC_LOCATION_DB_H_
