// Files a fixture generator writes into a folder, made once per test
// process for each distinct run and copied into every folder that asks for
// them. Meant for generators whose files depend only on their inputs (never
// on the folder they are written to) and for tests that only read them.
#ifndef AMBREL_TESTS_SUPPORT_GENERATED_FOLDER_H_
#define AMBREL_TESTS_SUPPORT_GENERATED_FOLDER_H_

#include <functional>
#include <string>

namespace testsupport {

// Makes `destination` (created when missing) hold the files `generate`
// writes into the empty folder it is given; files already in `destination`
// stay unless a generated one of the same name replaces them. `key` must
// name everything the files depend on: the generator, its arguments and
// its input. The first call with a key runs `generate`; later calls copy
// what it wrote. False, with nothing remembered, when `generate` fails.
bool copyGeneratedFolder(const std::string& key, const std::string& destination,
                         const std::function<bool(const std::string& folder)>& generate);

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_GENERATED_FOLDER_H_
