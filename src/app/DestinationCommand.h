// Commands of the form name=value, as the command server brings them. The
// one command acted on is "destination=LAT;LON" with decimal degrees.
#ifndef AMBREL_APP_DESTINATION_COMMAND_H_
#define AMBREL_APP_DESTINATION_COMMAND_H_

#include <string_view>

#include "foundation/log_limit.h"
#include "foundation/tm_point.h"

namespace korvane {

struct DestinationCommand {
  enum Kind { kIgnored, kRefused, kDestination };
  Kind kind = kIgnored;
  // x = longitude, y = latitude, in milliseconds of arc (kDestination).
  nolt::TmPoint<int> point{0, 0};
};

// The name is the text before the first "="; only "destination" (exact)
// counts, other texts are ignored. Its value must be two plain decimal
// numbers ("[+-]digits[.digits]" or ".digits", blanks around them allowed)
// split at the first ";", within +-90 and +-180 degrees; anything else is
// refused. Each is multiplied by 3600000 and truncated toward zero. Ignored
// and refused commands are logged as warnings, through `log` when given.
DestinationCommand parseDestinationCommand(std::string_view text, LogLimit* log = nullptr);

}  // namespace korvane

#endif  // AMBREL_APP_DESTINATION_COMMAND_H_
