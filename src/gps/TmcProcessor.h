// rdstmc::TmcProcessor: turns a decoded ALERT-C message into the record
// that the message board keeps: the translated event text with its
// quantifier and the texts of the optional fields, the duration text, the
// classification from the event table, the road elements from the location
// tables with the location's text, and the expiry. Texts are English
// source texts passed through the board's translator; location texts are
// shown as the map has them. GUI thread.
#ifndef AMBREL_GPS_TMC_PROCESSOR_H_
#define AMBREL_GPS_TMC_PROCESSOR_H_

#include <memory>
#include <string>

#include "gps/ATmcLocationDb.h"
#include "gps/ATmcMessageBoard.h"
#include "gps/TmcDecodedMessage.h"
#include "gps/TmcMessageRecord.h"

namespace magma {
class MpvEntity;
struct MpvIds;
}  // namespace magma

namespace tie_deps {
class AMpvDbInfo;
}  // namespace tie_deps

namespace rdstmc {

// Reads the map entity that a road element names (the user-object
// manager's entity reader stands behind it).
class ATmcEntityReader {
 public:
  virtual ~ATmcEntityReader() = default;
  // The entity, or the empty entity (category 0, sheet 0xFFFF).
  virtual magma::MpvEntity readMpvEntity(const magma::MpvIds& ids) = 0;
};

class TmcProcessor {
 public:
  // Owns `locationDb`; `entities` and `info` (either may be null: no
  // location texts from the map) and `translator` must outlive it.
  TmcProcessor(std::unique_ptr<ATmcLocationDb> locationDb, ATmcEntityReader* entities, tie_deps::AMpvDbInfo* info,
               ATmcMessageBoard::TranslatorCbk& translator);
  virtual ~TmcProcessor();

  // One record for `message` (id 0); selects the message's location table.
  TmcMessageRecord process(const TmcDecodedMessage& message);
  // The text of a location: the map's names of its road elements for a
  // found location, else a placeholder of the location kind.
  std::u16string locationText(const TmcLocation& location);
  // `pattern` with its first "%ls" replaced by `quantifier`, every other
  // character as it is; with no quantifier, `pattern` without its
  // parenthesised parts.
  static std::u16string fillTemplate(const std::u16string& pattern, const std::u16string& quantifier);

 private:
  std::u16string translate(const std::u16string& text);
  std::u16string translate(const char16_t* text);
  // The message's location in `direction` over `extent`, retried in the
  // other direction over `retryExtent` when nothing usable is found.
  TmcLocation findLocation(uint16_t code, int direction, uint16_t extent, uint16_t retryExtent);

  std::unique_ptr<ATmcLocationDb> locationDb_;
  ATmcEntityReader* entities_;
  tie_deps::AMpvDbInfo* info_;
  ATmcMessageBoard::TranslatorCbk& translator_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_PROCESSOR_H_
