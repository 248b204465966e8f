// What only the map-data suite uses beside the shared map-data fixtures: the
// `ambrel-dev atlas` runner and the configuration document of this folder.
#ifndef AMBREL_TESTS_MAPDATA_MAPDATA_TOOLS_H_
#define AMBREL_TESTS_MAPDATA_MAPDATA_TOOLS_H_

#include <string>

namespace atlas_fixture {

// Standard output of `ambrel-dev atlas <words>`.
std::string atlasTool(const std::string& words);

}  // namespace atlas_fixture

namespace dbs_fixture {

// The configuration fixture "dbs_config.xml" of this folder.
std::string fixturePath();

}  // namespace dbs_fixture

#endif  // AMBREL_TESTS_MAPDATA_MAPDATA_TOOLS_H_
