// Runs the codebook fixture writers of tools/fixtures from the tests.
#ifndef AMBREL_TESTS_STORAGE_FIXTURES_H_
#define AMBREL_TESTS_STORAGE_FIXTURES_H_

#include <sstream>
#include <string>
#include <vector>

#include "query_core/tie_error.h"
#include "support/error_text.h"
#include "support/test_support.h"

namespace storagetest {

// Runs tools/fixtures/<script> with the arguments (each shell-quoted) and
// `input` on standard input; answers standard output. Fails the test when the
// script fails.
std::string runFixture(const std::string& script, const std::vector<std::string>& args,
                       const std::string& input = "");

// Writes a codebook from a JSON description for "mktcb.py explicit".
void writeCodebook(const std::string& path, const std::string& json);

using testsupport::wide;

// The lines of `text`, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Expects `action` to throw the tieError whose text is `text`.
template <class Action>
void expectTieError(Action action, const std::string& text) {
  testsupport::expectErrorText<tie::tieError>(action, text);
}

}  // namespace storagetest

#endif  // AMBREL_TESTS_STORAGE_FIXTURES_H_
