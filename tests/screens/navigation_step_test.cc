// The navigation screen's module functions against python3's values, the
// manoeuvre kept on the screen after it is passed, and the divertor's walk
// over a route.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScreenMetrics.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "routing/guidance_fixture.h"
#include "screens/DivertorRouteHolder.h"
#include "screens/ManoeuvreCarry.h"
#include "screens/NavigationGui.h"
#include "screens/NavigationScreen.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using testsupport::wide;

// Durations and shifted date-times as python3 computes them, one a line.
constexpr char kOracle[] = R"(
import datetime, sys
for line in sys.stdin.read().splitlines():
    words = line.split()
    if words[0] == 'duration':
        s = int(words[1])
        print('%02d:%02d:%02d' % (s // 3600, s // 60 % 60, s % 60))
    else:
        t = datetime.datetime.strptime(words[1] + ' ' + words[2], '%Y-%m-%d %H:%M:%S')
        print((t + datetime.timedelta(seconds=int(words[3]))).strftime('%Y-%m-%d %H:%M:%S'))
)";

nolt::PackedDateTime packed(int year, int month, int day, int hour, int minute, int second) {
  return {static_cast<uint32_t>(year << 16 | month << 8 | day), static_cast<uint32_t>(hour << 16 | minute << 8 | second)};
}

std::string text(const nolt::PackedDateTime& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%04u-%02u-%02u %02u:%02u:%02u", t.date >> 16, t.date >> 8 & 0xFF, t.date & 0xFF,
                t.time >> 16, t.time >> 8 & 0xFF, t.time & 0xFF);
  return out;
}

TEST(NavigationFormatsTest, DurationsAndShiftedTimesMatchPython) {
  const std::vector<uint32_t> durations = {0, 59, 3909, 442800, 4294967295u};
  struct Shift {
    nolt::PackedDateTime from;
    int64_t seconds;
  };
  const std::vector<Shift> shifts = {{packed(2007, 12, 31, 23, 30, 0), 3600},
                                     {packed(2008, 2, 28, 23, 0, 0), 7200},
                                     {packed(2008, 1, 1, 0, 10, 0), -1200}};
  std::string input;
  for (uint32_t d : durations) input += "duration " + std::to_string(d) + "\n";
  for (const Shift& s : shifts) input += "shift " + text(s.from) + " " + std::to_string(s.seconds) + "\n";
  std::istringstream oracle(testsupport::runPython(kOracle, input));
  std::vector<std::string> expected;
  for (std::string line; std::getline(oracle, line);) expected.push_back(line);
  ASSERT_EQ(expected.size(), durations.size() + shifts.size());
  for (size_t i = 0; i < durations.size(); ++i) EXPECT_EQ(formatDuration(durations[i]), wide(expected[i]));
  EXPECT_EQ(expected[4], "1193046:28:15");
  for (size_t i = 0; i < shifts.size(); ++i) {
    const nolt::PackedDateTime shifted = dateTimeShifted(shifts[i].from.date, shifts[i].from.time, shifts[i].seconds);
    EXPECT_EQ(text(shifted), expected[durations.size() + i]);
  }
  EXPECT_EQ(expected.back(), "2007-12-31 23:50:00");
}

TEST(NavigationFormatsTest, NoCalendarMomentIsUnknown) {
  EXPECT_EQ(dateTimeShifted(packed(2007, 13, 1, 0, 0, 0).date, 0, 60).date, nolt::PackedDateTime::kUnsetDate);
  EXPECT_EQ(dateTimeShifted(packed(2007, 12, 1, 0, 0, 0).date, 25 << 16, 60).date, nolt::PackedDateTime::kUnsetDate);
  EXPECT_EQ(dateTimeShifted(0xFFFFFFFF, 0, 60).date, nolt::PackedDateTime::kUnsetDate);
}

ManoeuvreAhead manoeuvre(uint32_t kind, uint32_t direction) {
  ManoeuvreAhead record;
  record.kind = kind;
  record.words[0] = direction;
  return record;
}

uint32_t roundabout(int angle, uint32_t exit) { return static_cast<uint32_t>(static_cast<uint16_t>(angle)) << 16 | exit; }

