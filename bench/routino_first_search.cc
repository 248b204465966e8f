/*
 * Turns a search into a command line, has a child process run it and reads the seconds back as
 * text. ours and routino build the argument list behind a flag, and secondsOfChild starts the
 * child and parses its output. In the child, runChild picks oursChild or routinoChild by that
 * flag; each rebuilds its input by position, times the search alone and reports. The two sides
 * share only the order of the arguments, so a change in a builder needs the same change in its
 * child.
 */
#include "routino_first_search.h"

#include <routino.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "mapdata/AtlasTree.h"
#include "pass_times.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"

namespace first_search {
namespace {

constexpr char kOursFlag[] = "--first-search-ours";
constexpr char kRoutinoFlag[] = "--first-search-routino";
const std::string kRoutinoData = "/usr/share/routino/";

// Nine significant digits keep a coordinate such as 51.123456789 as 51.1234568, and the longest
// result fits well within the 32 characters.
std::string text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

// Runs this program with the arguments and reads the seconds it writes; 0
// when it fails.
double secondsOfChild(const std::vector<std::string>& arguments) {
  // atof gives 0 for text that does not start with a number, so a child that exits without
  // reporting yields 0 seconds.
  return std::atof(fresh_process::outputOfChild(arguments).c_str());
}

// Five fields for each end: keyOf reads the first four in this order, and oursChild reads the
// fraction after them.
std::vector<std::string> keyText(const MapEdgeKey& key, double fraction) {
  return {std::to_string(key.mapId), std::to_string(key.parcel), std::to_string(key.edge),
          std::to_string(key.direction), text(fraction)};
}

// The child's exit status after writing its seconds for the parent.
int report(double seconds) { return fresh_process::report(text(seconds)); }

MapEdgeKey keyOf(char** fields) {
  return MapEdgeKey{uint16_t(std::atoi(fields[0])), uint16_t(std::atoi(fields[1])), uint16_t(std::atoi(fields[2])),
                    uint8_t(std::atoi(fields[3]))};
}

// argv: atlas, route type, then each end's map id, parcel, edge, direction
// and fraction.
int oursChild(int argc, char** argv) {
  // Atlas and route type plus two ends of five fields make 12; argv[2] to argv[6] are the start,
  // argv[7] to argv[11] the destination. Status 2 marks a wrong count, 1 a failed search.
  if (argc != 12) return 2;
  AtlasTree atlas(platform::utf8ToUtf16(argv[0]));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  routing::RoutingProvider provider;
  if (!provider.open(atlas)) return 1;
  provider.setRouteType(std::atoi(argv[1]), 0);
  const MapEdgeKey from = keyOf(argv + 2), to = keyOf(argv + 7);
  bool found = false;
  const double seconds = pass_times::secondsOf([&] {
    auto items = provider.computeRoute(from, std::atof(argv[6]), true, to, std::atof(argv[11]));
    found = items && !items->empty();
  });
  if (!found) return 1;
  return report(seconds);
}

// argv: folder, prefix, profiles, profile, option, lat1, lon1, lat2, lon2.
int routinoChild(int argc, char** argv) {
  if (argc != 9) return 2;
  if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE || Routino_ParseXMLProfiles(argv[2]) != 0 ||
      Routino_ParseXMLTranslations((kRoutinoData + "translations.xml").c_str()) != 0) {
    return 1;
  }
  Routino_Database* database = Routino_LoadDatabase(argv[0], argv[1]);
  Routino_Profile* profile = Routino_GetProfile(argv[3]);
  Routino_Translation* translation = Routino_GetTranslation("en");
  // The null checks come first, so the profile is validated only once the database and profile are
  // loaded.
  if (!database || !profile || !translation || Routino_ValidateProfile(database, profile) != ROUTINO_ERROR_NONE) {
    return 1;
  }
  Routino_Waypoint* waypoints[2] = {
      Routino_FindWaypoint(database, profile, std::atof(argv[5]), std::atof(argv[6])),
      Routino_FindWaypoint(database, profile, std::atof(argv[7]), std::atof(argv[8]))};
  if (!waypoints[0] || !waypoints[1]) return 1;
  Routino_Output* route = nullptr;
  const double seconds = pass_times::secondsOf([&] {
    // A list option keeps the route files out of the working folder.
    route = Routino_CalculateRoute(database, profile, translation, waypoints, 2,
                                   std::atoi(argv[4]) | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
  });
  if (!route) return 1;
  return report(seconds);
}

}  // namespace

double ours(const OurSearch& search) {
  std::vector<std::string> arguments{kOursFlag, search.atlas, std::to_string(search.routeType)};
  for (const auto& end : {keyText(search.from, search.fromFraction), keyText(search.to, search.toFraction)}) {
    arguments.insert(arguments.end(), end.begin(), end.end());
  }
  return secondsOfChild(arguments);
}

double routino(const RoutinoSearch& search) {
  return secondsOfChild({kRoutinoFlag, search.folder, search.prefix, search.profiles, search.profile,
                         std::to_string(search.option), text(search.lat1), text(search.lon1), text(search.lat2),
                         text(search.lon2)});
}

// Both flags sit in argv[1]; dropping the program name and the flag lets each child count its own
// values from 0.
int runChild(int argc, char** argv) {
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], kOursFlag) == 0) return oursChild(argc - 2, argv + 2);
  if (std::strcmp(argv[1], kRoutinoFlag) == 0) return routinoChild(argc - 2, argv + 2);
  return -1;
}

}  // namespace first_search
