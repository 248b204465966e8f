// The guidance core on a real routing core: a gridgen.py grid of two-way
// roads 100 m apart (map "germany_ta", one parcel), an "EffectorFind" that
// knows the grid's edges (their polylines, and the nearest ones to a point
// by brute force) so that the routing-point profile snaps as on a map, a
// highlights layer, a recording sound service, a voice of version 2 whose
// message templates spell each message and its parameters into the file
// name, a fake clock, and fixes driven along the grid by a Python script
// that places them with gridgen.py's own layout.
#ifndef AMBREL_TESTS_ROUTING_GUIDANCE_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_GUIDANCE_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tm_point.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "routing/NavigationCore.h"
#include "routing/voice_fixture.h"
#include "support/test_support.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_effectors.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"
#include "userobjects/model_meat.h"

class AtlasTree;

namespace beacon {
class Doc;
}

namespace rtg {
class RtgCore;
class Route;
}  // namespace rtg

namespace guidance_fixture {

constexpr uint16_t kMap = 20;  // "germany_ta"

// A point of the grid by fractional row and column (north and east of
// junction (0, 0), 100 m a step), placed as gridgen.py places junctions.
TmPoint<int> gridPoint(double row, double column);

// The line-model meat that also tells which colours the highlights were
// drawn in.
class LineModelMeat : public uotest::lineModelMeat {
 public:
  // The "fill_color" texts the highlights gave their categories, in order.
  std::vector<std::u16string> fillColours() const;
};

// The grid's edges as the map would answer them: horizontal edges first,
// row by row, then the vertical ones; edge e runs from its lower-numbered
// junction. "find_nearest" measures every edge in a local plane.
class GridFinder : public effectors::EffectorFind {
 public:
  GridFinder(int rows, int columns, const uotest::modelMeat& meat);
  bool dataMeaning(std::uint32_t category, std::uint32_t& meaning) override;
  bool entityExtend(const magma::MpvIds& ids, magma::MpvIdsEx& extended) override;
  bool entityPoints(const magma::MpvIds& ids, std::vector<TmPoint<int>>& points) override;
  bool findNearest(std::uint32_t category, std::uint32_t sheet, TmPoint<int> point, std::uint32_t count,
                   std::uint32_t distance, std::vector<std::uint32_t>& found) override;

  uint32_t edgeCount() const { return horizontal() + static_cast<uint32_t>((rows_ - 1) * columns_); }
  // The edge from junction (row, column) east, or north.
  uint32_t eastEdge(int row, int column) const { return static_cast<uint32_t>(row * (columns_ - 1) + column); }
  uint32_t northEdge(int row, int column) const { return horizontal() + static_cast<uint32_t>(row * columns_ + column); }
  std::vector<TmPoint<int>> polyline(uint32_t edge) const;
  // The junction (row, column) at which an item on `edge` ends.
  std::pair<double, double> itemEnd(uint32_t edge, uint8_t direction) const;

  int nearestCalls = 0;

 private:
  uint32_t horizontal() const { return static_cast<uint32_t>(rows_ * (columns_ - 1)); }

  int rows_;
  int columns_;
  const uotest::modelMeat& meat_;
};

// One GPS fix of a drive: where, and the course there.
struct DriveFix {
  TmPoint<int> position;
  int16_t course;
};

class GuidanceRig {
 public:
  // Writes and opens the grid, makes the routing core and the guidance core
  // (metric, not loaded), writes the voice "en" of version 2 and the
  // messages document.
  GuidanceRig(int rows, int columns);
  ~GuidanceRig();
  GuidanceRig(const GuidanceRig&) = delete;
  GuidanceRig& operator=(const GuidanceRig&) = delete;

  // The voice folder (ending with '/') and the messages document.
  std::u16string voiceFolder() const;
  std::u16string messagesPath() const;
  // Rewrites "sounds.tm6" of the voice folder; `body` goes inside its root.
  void writeVoiceDocument(const std::string& body);
  void loadVoice();

  // A routing point of the set "guidance" at `at`, snapped by the routing
  // core's routing-point profile.
  kanagom::usrObject routingPoint(const std::string& type, TmPoint<int> at);
  // A route through departure, waypoints and destination at `stops`;
  // 0 when none is found.
  uint32_t computeRoute(const std::vector<TmPoint<int>>& stops);
  rtg::Route* routeById(uint32_t id) const;

  // Sets the clock's local and UTC time to `second` seconds after 10:00.
  void setClock(int second);
  // A valid fix at `at` with `course` and `speed` (km/h) at `second`
  // seconds after 10:00, whose time the clock is set to.
  GpsFixRecord fixAt(TmPoint<int> at, int second, int16_t course = GpsFixRecord::kNoCourse, int16_t speed = 36);
  // Fixes every `step` metres along the grid path through `waypoints`
  // (fractional row, column), placed and headed by the script.
  std::vector<DriveFix> drive(const std::vector<std::pair<double, double>>& waypoints, double step);
  // The grid path a route drives: `start`, then per leg the junctions at
  // which its items end (all but the last item) and the leg's end from
  // `legEnds`.
  std::vector<std::pair<double, double>> routePath(const rtg::Route& route, std::pair<double, double> start,
                                                   const std::vector<std::pair<double, double>>& legEnds) const;

  // The sound jobs recorded so far, each as its file names without folder
  // and ".wav", joined by "+" (empty for an empty job), and its mode.
  std::vector<std::pair<std::string, int>> spoken() const;
  // The texts of spoken() without the modes.
  std::vector<std::string> spokenTexts() const;

  testsupport::TempDir dir;
  testsupport::ScopedManualClock clock;
  kanagom::tube tube;
  kanagom::wholeSimple whole;
  LineModelMeat meat;
  GridFinder find;
  uotest::idleConversion conversion;
  std::unique_ptr<AtlasTree> atlas;
  std::unique_ptr<beacon::Doc> settings;
  std::unique_ptr<rtg::RtgCore> core;
  std::unique_ptr<kanagom::HighlightsProfile> layer;
  voice_fixture::RecordingSounds sounds;
  nolt::UnitConvertor units;
  std::unique_ptr<NavigationCore> nav;

 private:
  int rows_;
  int columns_;
};

// The message templates the rig's voice reads: each message spells its name
// and then "_" and each parameter.
std::vector<voice_fixture::Message> spellingMessages();

}  // namespace guidance_fixture

#endif  // AMBREL_TESTS_ROUTING_GUIDANCE_FIXTURE_H_
