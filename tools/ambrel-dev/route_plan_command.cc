// "route plan": a route between places as the program plans it: routing
// points snapped to the nearest road by the routing-point profile, the
// routing core's route, and the manoeuvres the analysis gives its items.
// Each point line ends with the metres between the place given and the
// point it snapped to.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "foundation/sphere_distance.h"
#include "mapdata/DbsIds.h"
#include "platform/text_codec.h"
#include "query_core/collate.h"
#include "route_session.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "search/Revolver.h"
#include "search/SearchRow.h"
#include "userobjects/attribute.h"
#include "userobjects/rtg_point_profile.h"

namespace ambrel_dev {

// Turns each list of places into snapped routing points, has the session's core compute one route
// through them, and prints the points, the totals and the manoeuvre lines. A pairs file is read
// and checked whole first, so a malformed pair ends the run before the session is built. One
// session serves all the routes, and a route that fails sets the status to 1 without stopping the
// rest. Reasons for such a failure go to standard output, which keeps them in that route's block
// ahead of its "end".
int runRoutePlan(const Arguments& args);

namespace {

constexpr char kPlanUsage[] =
    "usage: route plan --atlas FILE --style FILE [--type T] [--items] (PLACE PLACE... | --pairs FILE)\n"
    "  PLACE: LAT,LON in degrees or a place of the atlas's city list (letter case aside); --pairs: a \"FROM TO\" line per route, each route followed by \"end\"\n";

// 3600 seconds of 1000 milliseconds each. Points hold longitude in x and latitude in y in this
// unit.
constexpr double kArcMsPerDegree = 3600000.0;
// The lowest manoeuvre weight worth a line: detailed guidance's.
constexpr uint32_t kListedWeight = 85;

// After a successful parseOptions either pairs or places is filled, not both, and type lies in
// 0..5.
struct PlanOptions {
  std::string atlas;
  std::string style;
  long type = 0;
  bool items = false;
  std::string pairs;
  std::vector<std::string> places;
};

bool parseOptions(const Arguments& args, PlanOptions& o) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A value flag standing last fails this test, falls through to the "--" branch and is refused.
    const bool hasValue = i + 1 < args.size();
    if (a == "--atlas" && hasValue) {
      o.atlas = args[++i];
    } else if (a == "--style" && hasValue) {
      o.style = args[++i];
    } else if (a == "--type" && hasValue) {
      char* end = nullptr;
      o.type = std::strtol(args[++i].c_str(), &end, 10);
      // The index has already moved to the value here. Empty text needs its own test because
      // strtol stops at once on the terminator, which looks like a full read.
      if (*end != '\0' || args[i].empty() || o.type < 0 || o.type > 5) return false;
    } else if (a == "--pairs" && hasValue) {
      o.pairs = args[++i];
    } else if (a == "--items") {
      // A place may start with a single dash, so "-33.9,151.2" passes the branches below as a
      // southern latitude.
      o.items = true;
    } else if (a.starts_with("--")) {
      return false;
    } else {
      o.places.push_back(a);
    }
  }
  // With a pairs file no place may be named on the command line; without one a route needs at
  // least two.
  const bool placesGiven = o.pairs.empty() ? o.places.size() >= 2 : o.places.empty();
  return !o.atlas.empty() && !o.style.empty() && placesGiven;
}

// The caller treats the two failures differently: kNone makes it look the text up as a city name,
// kOutOfRange ends the route with a message.
enum class Coordinates { kNone, kOutOfRange, kRead };

// "LAT,LON" in degrees as a point in milliseconds of arc; kNone when the
// text is not two numbers, kOutOfRange when they lie outside -90..90 and
// -180..180.
Coordinates parseCoordinates(const std::string& text, TmPoint<int>& at) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return Coordinates::kNone;
  char* end = nullptr;
  // Each half is copied out so that the end of the parsed number can be compared with the end of
  // that half alone.
  const std::string latText = text.substr(0, comma);
  const std::string lonText = text.substr(comma + 1);
  const double lat = std::strtod(latText.c_str(), &end);
  if (latText.empty() || *end != '\0') return Coordinates::kNone;
  const double lon = std::strtod(lonText.c_str(), &end);
  if (lonText.empty() || *end != '\0') return Coordinates::kNone;
  // Written as a negated <= so that a NaN, for which every comparison is false, is refused as
  // well.
  if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) return Coordinates::kOutOfRange;
  // The text gives latitude first but the point takes longitude first: "52.5,13.4" becomes x
  // 48240000 and y 189000000. The largest value, 180 degrees, is 648000000 and fits an int.
  at = {static_cast<int>(std::lround(lon * kArcMsPerDegree)), static_cast<int>(std::lround(lat * kArcMsPerDegree))};
  return Coordinates::kRead;
}

// Whether a place's text is the name asked for, letter case aside (and,
// as the search folds them, accents).
bool sameName(const tie::Collate& collate, const std::u16string& text, const std::u16string& name) {
  return text == name || collate.wideToKey(text) == collate.wideToKey(name);
}

