// "tmc": the traffic-message tables from the command line.
#include <cstdio>
#include <string>

#include "command.h"
#include "gps/TmcEventTable.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// tmc events: one line per event of the event table,
// "code;class;quantifier;nature;duration type;directionality;urgency;text".
int runTmc(const Arguments& args) {
  if (args.size() != 1 || args[0] != "events") {
    std::fprintf(stderr, "usage: tmc events\n");
    return 2;
  }
  for (const rdstmc::TmcEventRow& row : rdstmc::tmcEventTable()) {
    std::printf("%u;%u;%d;%d;%d;%d;%d;%s\n", row.code, row.updateClass, row.quantifierType, row.nature,
                row.durationType, row.directionality, row.urgency, platform::utf16ToUtf8(row.text).c_str());
  }
  return 0;
}

const Registration kTmc("tmc", "tmc events         print the ALERT-C event table", runTmc);

}  // namespace
}  // namespace ambrel_dev
