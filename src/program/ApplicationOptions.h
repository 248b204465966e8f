// The application's options on the command line: words "name=value" (the
// value losing its trailing blanks; a word without "=" is a name with an
// empty value), names compared exactly:
//   window_border    "yes" gives a framed window
//   window_position  "left,top,width,height", four ints, the size positive
//                    and within the screen; any other value keeps the whole
//                    screen (all zero) and is refused with a line in
//                    `refused`
//   tcpserver        "port" or "address:port" for the command server (a
//                    port 1-65535, a dotted IPv4 address); any other value
//                    is refused with a line in `refused` and no server runs
#ifndef AMBREL_PROGRAM_APPLICATION_OPTIONS_H_
#define AMBREL_PROGRAM_APPLICATION_OPTIONS_H_

#include <string>
#include <vector>

#include "app/CommandServer.h"

namespace korvane {

struct ApplicationOptions {
  bool framed = false;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string address = kDefaultCommandAddress;
  int port = kDefaultCommandPort;
  bool commandServer = true;
  // One line for each value refused, naming it.
  std::vector<std::string> refused;
};

// The screen's size bounds the window's.
ApplicationOptions readApplicationOptions(const std::vector<std::string>& words, int screenWidth,
                                          int screenHeight);

}  // namespace korvane

#endif  // AMBREL_PROGRAM_APPLICATION_OPTIONS_H_