// The place of the city list whose text is `name` (sameName), on the first
// country sheet that has one (its first record); missing when none has.
TmPoint<int> placeOfCityList(RouteSession& session, const std::string& name) {
  SearchResources& db = session.database;
  std::map<std::string, tie_deps::DbsSearchTable> tables;
  db.config.tablesForPurpose(tables, u"city");
  auto city = tables.find("city");
  // Without a city table no name can be resolved, so the place counts as missing.
  if (city == tables.end()) return kMissingPoint;
  const std::u16string text = platform::utf8ToUtf16(name);
  SearchWizard::Revolver list(db.base, db.config, db.atlas, u"city", false);
  // The page is as large as the list's row limit, which is why reading page 0 alone is enough
  // below.
  list.setPageSize(static_cast<int32_t>(SearchWizard::Revolver::kRowLimit));
  const tie::Collate collate;
  for (const AtlasSheet& country : db.atlas.sheetsOfLevel(AtlasSheet::kCountry)) {
    list.init(text, platform::utf16ToUtf8(country.id), "", false);
    for (const SearchRow& row : list.pageRows(0)) {
      // A row from the list is not yet a match: its whole text must equal the name under sameName.
      if (!sameName(collate, row.text, text)) continue;
      const std::vector<std::string> parts = search::splitUnmarkedKey(row.key);
      // A key that splits into nothing names no record, so the next row gets its chance.
      if (parts.empty()) continue;
      const magma::DbsIds record = search::databaseIdsOfPart(parts.front(), static_cast<uint16_t>(city->second.id));
      // The core hands out its profile under a more general type, and positionOfDatabaseIds needs
      // the concrete one.
      auto* points = dynamic_cast<profileRtgPoint*>(session.core->pointProfile());
      if (points == nullptr) return kMissingPoint;
      // The first fitting record decides. Its position is returned even if that is missing, and no
      // later sheet is tried.
      return points->positionOfDatabaseIds(record);
    }
  }
  return kMissingPoint;
}

std::string degreesText(TmPoint<int> at) {
  char text[64];
  // Latitude leads, in the form parseCoordinates reads. One millisecond is about 0.00000028
  // degrees, so seven decimals keep neighbouring points apart.
  std::snprintf(text, sizeof text, "%.7f,%.7f", at.y / kArcMsPerDegree, at.x / kArcMsPerDegree);
  return text;
}

// The words of a manoeuvre; empty for one that says nothing.
std::string manoeuvreText(const ManoeuvreRecord& m) {
  // Indexed by the record's a less one: 1 is sharp right, 4 straight on and 8 back.
  static const char* const kTurns[] = {"sharp right", "right",      "slight right", "straight on",
                                       "slight left", "left",       "sharp left",   "back"};
  switch (m.kind) {
    case 2:
      // The range check guards the table; any other value yields no words, and the manoeuvre is
      // then left out of the list.
      return m.a >= 1 && m.a <= 8 ? std::string("turn ") + kTurns[m.a - 1] : "";
    case 3:
      return m.a == 0 ? "keep left" : "keep right";
    case 4:
      return m.a == 0 ? "ramp left" : "ramp right";
    case 5:
      // Only the low byte is the exit number, so 0x0203 reads as exit 3.
      return "roundabout exit " + std::to_string(m.a & 0xFF);
    default:
      return "";
  }
}

std::string attributeText(const kanagom::usrObject& point, const char* name) {
  // An absent attribute prints as "0", which keeps the fields of the point line in place.
  return point.hasAttribute(name) ? std::to_string(point.attributeByName(name).valueUint(0)) : "0";
}

