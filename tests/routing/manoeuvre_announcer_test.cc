// The manoeuvre announcer driven metre by metre along hand-made routes: the
// ladder of each manoeuvre (first step, speed gates, approach length, the
// metres driven on a roundabout, manoeuvres joined within 75 m, turn backs,
// imperial steps, queueing modes) and the approach, arrival and missed
// messages of waypoints and the destination. Every message template spells
// its name and parameters into one file name, so a job's files say what was
// said.
#include "routing/ManoeuvreAnnouncer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text_conversion.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/ManoeuvreRecord.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/Troubadour.h"
#include "routing/route_fixture.h"
#include "routing/voice_fixture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

using voice_fixture::RecordingSounds;

constexpr int16_t kNoSpeed = GpsFixRecord::kNoSpeed;

ManoeuvreRecord turn(uint32_t direction, uint32_t weight = 255) { return {2, direction, 0, weight}; }
ManoeuvreRecord keep(uint32_t side) { return {3, side, 0, 255}; }
ManoeuvreRecord ramp() { return {4, 1, 0, 255}; }
ManoeuvreRecord roundabout(uint32_t a, uint32_t metres) { return {5, a, metres, 255}; }

// A message spoken while the vehicle was `before` metres short of the
// test's mark (negative once past it): its files without the voice folder
// and ".wav", and its queueing mode.
struct Spoken {
  int32_t before;
  std::vector<std::string> files;
  int mode;
  bool operator==(const Spoken&) const = default;
};

void PrintTo(const Spoken& s, std::ostream* os) {
  *os << "{" << s.before << ", {";
  for (size_t i = 0; i < s.files.size(); ++i) *os << (i ? ", " : "") << s.files[i];
  *os << "}, " << s.mode << "}";
}

// "name,_,%P1,_,%P2": the file name says the message and its parameters;
// DISTANCE is spoken with its unit ("300m", "2km", "now", "500yd", "2ml").
std::pair<std::string, std::vector<std::string>> spelled(const std::string& name,
                                                         const std::vector<std::string>& parameters) {
  std::string pattern = name;
  for (const std::string& parameter : parameters) {
    pattern += ",_,%" + (parameter == "DISTANCE" ? std::string("DISTANCE_AND_UNIT") : parameter);
  }
  return {name, {pattern}};
}

std::string messages() {
  std::vector<voice_fixture::Message> list;
  for (const char* suffix : {"_later", "_now"}) {
    std::string s = suffix;
    list.push_back(spelled("standard" + s, {"DISTANCE", "MANOEUVRE_ID"}));
    list.push_back(spelled("keep_where" + s, {"DISTANCE", "ROAD_SIDE"}));
    list.push_back(spelled("sliproad" + s, {"DISTANCE"}));
    list.push_back(spelled("roundabout" + s, {"DISTANCE", "EXIT_NUMBER"}));
  }
  list.push_back(spelled("turn_back", {}));
  list.push_back(spelled("manoeuvres_conjuction", {}));
  list.push_back(spelled("waypoint", {"DISTANCE", "WAYPOINT_NUMBER"}));
  list.push_back(spelled("destination", {"DISTANCE", "WAYPOINT_NUMBER"}));
  for (const char* name : {"waypoint_reached", "destination_reached", "waypoint_missed"}) {
    list.push_back(spelled(name, {"WAYPOINT_NUMBER"}));
  }
  return voice_fixture::messagesDocument("en", {{"en", list}});
}

kanagom::usrObject routingPoint(const std::string& type, bool passed = false) {
  kanagom::usrObject point;
  point.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
  point.attrOrCreate("passed").setBool(passed);
  return point;
}

// A routing core over an atlas without sheets (routes are made by hand), a
// guidance core over it with the voice loaded and routing points set, and
// an announcer of its own speaking into `sounds`.
class AnnouncerTest : public ::testing::Test {
 protected:
  AnnouncerTest() {
    tube_.registerEffector(&whole_);
    testsupport::writeFile(dir_.file("atlas.xml"), "<atlas/>\n");
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(dir_.file("atlas.xml")));
    rtgCore_ = std::make_unique<rtg::RtgCore>(tube_, *atlas_);
    units_.selectSystem(nolt::UnitConvertor::kMetric);
    core_ = std::make_unique<NavigationCore>(*rtgCore_, coreSounds_, units_);

