// "tmc": the traffic-message tables and texts from the command line.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "command.h"
#include "gps/TmcEventTable.h"
#include "numbers.h"
#include "plain_tmc_board.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

constexpr char kTmcUsage[] =
    "usage: tmc events\n"
    "       tmc text    (lines \"EVENT[ LABEL:VALUE...]\" on standard input)\n";

// tmc events: one line per event of the event table, "code;class;
// quantifier;nature;duration type;directionality;urgency;text;text without
// quantifier".
int printEvents() {
  for (const rdstmc::TmcEventRow& row : rdstmc::tmcEventTable()) {
    std::printf("%u;%u;%d;%d;%d;%d;%d;%s;%s\n", row.code, row.updateClass, row.quantifierType, row.nature,
                row.durationType, row.directionality, row.urgency, platform::utf16ToUtf8(row.text).c_str(),
                platform::utf16ToUtf8(row.textWithoutQuantifier).c_str());
  }
  return 0;
}

// "EVENT[ LABEL:VALUE...]" as a multi-group message; false for another line.
bool parseMessage(const std::string& line, TmcDecodedMessage& message) {
  std::istringstream words(line);
  std::string word;
  int64_t event = 0;
  if (!(words >> word) || !parseNumber(word, 0, 2047, event)) return false;
  message = TmcDecodedMessage();
  message.complete = 1;
  message.event = static_cast<uint16_t>(event);
  message.duration = kTmcMultiGroupDuration;
  message.diversion = kTmcMultiGroupDiversion;
  while (words >> word) {
    size_t colon = word.find(':');
    int64_t label = 0;
    int64_t value = 0;
    if (colon == std::string::npos || !parseNumber(word.substr(0, colon), 0, 15, label) ||
        !parseNumber(word.substr(colon + 1), 0, 0xFFFF, value)) {
      return false;
    }
    message.optionalFields.emplace_back(static_cast<int>(label), static_cast<int>(value));
  }
  return true;
}

// tmc text: per input line the text of that message's record, translated
// by the identity, without location tables.
int printTexts() {
  IdentityTranslator translator;
  std::unique_ptr<rdstmc::TmcProcessor> processor = plainTmcProcessor(translator);
  std::string line;
  while (std::getline(std::cin, line)) {
    TmcDecodedMessage message;
    if (!parseMessage(line, message)) {
      std::fprintf(stderr, "tmc text: not EVENT[ LABEL:VALUE...]: '%s'\n", line.c_str());
      return 2;
    }
    std::printf("%s\n", platform::utf16ToUtf8(processor->process(message).text).c_str());
  }
  return 0;
}

int runTmc(const Arguments& args) {
  if (args.size() == 1 && args[0] == "events") return printEvents();
  if (args.size() == 1 && args[0] == "text") return printTexts();
  std::fputs(kTmcUsage, stderr);
  return 2;
}

const Registration kTmc("tmc", "tmc events | text   print the ALERT-C event table, or message texts", runTmc);

}  // namespace
}  // namespace ambrel_dev
