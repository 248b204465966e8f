// A log of received TMC groups replayed through the RDS-TMC parser, and each
// message it completes through the message processor over the location
// tables given as the following parts (table "D01").
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/filedriver/file_driver.h"
#include "fuzz_files.h"
#include "gps/TmcGroupLog.h"
#include "gps/TmcLocationDb.h"
#include "gps/TmcParser.h"
#include "gps/TmcProcessor.h"

namespace {

class SameText : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size),
                        {"groups.tmc", "tmcD01p1.tth", "tmcD01p2.ttr", "tmcD01m1.tth", "tmcD01m2.ttr"});
  fuzzfiles::expectCleanRead([] {
    filedriver::FileDriver file;
    file.open(fuzzfiles::pathOf("groups.tmc"), filedriver::kModeRead);
    gpstmc::TmcGroupLogReader log(file);
    SameText translator;
    rdstmc::TmcProcessor processor(std::make_unique<rdstmc::TmcLocationDb>(fuzzfiles::pathOf("atlas.xml")), nullptr,
                                   nullptr, translator);
    rdstmc::TmcParser parser;
    RdsGroup group;
    while (log.next(group)) {
      parser.onGroup(group);
      if (parser.hasMessage()) processor.process(parser.takeMessage());
    }
  });
  return 0;
}