    folder_ = dir_.path() + "/voice/";
    std::filesystem::create_directory(folder_);
    testsupport::writeFile(folder_ + "sounds.tm6",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<voice><version>2</version><id>en</id></voice>\n");
    testsupport::writeFile(dir_.file("navigation.xml"), messages());
    core_->loadVoiceTemplate(platform::utf8ToUtf16(folder_), platform::utf8ToUtf16(dir_.file("navigation.xml")));
    EXPECT_TRUE(core_->voiceLoaded());
    troubadour_.setVoiceFolder(platform::utf8ToUtf16(folder_));
    EXPECT_TRUE(troubadour_.load(u"en", platform::utf8ToUtf16(dir_.file("navigation.xml"))));
    setPoints({routingPoint("destination")});

    announcer_ = std::make_unique<ManoeuvreAnnouncer>(*core_, troubadour_, units_);
    announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  }
  ~AnnouncerTest() override {
    announcer_.reset();
    route_.reset();
    core_.reset();
  }

  void setPoints(const std::vector<kanagom::usrObject>& points) {
    ASSERT_TRUE(core_->setRoutePoints(points, 0, 0, -1, false));
  }
  // The routing points' "passed" flags in order, "1" for passed.
  std::string passed() const {
    std::string out;
    for (const kanagom::usrObject& point : core_->routingPoints()) {
      out += point.hasAttribute("passed") && point.attpByName("passed").valueBool(false) ? "1" : "0";
    }
    return out;
  }
  void useSystem(int32_t system) {
    units_.selectSystem(system);
    troubadour_.setImperial(system == nolt::UnitConvertor::kImperial);
    announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  }

  // A route of legs of items of the given lengths; every item ends without
  // a manoeuvre but the route's last, the destination.
  void makeRoute(const std::vector<std::vector<uint32_t>>& legs) {
    route_ = std::make_unique<rtg::Route>(*rtgCore_, std::vector<kanagom::usrObject>{}, 0, 0, 0xFFFFFFFF);
    for (const std::vector<uint32_t>& lengths : legs) {
      route_->appendLeg(std::make_unique<rtg::Leg>(
          *route_, route_->legCount(), std::make_unique<std::vector<RouteItem>>(route_fixture::items(lengths))));
      for (uint32_t item = 0; item < lengths.size(); ++item) mark(route_->legCount() - 1, item, {1, 0, 0, 0});
    }
    mark(route_->legCount() - 1, static_cast<uint32_t>(legs.back().size() - 1), {6, 0, 0, 255});
  }
  void mark(uint32_t leg, uint32_t item, const ManoeuvreRecord& record) {
    route_->pointInfo(leg, item)->setManeuver(record);
  }
  rtg::RoutePosition at(uint32_t leg, uint32_t item, uint32_t offset = 0) {
    return rtg::RoutePosition(route_.get(), leg, item, offset);
  }
  rtg::RoutePosition endOf(uint32_t leg, uint32_t item) {
    return at(leg, item, route_->item(leg, item).length);
  }

  // One update with the vehicle at `position`; the jobs it queued, placed
  // relative to `mark`.
  std::vector<Spoken> update(const rtg::RoutePosition& position, const rtg::RoutePosition& mark,
                             int16_t speed = kNoSpeed) {
    GpsFixRecord fix = clearedGpsFix();
    fix.speed = speed;
    sounds_.jobs.clear();
    announcer_->update(
        navigation::SnappedRoutePosition(route_.get(), position.leg(), position.item(), position.offset()), fix);
    std::vector<Spoken> out;
    for (const voice_fixture::Job& job : sounds_.jobs) {
      EXPECT_EQ(job.name, "navigation");
      Spoken spoken{mark.distanceTo(position), {}, job.mode};
      for (const std::u16string& file : job.files) {
        std::string name = nolt::toNarrow(file);
        EXPECT_TRUE(name.starts_with(folder_) && name.ends_with(".wav")) << name;
        spoken.files.push_back(name.substr(folder_.size(), name.size() - folder_.size() - 4));
      }
      out.push_back(spoken);
    }
    return out;
  }
  // Updates at every metre from `from` on for `metres` metres (at most to
  // the route's end).
  std::vector<Spoken> drive(const rtg::RoutePosition& from, uint32_t metres, const rtg::RoutePosition& mark,
                            int16_t speed = kNoSpeed) {
    std::vector<Spoken> out;
    rtg::RoutePosition last;
    for (uint32_t k = 0; k <= metres; ++k) {
      rtg::RoutePosition position = from.advancedBy(k);
      if (last.isValid() && position == last) break;
      last = position;
      for (Spoken& spoken : update(position, mark, speed)) out.push_back(std::move(spoken));
    }
    return out;
  }

