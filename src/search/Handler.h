// The handler of one state of the search wizard: fills the page of its
// steps and decides which target an event takes. The defaults here serve a
// state whose page shows nothing of its own. Handlers keep no state: what
// they choose lives in the wizard.
#ifndef AMBREL_SEARCH_HANDLER_H_
#define AMBREL_SEARCH_HANDLER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "search/SearchWizard.h"

class SearchWizard::Handler {
 public:
  Handler() = default;
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  virtual ~Handler() = default;

  // The index into the (state, event) target list; 0.
  virtual int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                               SearchWizard& wizard);
  // Called on the handler of the step current after an event; `moved` when
  // the wizard went back or forward to it. Nothing.
  virtual void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
                       bool moved);
  // The number of targets chooseTarget picks from; 1.
  virtual int32_t targetCount() const;
  // Empty.
  virtual std::u16string title(SearchWizard& wizard);
  // 0.
  virtual int32_t statusCode(SearchWizard& wizard);
  // 0 (the menu).
  virtual int32_t pageKind() const;
  // Empty.
  virtual std::vector<SearchRow> pageRows(SearchWizard& wizard);
  virtual std::u16string resultText(SearchWizard& wizard);
  // The empty result.
  virtual SearchResult resultRecord(SearchWizard& wizard);
  // False.
  virtual bool hasSelection(SearchWizard& wizard);
  // Empty.
  virtual std::string currentKey(SearchWizard& wizard);
  // True.
  virtual bool canDo(SearchWizard& wizard, int32_t event);
  // True for a key that is not empty.
  virtual bool canProceed(SearchWizard& wizard, const std::string& key);
  // False.
  virtual bool featureFlag() const;
  virtual bool groupFlag() const;
  virtual bool isUkPostcodeDb(SearchWizard& wizard);
  // The empty result.
  virtual SearchResult buildResult(SearchWizard& wizard);
};

#endif  // AMBREL_SEARCH_HANDLER_H_
