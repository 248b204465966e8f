/*
 * Gives the answers of a state whose handler overrides nothing: a single target, an empty menu
 * page and leave for any event.
 */
#include "search/Handler.h"

// 0 is the only index within the default targetCount of 1, so a handler that picks higher ones
// overrides both, as HandlerMenu does with 2 and 3.
int32_t SearchWizard::Handler::chooseTarget(int32_t, const std::string&, const std::u16string&, SearchWizard&) {
  return 0;
}

void SearchWizard::Handler::onEnter(int32_t, const std::string&, const std::u16string&, SearchWizard&, bool) {}

int32_t SearchWizard::Handler::targetCount() const { return 1; }

std::u16string SearchWizard::Handler::title(SearchWizard&) { return {}; }

int32_t SearchWizard::Handler::statusCode(SearchWizard&) { return 0; }

int32_t SearchWizard::Handler::pageKind() const { return kPageMenu; }

std::vector<SearchRow> SearchWizard::Handler::pageRows(SearchWizard&) { return {}; }

std::u16string SearchWizard::Handler::resultText(SearchWizard&) { return {}; }

SearchResult SearchWizard::Handler::resultRecord(SearchWizard&) { return {}; }

bool SearchWizard::Handler::hasSelection(SearchWizard&) { return false; }

std::string SearchWizard::Handler::currentKey(SearchWizard&) { return {}; }

bool SearchWizard::Handler::canDo(SearchWizard&, int32_t) { return true; }

// Tests the key alone and not the rows; HandlerCountryPcd replaces it to refuse greyed rows.
bool SearchWizard::Handler::canProceed(SearchWizard&, const std::string& key) { return !key.empty(); }

bool SearchWizard::Handler::featureFlag() const { return false; }

bool SearchWizard::Handler::groupFlag() const { return false; }

bool SearchWizard::Handler::isUkPostcodeDb(SearchWizard&) { return false; }

SearchResult SearchWizard::Handler::buildResult(SearchWizard&) { return {}; }