// Plans one route through `places`; prints it and answers 0, or prints why
// there is none and answers 1.
int planRoute(RouteSession& session, const PlanOptions& o, const std::vector<std::string>& places) {
  std::vector<kanagom::usrObject> points;
  // Runs parallel to points, index for index, so that the distance from the place given to its
  // snapped position can be printed later.
  std::vector<TmPoint<int>> given;
  for (size_t i = 0; i < places.size(); ++i) {
    TmPoint<int> at = kMissingPoint;
    const Coordinates read = parseCoordinates(places[i], at);
    if (read == Coordinates::kOutOfRange) {
      std::printf("route: %s lies outside latitudes -90..90 and longitudes -180..180\n", places[i].c_str());
      return 1;
    }
    // A name is looked up only when the text is not a coordinate pair. Either way a missing point
    // means there is nothing to route to.
    if (read == Coordinates::kNone) at = placeOfCityList(session, places[i]);
    if (at == kMissingPoint) {
      std::printf("route: no place '%s'\n", places[i].c_str());
      return 1;
    }
    // The position in the list sets the role: of three places the first is the departure, the
    // second a waypoint and the third the destination.
    const char* type = i == 0 ? "departure" : i + 1 == places.size() ? "destination" : "waypoint";
    points.push_back(session.routingPoint(type, at));
    given.push_back(at);
    const TmPoint<int> snapped = points.back().attributeByName("position").valueCoord(kMissingPoint);
    if (snapped == kMissingPoint) {
      std::printf("route: %s is not near a road\n", places[i].c_str());
      return 1;
    }
  }
  // A second pass, so that point lines appear only once every place has snapped; a failure at the
  // last place prints its reason alone.
  for (size_t i = 0; i < points.size(); ++i) {
    const kanagom::usrObject& p = points[i];
    const TmPoint<int> snapped = p.attributeByName("position").valueCoord(kMissingPoint);
    std::printf("point %zu %s %s:%s:%s@%.4f %.0f m\n", i, degreesText(snapped).c_str(),
                attributeText(p, "nearest_edge_map_id").c_str(), attributeText(p, "nearest_edge_parcell_id").c_str(),
                attributeText(p, "nearest_edge_edge_id").c_str(),
                p.attributeByName("ratio_part1_to_whole").valueDouble(0), nolt::distanceMas(given[i], snapped));
  }
  const uint32_t id = session.core->computeRoute(points, static_cast<int32_t>(o.type), 0, rtg::RtgCore::kNoHeading);
  // An id of 0 stands for no route and is not looked up.
  rtg::Route* route = id == 0 ? nullptr : session.core->routeById(id);
  if (route == nullptr) {
    std::printf("route: no route\n");
    return 1;
  }
  uint64_t metres = 0;
  uint64_t ms = 0;
  for (uint32_t leg = 0; leg < route->legCount(); ++leg) {
    for (uint32_t i = 0; i < route->leg(leg).itemCount(); ++i) {
      metres += route->item(leg, i).length;
      ms += route->item(leg, i).time;
    }
  }
  // Adding 500 before the division rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives
  // 2.
  std::printf("route %llu m %llu s\n", static_cast<unsigned long long>(metres),
              static_cast<unsigned long long>((ms + 500) / 1000));
  // Held back until the loops are done, so that the item lines come out together ahead of the
  // manoeuvres.
  std::vector<std::string> lines;
  uint64_t at = 0;
  for (uint32_t leg = 0; leg < route->legCount(); ++leg) {
    const uint32_t count = route->leg(leg).itemCount();
    for (uint32_t i = 0; i < count; ++i) {
      const RouteItem& item = route->item(leg, i);
      // The length is added before the manoeuvre is noted, which places a manoeuvre at the end of
      // its item: with items of 120 m and 80 m they stand at 120 and 200.
      at += item.length;
      RoutePointInfo* record = route->pointInfo(leg, i);
      ManoeuvreRecord m;
      // The record's manoeuvre is read only once ensureManeuver has succeeded for this item;
      // otherwise m keeps its initial values.
      if (record != nullptr && record->ensureManeuver(*route, leg, i)) m = record->maneuver;
      if (o.items) {
        std::printf("item %u %u %u:%u:%u:%u %u %u %u %u %u %u\n", leg, i, item.mapId, item.parcel, item.edge,
                    item.direction, item.length, item.time, m.kind, m.a, m.b, m.weight);
      }
      const std::string text = manoeuvreText(m);
      // Lighter manoeuvres are dropped from this list but still show in the item lines.
      if (!text.empty() && m.weight >= kListedWeight) lines.push_back("at " + std::to_string(at) + " m: " + text);
    }
    // A leg other than the last ends at a waypoint, numbered from 1. The last leg's end gets the
    // destination line instead.
    if (leg + 1 < route->legCount()) lines.push_back("at " + std::to_string(at) + " m: waypoint " + std::to_string(leg + 1));
  }
  lines.push_back("at " + std::to_string(at) + " m: destination");
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // This comes last because route belongs to the core and must not be used once its id is removed.
  session.core->removeRoute(id);
  return 0;
}

}  // namespace

int runRoutePlan(const Arguments& args) {
  PlanOptions o;
  if (!parseOptions(args, o)) {
    std::fputs(kPlanUsage, stderr);
    return 2;
  }
  std::vector<std::vector<std::string>> routes;
  // The places of the command line become a list of one route, so both forms share the loop below.
  if (o.pairs.empty()) {
    routes.push_back(o.places);
  } else {
    std::ifstream in(o.pairs);
    if (!in) {
      std::fprintf(stderr, "route: cannot read %s\n", o.pairs.c_str());
      return 2;
    }
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> pair;
      for (std::string word; words >> word;) pair.push_back(word);
      if (pair.empty()) continue;
      // Words split at white space, so a city name of two words makes three with its partner and
      // is refused. Such names work only as quoted places on the command line.
      if (pair.size() != 2) {
        std::fprintf(stderr, "route: bad pair: %s\n", line.c_str());
        return 2;
      }
      routes.push_back(pair);
    }
  }
  try {
    RouteSession session(o.atlas, o.style);
    int result = 0;
    for (const std::vector<std::string>& places : routes) {
      // A failure is remembered but never cleared by a later success.
      if (planRoute(session, o, places) != 0) result = 1;
      if (!o.pairs.empty()) std::printf("end\n");
    }
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace ambrel_dev