TEST(NavigationFormatsTest, ArrowImagesAndHints) {
  struct Case {
    ManoeuvreAhead record;
    int large;
    int small;
  };
  const Case cases[] = {
      {manoeuvre(2, 8), 126, 139},
      {manoeuvre(4, 1), 119, 132},
      {manoeuvre(6, 77), 120, 133},
      {manoeuvre(2, 9), 0, 0},
      {manoeuvre(0, 1), 0, 0},
      {manoeuvre(5, roundabout(50, 1)), 434, 450},
      {manoeuvre(5, roundabout(51, 1)), 436, 452},
      {manoeuvre(5, roundabout(346, 1)), 446, 462},
      {manoeuvre(5, roundabout(347, 1)), 448, 464},
      {manoeuvre(5, roundabout(-50, 1)), 433, 449},
      {manoeuvre(5, roundabout(-347, 1)), 447, 463},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maneuverIconId(c.record, 1), c.large) << c.record.kind << " " << c.record.words[0];
    EXPECT_EQ(maneuverIconId(c.record, 0), c.small) << c.record.kind << " " << c.record.words[0];
  }
  EXPECT_EQ(maneuverIconId(manoeuvre(2, 8), 2), 0);

  struct Hint {
    ManoeuvreAhead record;
    uint32_t text;
  };
  const Hint hints[] = {{manoeuvre(5, roundabout(90, 0)), 0},  {manoeuvre(5, roundabout(90, 1)), 271},
                        {manoeuvre(5, roundabout(90, 15)), 285}, {manoeuvre(5, roundabout(90, 16)), 0},
                        {manoeuvre(3, 0), 287},                  {manoeuvre(3, 1), 286},
                        {manoeuvre(2, 3), 0}};
  for (const Hint& h : hints) EXPECT_EQ(manoeuvreHintTextId(h.record), h.text) << h.record.words[0];
}

// The label images.json gives the image `id`.
std::string imageLabel(const std::string& images, int id) {
  const std::string key = "{\"id\": " + std::to_string(id) + ",";
  const size_t at = images.find(key);
  if (at == std::string::npos) return "";
  const size_t label = images.find("\"label\": \"", at) + 10;
  return images.substr(label, images.find('"', label) - label);
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arrow of every direction word shows what the word means, as the one
// table of direction words that the sample voice is checked against too.
TEST(NavigationFormatsTest, TurnArrowsShowTheDirectionWordsMeaning) {
  const std::string images = fileText(std::string(AMBREL_SOURCE_DIR) + "/data/skin/images.json");
  std::istringstream table(fileText(std::string(AMBREL_SOURCE_DIR) + "/tests/support/direction_words.txt"));
  int words = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const uint32_t word = static_cast<uint32_t>(std::stoul(line.substr(0, tab)));
    const std::string meaning = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    EXPECT_EQ(imageLabel(images, maneuverIconId(manoeuvre(2, word), 1)), meaning) << word;
    EXPECT_EQ(imageLabel(images, maneuverIconId(manoeuvre(2, word), 0)), meaning + " (small)") << word;
    ++words;
  }
  EXPECT_EQ(words, 8);
}

TEST(NavigationFormatsTest, PanelHeightAndPaneKinds) {
  setScreenDpi(96, 96);
  EXPECT_EQ(navigationPanelHeight(), 136);
  setScreenDpi(120, 120);
  EXPECT_EQ(navigationPanelHeight(), 170);
  setScreenDpi(96, 96);
  EXPECT_EQ(paneKindOf(u"TTM"), kPaneTtm);
  EXPECT_EQ(std::u16string(kPaneKinds[paneKindOf(u"TTM")].title), u"NMT");
  EXPECT_EQ(paneKindOf(u"GPS TIME"), kPaneGpsTime);
  EXPECT_EQ(paneKindOf(u""), kPaneTta);
  EXPECT_EQ(paneKindOf(u"tta"), kPaneTta);
}

ManoeuvreAhead keyed(int32_t key, uint32_t kind, uint32_t word2, uint32_t distance) {
  ManoeuvreAhead record;
  record.key = key;
  record.kind = kind;
  record.words[1] = word2;
  record.distance = distance;
  return record;
}

