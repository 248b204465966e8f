// A handler that records what the wizard asks of it and answers as told.
#ifndef AMBREL_TESTS_SEARCH_RECORDING_HANDLER_H_
#define AMBREL_TESTS_SEARCH_RECORDING_HANDLER_H_

#include <string>
#include <vector>

#include "search/Handler.h"

// Holds one onEnter call by value, so a test can compare the key and text after the wizard has
// moved on.
struct EnterCall {
  int32_t event;
  std::string key;
  std::u16string text;
  bool moved;
};

class RecordingHandler : public SearchWizard::Handler {
 public:
  // Answers the same index for whatever key and text come in, and keeps the event alone.
  int32_t chooseTarget(int32_t event, const std::string&, const std::u16string&, SearchWizard&) override {
    chosen.push_back(event);
    return index;
  }
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard&,
               bool moved) override {
    entered.push_back({event, key, text, moved});
  }
  std::string currentKey(SearchWizard&) override { return key; }
  bool canDo(SearchWizard&, int32_t event) override { return event == allowed; }

  int32_t index = 0;
  std::string key;
  // With -1 canDo refuses every other event; a test sets it to permit exactly one.
  int32_t allowed = -1;
  std::vector<int32_t> chosen;
  std::vector<EnterCall> entered;
};

#endif  // AMBREL_TESTS_SEARCH_RECORDING_HANDLER_H_
