// One ALERT-C message as the group parser hands it out.
#ifndef AMBREL_GPS_TMC_DECODED_MESSAGE_H_
#define AMBREL_GPS_TMC_DECODED_MESSAGE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Duration and diversion of a multi-group message, which carries neither.
constexpr int kTmcMultiGroupDuration = 255;
constexpr int kTmcMultiGroupDiversion = 2;

struct TmcDecodedMessage {
  // 1 while a finished message waits to be taken.
  uint8_t complete = 0;
  // Country nibble in hex and table number in two decimals ("D01"); "???"
  // until the station has announced its table.
  std::string locationTableId = "???";
  uint16_t location = 0;
  int direction = 0;
  uint16_t extent = 0;
  uint16_t event = 0;
  // 0 to 7 for a single-group message.
  int duration = 0;
  // 0 or 1 for a single-group message.
  int diversion = 0;
  // (label, value) pairs of a multi-group message's free-format part, in
  // the order they were sent.
  std::vector<std::pair<int, int>> optionalFields;
};

#endif  // AMBREL_GPS_TMC_DECODED_MESSAGE_H_
