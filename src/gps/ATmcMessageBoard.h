// The traffic message board's interface. So far only the translation
// callback that the board's owner hands in: the board's texts are English
// source texts, translated when a record is built.
#ifndef AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_
#define AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_

#include <string>

namespace rdstmc {

class ATmcMessageBoard {
 public:
  class TranslatorCbk {
   public:
    virtual ~TranslatorCbk() = default;
    // The translation of an English source text (never called with an
    // empty one).
    virtual std::u16string translate(const std::u16string& text) = 0;
  };

  virtual ~ATmcMessageBoard() = default;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_TMC_MESSAGE_BOARD_H_
