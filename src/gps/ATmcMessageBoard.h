// The traffic message board's interface, as the application and the message
// list use it: the current messages, listeners told of messages added and
// removed, and the source the board takes its groups from. The board's
// texts are English source texts, translated through the callback its owner
// hands in when a record is built. GUI thread.
#ifndef AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_
#define AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_

#include <string>
#include <vector>

#include "gps/TmcMessageRecord.h"

namespace rdstmc {

class ARdsTmcSource;

class ATmcMessageBoard {
 public:
  class TranslatorCbk {
   public:
    virtual ~TranslatorCbk() = default;
    // The translation of an English source text (never called with an
    // empty one).
    virtual std::u16string translate(const std::u16string& text) = 0;
  };

  // A listener of the board.
  class AMessageEvent {
   public:
    // `record` is valid for the call only.
    virtual void onNewMessage(const TmcMessageRecord& record) = 0;
    virtual void onMessageRemoved(int id) = 0;
    virtual ~AMessageEvent() = default;
  };

  virtual ~ATmcMessageBoard() = default;
  // Copies of the listed (not silent) messages, newest first.
  virtual std::vector<TmcMessageRecord> currentMessages() = 0;
  // A copy of the current message `id`; an empty record when there is none.
  virtual TmcMessageRecord findMessage(int id) = 0;
  // Appends a listener (not owned) unless it is listed already.
  virtual void addListener(AMessageEvent* listener) = 0;
  virtual void removeListener(AMessageEvent* listener) = 0;
  // The source delivers its groups to the board from now on; null is
  // ignored.
  virtual void attachSource(ARdsTmcSource* source) = 0;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_
