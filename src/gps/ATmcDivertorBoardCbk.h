// The traffic message board as the route divertor sees it: the road
// elements that routing-relevant messages brought and withdrew since it
// last asked, the divertor's mode, and the text of a message.
#ifndef AMBREL_GPS_A_TMC_DIVERTOR_BOARD_CBK_H_
#define AMBREL_GPS_A_TMC_DIVERTOR_BOARD_CBK_H_

#include <string>
#include <vector>

#include "gps/RoadElementId.h"

namespace rdstmc {

// A road element and the id of the message that brought it.
struct TmcAddedElement {
  RoadElementId element;
  int id = 0;
};

class ATmcDivertorBoardCbk {
 public:
  virtual ~ATmcDivertorBoardCbk() = default;
  // The entries gathered since the last call; the list is emptied.
  virtual std::vector<TmcAddedElement> takeAddedElements() = 0;
  // The elements withdrawn since the last call; the list is emptied.
  virtual std::vector<RoadElementId> takeRemovedElements() = 0;
  // Switches the feed on and answers an entry for every road element of
  // every current diverting or routing-relevant message; the two lists
  // stay as they are.
  virtual std::vector<TmcAddedElement> enableFeed() = 0;
  // 1 divert at once, 2 ask the driver first, any other value no diverting.
  virtual int divertorMode() = 0;
  virtual void setDivertorMode(int mode) = 0;
  // "<location text>: <text> <duration text>" of a current message (the
  // location and ": " only with a text, the blank and duration text only
  // with a duration text); empty for an id not current.
  virtual std::u16string messageText(int id) = 0;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_TMC_DIVERTOR_BOARD_CBK_H_