// A roundabout of 120 m stays shown until its way through is driven; a
// new route shows the next manoeuvre at once; only key changes count.
TEST(ManoeuvreCarryTest, PassedRoundaboutStaysUntilItsLengthIsDriven) {
  struct Step {
    ManoeuvreAhead fed;
    bool routeChanged;
    bool keyChange;
    uint32_t shownKind;
    uint32_t shownDistance;
  };
  const Step steps[] = {
      {keyed(1, 5, 120, 300), false, true, 5, 300},
      {keyed(2, 2, 0, 900), false, true, 5, 120},
      {keyed(2, 2, 0, 850), false, false, 5, 70},
      {keyed(2, 2, 0, 780), false, false, 2, 780},
      {keyed(3, 5, 40, 500), true, true, 5, 500},
      {keyed(4, 2, 0, 600), false, true, 5, 40},
  };
  ManoeuvreCarry carry;
  for (const Step& step : steps) {
    if (step.routeChanged) carry.restart();
    ManoeuvreAhead record = step.fed;
    EXPECT_EQ(carry.apply(record), step.keyChange) << step.fed.key << " " << step.fed.distance;
    EXPECT_EQ(record.kind, step.shownKind) << step.fed.key << " " << step.fed.distance;
    EXPECT_EQ(record.distance, step.shownDistance) << step.fed.key << " " << step.fed.distance;
  }
  EXPECT_EQ(carry.carry(), 560u);
  EXPECT_EQ(carry.extraLength(), 0u);
}

TEST(ManoeuvreCarryTest, FirstKeyAfterRestartHasNoCarry) {
  ManoeuvreCarry carry;
  ManoeuvreAhead record = keyed(7, 2, 0, 4000000000u);
  carry.apply(record);
  EXPECT_EQ(carry.carry(), ManoeuvreCarry::kNoCarry);
  EXPECT_EQ(record.distance, 4000000000u);
}

TEST(ManoeuvreCarryTest, LookAheadIsTruncatedAfterTheAddition) {
  EXPECT_EQ(NavigationGui::lookAheadMetres(GpsFixRecord::kNoSpeed, 0), 116);
  EXPECT_EQ(NavigationGui::lookAheadMetres(GpsFixRecord::kNoSpeed, 1), 117);
  EXPECT_EQ(NavigationGui::lookAheadMetres(50, 100), 197);
  EXPECT_EQ(NavigationGui::lookAheadMetres(0, 4294967295u), 4294967295);
}

// Routes built on the rig's core: the divertor is offered every point but
// the last, across legs.
class DivertorRouteHolderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { rig = new guidance_fixture::GuidanceRig(2, 2); }
  static void TearDownTestSuite() { delete rig; }

  std::unique_ptr<rtg::Route> route(const std::vector<std::vector<uint16_t>>& legs) {
    auto made = std::make_unique<rtg::Route>(*rig->core, std::vector<kanagom::usrObject>{}, 0, 0, 10);
    uint32_t index = 0;
    for (const std::vector<uint16_t>& edges : legs) {
      auto items = std::make_unique<std::vector<RouteItem>>();
      for (uint16_t edge : edges) {
        RouteItem item{};
        item.mapId = 1;
        item.parcel = 2;
        item.edge = edge;
        items->push_back(item);
      }
      made->appendLeg(std::make_unique<rtg::Leg>(*made, index++, std::move(items)));
    }
    return made;
  }
  static std::vector<uint16_t> walk(DivertorRouteHolder& holder) {
    std::vector<uint16_t> edges;
    for (auto element = holder.firstElement(); element; element = holder.nextElement()) edges.push_back(element->edge);
    return edges;
  }

  static guidance_fixture::GuidanceRig* rig;
};

guidance_fixture::GuidanceRig* DivertorRouteHolderTest::rig = nullptr;

TEST_F(DivertorRouteHolderTest, EveryPointButTheLast) {
  DivertorRouteHolder none(nullptr);
  EXPECT_TRUE(walk(none).empty());
  std::unique_ptr<rtg::Route> single = route({{10}});
  DivertorRouteHolder one(single.get());
  EXPECT_TRUE(walk(one).empty());
  std::unique_ptr<rtg::Route> three = route({{10, 11}, {12}});
  DivertorRouteHolder holder(three.get());
  EXPECT_EQ(walk(holder), (std::vector<uint16_t>{10, 11}));
  EXPECT_EQ(walk(holder), (std::vector<uint16_t>{10, 11}));
  const auto first = holder.firstElement();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (RoadElementId{1, 2, 10}));
}

}  // namespace
}  // namespace korvane