  testsupport::TempDir dir_;
  kanagom::tube tube_;
  kanagom::wholeSimple whole_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<rtg::RtgCore> rtgCore_;
  nolt::UnitConvertor units_;
  RecordingSounds coreSounds_;
  std::unique_ptr<NavigationCore> core_;
  std::string folder_;
  RecordingSounds sounds_;
  Troubadour troubadour_{sounds_};
  std::unique_ptr<ManoeuvreAnnouncer> announcer_;
  std::unique_ptr<rtg::Route> route_;
};

TEST_F(AnnouncerTest, StepTables) {
  struct Row {
    uint32_t trigger, spoken;
    bool forManoeuvres, forPoints;
  };
  auto rows = [&] {
    std::vector<Row> out;
    for (const AnnouncementStep& s : announcer_->steps()) {
      out.push_back({s.trigger, s.spoken, s.forManoeuvres, s.forPoints});
    }
    return out;
  };
  auto expect = [&](const std::vector<uint32_t>& triggers) {
    const uint32_t spoken[] = {2000, 1000, 500, 400, 300, 200, 100, 0};
    const bool forManoeuvres[] = {true, true, true, false, false, true, false, true};
    const bool forPoints[] = {true, true, true, false, false, false, true, true};
    std::vector<Row> got = rows();
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(got[i].trigger, triggers[i]) << i;
      EXPECT_EQ(got[i].spoken, spoken[i]) << i;
      EXPECT_EQ(got[i].forManoeuvres, forManoeuvres[i]) << i;
      EXPECT_EQ(got[i].forPoints, forPoints[i]) << i;
    }
    EXPECT_EQ(got[7].spoken, 0u);
    EXPECT_TRUE(got[7].forManoeuvres && got[7].forPoints);
  };
  expect({2000, 1000, 500, 400, 300, 200, 100});
  useSystem(nolt::UnitConvertor::kImperial);
  expect({3218, 1609, 457, 366, 274, 183, 91});

  // An unknown system has no table, and nothing is said.
  useSystem(0);
  EXPECT_TRUE(announcer_->steps().empty());
  makeRoute({{600, 5000}});
  mark(0, 0, turn(3));
  EXPECT_EQ(drive(at(0, 0), 700, endOf(0, 0)), std::vector<Spoken>{});
}

