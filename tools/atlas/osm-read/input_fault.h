// A fault of the input file. Its text is the one line the compiler is
// told, tab-separated fields whose first names the kind of fault:
//   read      REASON                          the library refused the file
//   location  NODE_ID X Y                     (1e-7 degrees) undefined or beyond the earth
//   tag       KIND ID KEY_HEX KEY_LENGTH VALUE_LENGTH   lengths in characters
// The compiler words the message.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_INPUT_FAULT_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_INPUT_FAULT_H

#include <stdexcept>
#include <string>

namespace osmread {

class InputFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace osmread

#endif
