// A message board over the real parser and processor, the one-row location
// table "D01" and a map whose every road has the texts "t", "A1"; the
// table's system group is received first.
#ifndef AMBREL_TESTS_GPS_TMC_BOARD_FIXTURE_H_
#define AMBREL_TESTS_GPS_TMC_BOARD_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "mapdata/AMpvDbInfo.h"
#include "mapdata/MpvEntity.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tmc_location_fixture.h"
#include "tmc_support.h"

namespace tmctest {

// Location 100: (10,1,5) in direction 0, (10,1,6) in direction 1; 300 is
// absent (on an empty slot).
constexpr const char* kOneRowTable = R"({"id": "D01", "slot_count": 17,
  "p": {"rows": [[10,1,5,13]], "index": {"100": [0]}},
  "m": {"rows": [[10,1,6,13]], "index": {"100": [0]}}})";

inline const testsupport::TempDir& oneRowTable() {
  static const testsupport::TempDir* folder = [] {
    static testsupport::TempDir made;
    writeLocationTable(made, kOneRowTable);
    return &made;
  }();
  return *folder;
}

class Translator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text == silenced ? u"" : text; }
  std::u16string silenced;
};

class RoadsNamedA1 : public rdstmc::ATmcEntityReader, public tie_deps::AMpvDbInfo {
 public:
  magma::MpvEntity readMpvEntity(const magma::MpvIds& ids) override {
    magma::MpvData data;
    static_cast<magma::MpvIds&>(data) = ids;
    return magma::MpvEntity(data);
  }
  magma::MpvIdsEx findIds(const magma::MpvIdsEx&, uint16_t) override { return {}; }
  void infoCaptions(std::vector<std::u16string>&) override {}
  void infoNames(std::vector<std::u16string>&) override {}
  std::vector<std::u16string> info(const magma::MpvIdsEx&) override { return {u"t", u"A1"}; }
};

class BoardFixture {
 protected:
  BoardFixture() { board_.onGroup(group(0xD123, 0x3010, 0x0040, 0xCD46)); }
  // An 8A group received twice.
  void receive(uint16_t b, uint16_t c, uint16_t d) {
    board_.onGroup(group(0xD123, b, c, d));
    board_.onGroup(group(0xD123, b, c, d));
  }

  testsupport::ScopedManualClock clock_{evening()};
  Translator translator_;
  RoadsNamedA1 map_;
  rdstmc::TmcMessageBoard board_{std::make_unique<rdstmc::TmcProcessor>(
      std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(oneRowTable().file("tmc"))), &map_, &map_,
      translator_)};
};

}  // namespace tmctest

#endif  // AMBREL_TESTS_GPS_TMC_BOARD_FIXTURE_H_