// One manoeuvre, or a few, on one leg whose last item (the destination) is
// mostly too far for its own ladder to begin; driven from the start without
// speed.
TEST_F(AnnouncerTest, Ladder) {
  struct Case {
    const char* what;
    std::vector<uint32_t> lengths;
    std::vector<std::pair<uint32_t, ManoeuvreRecord>> manoeuvres;  // item, record
    uint32_t markItem;
    std::vector<Spoken> want;
  };
  const Case cases[] = {
      {"a turn 1000 m ahead, then one that becomes the next 350 m ahead",
       {1000, 350, 5000},
       {{0, turn(1)}, {1, turn(3)}},
       1,
       {{1350, {"standard_later_1km_1"}, 1},
        {850, {"standard_later_500m_1"}, 1},
        {550, {"standard_later_200m_1"}, 1},
        {450, {"standard_now_now_1"}, 3},
        {300, {"standard_later_300m_3"}, 1},
        {200, {"standard_later_200m_3"}, 1},
        {100, {"standard_now_now_3"}, 3}}},
      {"approach item of 60 m", {540, 60, 5000}, {{1, turn(4)}}, 1,
       {{500, {"standard_later_500m_4"}, 1}, {200, {"standard_later_200m_4"}, 1}, {60, {"standard_now_now_4"}, 3}}},
      {"approach item of 10 m", {590, 10, 5000}, {{1, turn(4)}}, 1,
       {{500, {"standard_later_500m_4"}, 1}, {200, {"standard_later_200m_4"}, 1}, {30, {"standard_now_now_4"}, 3}}},
      {"approach item of 400 m", {200, 400, 5000}, {{1, turn(4)}}, 1,
       {{500, {"standard_later_500m_4"}, 1}, {200, {"standard_later_200m_4"}, 1}, {100, {"standard_now_now_4"}, 3}}},
      {"the 100 m step, before a short approach", {70, 80, 5000}, {{1, turn(5)}}, 1,
       {{100, {"standard_later_100m_5"}, 2}, {80, {"standard_now_now_5"}, 3}}},
      // Only an approach longer than 100 m drops the 100 m step.
      {"the 100 m step, before an approach of 100 m", {50, 100, 5000}, {{1, turn(5)}}, 1,
       {{100, {"standard_later_100m_5"}, 2}, {99, {"standard_now_now_5"}, 3}}},
      {"a turn back says nothing above 100", {3000, 5000}, {{0, turn(8)}}, 0,
       {{100, {"turn_back"}, 3}}},
      {"a turn back at the 100 m step", {70, 80, 5000}, {{1, turn(8)}}, 1,
       {{100, {"turn_back"}, 2}, {80, {"turn_back"}, 3}}},
      // The exit is the low byte of word a; the turn after the roundabout
      // lies 450 m on and counts from where it left it (word b).
      {"after 200 m on a roundabout", {500, 450, 5000}, {{0, roundabout(0xFFD30202, 200)}, {1, turn(3)}}, 1,
       {{950, {"roundabout_later_500m_2"}, 1},
        {650, {"roundabout_later_200m_2"}, 1},
        {550, {"roundabout_now_now_2"}, 3},
        {200, {"standard_later_200m_3"}, 1},
        {100, {"standard_now_now_3"}, 3}}},
      {"after 0 m on a roundabout", {500, 450, 5000}, {{0, roundabout(2, 0)}, {1, turn(3)}}, 1,
       {{950, {"roundabout_later_500m_2"}, 1},
        {650, {"roundabout_later_200m_2"}, 1},
        {550, {"roundabout_now_now_2"}, 3},
        {400, {"standard_later_400m_3"}, 1},
        {200, {"standard_later_200m_3"}, 1},
        {100, {"standard_now_now_3"}, 3}}},
      {"after all of the way on a roundabout", {500, 450, 5000}, {{0, roundabout(2, 450)}, {1, turn(3)}}, 1,
       {{950, {"roundabout_later_500m_2"}, 1},
        {650, {"roundabout_later_200m_2"}, 1},
        {550, {"roundabout_now_now_2"}, 3},
        {100, {"standard_now_now_3"}, 3}}},
      {"two turns 60 m apart", {1000, 60, 5000}, {{0, turn(3)}, {1, turn(7)}}, 0,
       {{1000, {"standard_later_1km_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {500, {"standard_later_500m_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {200, {"standard_later_200m_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {100, {"standard_now_now_3", "manoeuvres_conjuction", "standard_now_now_7"}, 3}}},
      {"two turns 75 m apart", {1000, 75, 5000}, {{0, turn(3)}, {1, turn(7)}}, 0,
       {{1000, {"standard_later_1km_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {500, {"standard_later_500m_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {200, {"standard_later_200m_3", "manoeuvres_conjuction", "standard_now_now_7"}, 1},
        {100, {"standard_now_now_3", "manoeuvres_conjuction", "standard_now_now_7"}, 3}}},
      // Not joined: the second is due as soon as the first is passed, 75 m
      // ahead within its approach of 76 m.
      {"two turns 76 m apart", {1000, 76, 5000}, {{0, turn(3)}, {1, turn(7)}}, 0,
       {{1000, {"standard_later_1km_3"}, 1},
        {500, {"standard_later_500m_3"}, 1},
        {200, {"standard_later_200m_3"}, 1},
        {100, {"standard_now_now_3"}, 3},
        {-1, {"standard_now_now_7"}, 3}}},
      // The destination is never joined, and once the turn before it is
      // passed no manoeuvre is looked for; its own messages follow.
      {"a turn 50 m before the destination", {1000, 50}, {{0, turn(3)}}, 0,
       {{1000, {"standard_later_1km_3"}, 1},
        {950, {"destination_1km_1"}, 0},
        {500, {"standard_later_500m_3"}, 1},
        {450, {"destination_500m_1"}, 0},
        {200, {"standard_later_200m_3"}, 1},
        {100, {"standard_now_now_3"}, 3},
        {50, {"destination_100m_1"}, 0},
        {-20, {"destination_reached_1"}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeRoute({c.lengths});
    for (const auto& [item, record] : c.manoeuvres) mark(0, item, record);
    announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
    uint32_t length = 0;
    for (size_t i = 0; i + 1 < c.lengths.size(); ++i) length += c.lengths[i];
    EXPECT_EQ(drive(at(0, 0), length + 100, endOf(0, c.markItem)), c.want);
  }
}

// The phrase of each kind; the threshold decides which weights count.
TEST_F(AnnouncerTest, PhrasesOfTheKinds) {
  struct Case {
    ManoeuvreRecord record;
    uint32_t threshold;
    std::string phrase, parameter;  // "<phrase>_later_500m<parameter>"; no phrase: not announced
  };
  const Case cases[] = {
      {turn(6), 170, "standard", "_6"},
      {keep(0), 170, "keep_where", "_0"},
      {keep(2), 170, "keep_where", "_1"},
      {ramp(), 170, "sliproad", ""},
      {roundabout(0x00100304, 20), 170, "roundabout", "_4"},
      {turn(6, 170), 170, "standard", "_6"},
      {turn(6, 85), 170, "", ""},
      {turn(6, 85), 85, "standard", "_6"},
      {turn(6, 0), 85, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record.kind << "/" << c.record.a << "/" << c.record.weight << " over "
                                    << c.threshold);
    makeRoute({{600, 5000}});
    mark(0, 0, c.record);
    announcer_->reset(c.threshold);
    std::vector<Spoken> want;
    if (!c.phrase.empty()) {
      want = {{500, {c.phrase + "_later_500m" + c.parameter}, 1},
              {200, {c.phrase + "_later_200m" + c.parameter}, 1},
              {100, {c.phrase + "_now_now" + c.parameter}, 3}};
    }
    EXPECT_EQ(drive(at(0, 0), 700, endOf(0, 0)), want);
  }
}

// Below 100 km/h the 2 km (2 mi) step is consumed silently, below 60 km/h
// the 1 km (1 mi) step too; the steps are due for the point 3 s ahead.
TEST_F(AnnouncerTest, SpeedAndUnits) {
  struct Case {
    int32_t system;
    int16_t speed;
    std::vector<Spoken> want;
  };
  const Case cases[] = {
      {1, kNoSpeed,
       {{2000, {"standard_later_2km_2"}, 1},
        {1000, {"standard_later_1km_2"}, 1},
        {500, {"standard_later_500m_2"}, 1},
        {200, {"standard_later_200m_2"}, 1},
        {100, {"standard_now_now_2"}, 3}}},
      {1, 0,
       {{500, {"standard_later_500m_2"}, 1},
        {200, {"standard_later_200m_2"}, 1},
        {100, {"standard_now_now_2"}, 3}}},
      {1, 50,
       {{541, {"standard_later_500m_2"}, 1},
        {241, {"standard_later_200m_2"}, 1},
        {141, {"standard_now_now_2"}, 3}}},
      {1, 59,
       {{549, {"standard_later_500m_2"}, 1},
        {249, {"standard_later_200m_2"}, 1},
        {149, {"standard_now_now_2"}, 3}}},
      {1, 60,
       {{1050, {"standard_later_1km_2"}, 1},
        {550, {"standard_later_500m_2"}, 1},
        {250, {"standard_later_200m_2"}, 1},
        {150, {"standard_now_now_2"}, 3}}},
      {1, 80,
       {{1066, {"standard_later_1km_2"}, 1},
        {566, {"standard_later_500m_2"}, 1},
        {266, {"standard_later_200m_2"}, 1},
        {166, {"standard_now_now_2"}, 3}}},
      {1, 99,
       {{1082, {"standard_later_1km_2"}, 1},
        {582, {"standard_later_500m_2"}, 1},
        {282, {"standard_later_200m_2"}, 1},
        {182, {"standard_now_now_2"}, 3}}},
      {1, 100,
       {{2083, {"standard_later_2km_2"}, 1},
        {1083, {"standard_later_1km_2"}, 1},
        {583, {"standard_later_500m_2"}, 1},
        {283, {"standard_later_200m_2"}, 1},
        {183, {"standard_now_now_2"}, 3}}},
      {2, kNoSpeed,
       {{3218, {"standard_later_2ml_2"}, 1},
        {1609, {"standard_later_1ml_2"}, 1},
        {457, {"standard_later_500yd_2"}, 1},
        {183, {"standard_later_200yd_2"}, 1},
        {100, {"standard_now_now_2"}, 3}}},
      {2, 80,
       {{1675, {"standard_later_1ml_2"}, 1},
        {523, {"standard_later_500yd_2"}, 1},
        {249, {"standard_later_200yd_2"}, 1},
        {166, {"standard_now_now_2"}, 3}}},
      {2, 50,
       {{498, {"standard_later_500yd_2"}, 1},
        {224, {"standard_later_200yd_2"}, 1},
        {141, {"standard_now_now_2"}, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << ", " << c.speed << " km/h");
    useSystem(c.system);
    makeRoute({{4000, 5000}});
    mark(0, 0, turn(2));
    announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
    EXPECT_EQ(drive(at(0, 0), 4100, endOf(0, 0), c.speed), c.want);
  }

  // The imperial 100 yd step (91 m) is the one before "now".
  useSystem(nolt::UnitConvertor::kImperial);
  makeRoute({{70, 80, 5000}});
  mark(0, 1, turn(5));
  announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  EXPECT_EQ(drive(at(0, 0), 200, endOf(0, 1)),
            (std::vector<Spoken>{{91, {"standard_later_100yd_5"}, 2}, {80, {"standard_now_now_5"}, 3}}));
}

// Three legs ending at waypoint 1, waypoint 2 and the destination (number
// 3), with no manoeuvre before the destination's own, which is silent.
TEST_F(AnnouncerTest, WaypointsAndDestination) {
  setPoints({routingPoint("waypoint"), routingPoint("waypoint"), routingPoint("destination")});
  makeRoute({{3000}, {2500}, {3000}});
  announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);

  EXPECT_EQ(drive(at(0, 0), 2969, endOf(0, 0)),
            (std::vector<Spoken>{{2000, {"waypoint_2km_1"}, 0},
                                 {1000, {"waypoint_1km_1"}, 0},
                                 {500, {"waypoint_500m_1"}, 0},
                                 {100, {"waypoint_100m_1"}, 0}}));
  EXPECT_EQ(passed(), "000");
  EXPECT_EQ(drive(at(0, 0, 2970), 30, endOf(0, 0)),
            (std::vector<Spoken>{{30, {"waypoint_reached_1"}, 0}}));
  EXPECT_EQ(passed(), "100");

  EXPECT_EQ(drive(at(1, 0), 2500, endOf(1, 0)),
            (std::vector<Spoken>{{2000, {"waypoint_2km_2"}, 0},
                                 {1000, {"waypoint_1km_2"}, 0},
                                 {500, {"waypoint_500m_2"}, 0},
                                 {100, {"waypoint_100m_2"}, 0},
                                 {30, {"waypoint_reached_2"}, 0}}));
  EXPECT_EQ(passed(), "110");

  // The destination's manoeuvre steps say nothing of their own.
  EXPECT_EQ(drive(at(2, 0), 3000, endOf(2, 0)),
            (std::vector<Spoken>{{2000, {"destination_2km_3"}, 0},
                                 {1000, {"destination_1km_3"}, 0},
                                 {500, {"destination_500m_3"}, 0},
                                 {100, {"destination_100m_3"}, 0},
                                 {30, {"destination_reached_3"}, 0}}));
  EXPECT_EQ(passed(), "111");
}

TEST_F(AnnouncerTest, ArrivalIsDueForThePointAhead) {
  setPoints({routingPoint("waypoint"), routingPoint("destination")});
  makeRoute({{3000}, {3000}});
  // 36 km/h: the point 3 s ahead is 30 m on.
  announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  EXPECT_EQ(update(at(0, 0, 2939), endOf(0, 0), 36), std::vector<Spoken>{});
  EXPECT_EQ(passed(), "00");
  EXPECT_EQ(update(at(0, 0, 2945), endOf(0, 0), 36), (std::vector<Spoken>{{55, {"waypoint_reached_1"}, 0}}));
  EXPECT_EQ(passed(), "10");
  // Once per leg.
  EXPECT_EQ(drive(at(0, 0, 2946), 54, endOf(0, 0), 36), std::vector<Spoken>{});
}

TEST_F(AnnouncerTest, MissedWaypoints) {
  setPoints({routingPoint("waypoint"), routingPoint("waypoint"), routingPoint("destination")});
  makeRoute({{3000}, {2500}, {3000}});
  announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  EXPECT_EQ(drive(at(0, 0), 1000, endOf(0, 0)), (std::vector<Spoken>{{2000, {"waypoint_2km_1"}, 0}}));
  EXPECT_EQ(update(at(2, 0), endOf(2, 0)),
            (std::vector<Spoken>{{3000, {"waypoint_missed_1"}, 0}, {3000, {"waypoint_missed_2"}, 0}}));
  EXPECT_EQ(passed(), "110");
  // The destination's own steps are set for the leg entered.
  EXPECT_EQ(drive(at(2, 0, 1), 1000, endOf(2, 0)),
            (std::vector<Spoken>{{2000, {"destination_2km_3"}, 0}}));

  // Leaving a reached waypoint's leg reports nothing missed.
  makeRoute({{3000}, {2500}, {3000}});
  setPoints({routingPoint("waypoint"), routingPoint("waypoint"), routingPoint("destination")});
  announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  update(at(0, 0), endOf(0, 0));
  EXPECT_EQ(update(at(0, 0, 2980), endOf(0, 0)), (std::vector<Spoken>{{20, {"waypoint_reached_1"}, 0}}));
  EXPECT_EQ(update(at(1, 0, 10), endOf(1, 0)), std::vector<Spoken>{});
  EXPECT_EQ(passed(), "100");
}

// The number of leg k's end is W + k - L + 2 (W the guidance core's
// waypoint count, L the legs): the destination is W + 1 also on a route
// recalculated through the points left, and a first departure is not
// counted.
TEST_F(AnnouncerTest, WaypointNumbers) {
  struct Case {
    std::vector<std::pair<const char*, bool>> points;  // type, passed
    size_t legs;
    std::vector<std::string> reached;  // by leg
    std::string passedAtEnd;
  };
  const Case cases[] = {
      {{{"waypoint", false}, {"waypoint", false}, {"destination", false}},
       3,
       {"waypoint_reached_1", "waypoint_reached_2", "destination_reached_3"},
       "111"},
      {{{"waypoint", true}, {"waypoint", false}, {"destination", false}},
       2,
       {"waypoint_reached_2", "destination_reached_3"},
       "111"},
      {{{"departure", false}, {"waypoint", false}, {"destination", false}},
       2,
       {"waypoint_reached_1", "destination_reached_2"},
       "110"},
      {{{"destination", false}}, 1, {"destination_reached_1"}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached.back());
    std::vector<kanagom::usrObject> points;
    for (const auto& [type, passed] : c.points) points.push_back(routingPoint(type, passed));
    setPoints(points);
    makeRoute(std::vector<std::vector<uint32_t>>(c.legs, {3000}));
    announcer_->reset(ManoeuvreAnnouncer::kDefaultThreshold);
    std::vector<std::string> reached;
    for (uint32_t leg = 0; leg < c.legs; ++leg) {
      for (const rtg::RoutePosition& position : {at(leg, 0), at(leg, 0, 2980)}) {
        for (const Spoken& spoken : update(position, endOf(leg, 0))) {
          if (!spoken.files.empty()) reached.push_back(spoken.files[0]);
        }
      }
    }
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(passed(), c.passedAtEnd);
  }
}

}  // namespace
