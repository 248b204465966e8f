// Runs the codebook fixture writers of tools/fixtures from the tests.
#ifndef AMBREL_TESTS_STORAGE_FIXTURES_H_
#define AMBREL_TESTS_STORAGE_FIXTURES_H_

#include <string>
#include <vector>

namespace storagetest {

// Runs tools/fixtures/<script> with the arguments (each shell-quoted) and
// `input` on standard input; answers standard output. Fails the test when the
// script fails.
std::string runFixture(const std::string& script, const std::vector<std::string>& args,
                       const std::string& input = "");

// Writes a codebook from a JSON description for "mktcb.py explicit".
void writeCodebook(const std::string& path, const std::string& json);

std::u16string wide(const std::string& utf8);

}  // namespace storagetest

#endif  // AMBREL_TESTS_STORAGE_FIXTURES_H_
