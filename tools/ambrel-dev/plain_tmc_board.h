// The traffic side as the tools run it: texts stay the English source
// texts and no location table is installed.
#ifndef AMBREL_TOOLS_AMBREL_DEV_PLAIN_TMC_BOARD_H_
#define AMBREL_TOOLS_AMBREL_DEV_PLAIN_TMC_BOARD_H_

#include <cstdint>
#include <memory>
#include <string>

#include "gps/ATmcLocationDb.h"
#include "gps/ATmcMessageBoard.h"
#include "gps/TmcProcessor.h"

namespace ambrel_dev {

class IdentityTranslator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

class NoLocationTables : public rdstmc::ATmcLocationDb {
 public:
  bool selectTable(const std::string&) override { return false; }
  TmcLocation lookup(uint16_t code, int direction, uint16_t extent) override {
    TmcLocation location;
    location.kind = kTmcLocationNoTable;
    location.locationCode = code;
    location.direction = direction;
    location.extent = extent;
    return location;
  }
};

// A processor without location tables or map texts; `translator` must
// outlive it.
inline std::unique_ptr<rdstmc::TmcProcessor> plainTmcProcessor(rdstmc::ATmcMessageBoard::TranslatorCbk& translator) {
  return std::make_unique<rdstmc::TmcProcessor>(std::make_unique<NoLocationTables>(), nullptr, nullptr, translator);
}

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_PLAIN_TMC_BOARD_H_
