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

#include "mapdata/AMpvDbInfo.h"

class AtlasComposer;

namespace magma {
class MpvEntity;
struct MpvIds;
}  // namespace magma

namespace tie {
class base;
}  // namespace tie

namespace tie_deps {
class DbsConfig;
}  // namespace tie_deps

namespace rdstmc {

// Reads the map entity that a road element names (the user-object
// manager's entity reader stands behind it).
class ATmcEntityReader {
 public:
  virtual ~ATmcEntityReader() = default;
  // The entity, or the empty entity (category 0, sheet 0xFFFF).
  virtual magma::MpvEntity readMpvEntity(const magma::MpvIds& ids) = 0;
  // The first area of `areaCategory` around the entity `ids`; the empty id
  // (category 0, sheet 0xFFFF) when there is none.
  virtual magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t areaCategory) = 0;
};

class TmcProcessor {
 public:
  // Finds the areas of the location texts through the entity reader (not
  // owned).
  class MpvIdsCbk : public tie_deps::AFindMpvIdsCallback {
   public:
    explicit MpvIdsCbk(ATmcEntityReader& entities) : entities_(entities) {}
    magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t category) override;

   private:
    ATmcEntityReader& entities_;
  };

  // The program's processor: the location tables in `tmcDataPath`'s folder
  // part, and the map's information lists (with the areas of categories 31
  // and 32) over `base`, `config` and `atlas`. Nothing given is owned; all
  // of it must outlive the processor.
  TmcProcessor(const AtlasComposer& atlas, std::u16string tmcDataPath, ATmcEntityReader& entities, tie::base& base,
               tie_deps::DbsConfig& config, ATmcMessageBoard::TranslatorCbk& translator);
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
  // character as it is.
  static std::u16string fillTemplate(const std::u16string& pattern, const std::u16string& quantifier);

 private:
  std::u16string translate(const std::u16string& text);
  std::u16string translate(const char16_t* text);
  // The message's location in `direction` over `extent`, retried in the
  // other direction over `retryExtent` when nothing usable is found.
  TmcLocation findLocation(uint16_t code, int direction, uint16_t extent, uint16_t retryExtent);

  std::unique_ptr<ATmcLocationDb> locationDb_;
  // Made by the program's constructor only: the callback before the
  // information list that uses it.
  std::unique_ptr<MpvIdsCbk> idsCallback_;
  std::unique_ptr<tie_deps::AMpvDbInfo> ownInfo_;
  ATmcEntityReader* entities_;
  tie_deps::AMpvDbInfo* info_;
  ATmcMessageBoard::TranslatorCbk& translator_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_PROCESSOR_H_
