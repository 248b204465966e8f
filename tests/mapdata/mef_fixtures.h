// The sheet block files of tools/fixtures/make_mef.py, written once per test
// program into a temporary folder.
#ifndef AMBREL_TESTS_MAPDATA_MEF_FIXTURES_H_
#define AMBREL_TESTS_MAPDATA_MEF_FIXTURES_H_

#include <string>

namespace mef_fixtures {

// The folder holding <name>.mef, <name>.json and <name>.dump.txt for the
// names "lines", "icons", "areas" and the malformed "bad_truncated",
// "bad_offset", "bad_groups", "bad_coding", "bad_noplot".
const std::string& folder();

inline std::string path(const std::string& name) { return folder() + "/" + name + ".mef"; }

}  // namespace mef_fixtures

#endif  // AMBREL_TESTS_MAPDATA_MEF_FIXTURES_H_
