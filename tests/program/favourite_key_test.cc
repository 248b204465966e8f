// The application's answers that depend on the GPS/TMC controller: the
// AddFavourite key takes the GPS position while live fixes arrive, else the
// map centre; the traffic message board is answered only when a TMC source
// feeds one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gps/ATmcDivertorBoardCbk.h"
#include "gps/ATmcMessageBoard.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "screens/GpsTmcGui.h"

namespace korvane {
namespace {

constexpr uint32_t kFavouriteKey = 70;  // F
constexpr int kGpsOff = 0;
constexpr int kGpsLive = 1;
constexpr TmPoint<int> kMalbunFix{34596000, 169560000};

// An application whose GPS state is the test's and whose favourites are
// recorded instead of asked for.
class FavouriteProgram : public KorvaneApplication {
 public:
  using KorvaneApplication::KorvaneApplication;
  int gpsState() override { return gps; }
  void addFavourite(platform::WindowHandle, const std::u16string&, TmPoint<int> point,
                    const std::vector<magma::MpvIds>&) override {
    added.push_back(point);
  }

  int gps = kGpsOff;
  std::vector<TmPoint<int>> added;
};

// The sample's settings, the GPS position not centred, with `app` added to
// APP and `tmc` (when not empty) in place of the TMC element.
std::string settingsWith(const std::string& app, const std::string& tmc) {
  std::string text = apptest::sampleSettings(false);
  const std::string centred = "<gpspositioncentered>yes";
  text.replace(text.find(centred), centred.size(), "<gpspositioncentered>no");
  text.replace(text.find("</APP>"), 0, app);
  if (!tmc.empty()) {
    const size_t start = text.find("<TMC>");
    text.replace(start, text.find("</TMC>", start) + 6 - start, tmc);
  }
  return text;
}

GpsFixRecord fixAt(TmPoint<int> position) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = position.x;
  fix.latitude = position.y;
  fix.fix = 1;
  fix.satellites = 7;
  return fix;
}

TEST(FavouriteKeyTest, GpsPositionWhileFixesArriveElseTheMapCentre) {
  apptest::ProgramProcess process(apptest::kSample + "/atlas.xml");
  process.writeUserSettings(settingsWith("<virtualKeyBinding><vkCode>70</vkCode><action>AddFavourite</action>"
                                         "</virtualKeyBinding>",
                                         ""));
  FavouriteProgram application{std::vector<std::string>{}};
  TmPoint<int> centre;
  application.mapCentre(centre);
  ASSERT_NE(centre, kMalbunFix);
  auto press = [&] { platform::sendMessage(application.mainWindow(), platform::kWmKeyUp, kFavouriteKey, 0); };

  // The view does not follow the car: the centre stays where it was.
  ASSERT_FALSE(application.gpsTmc()->isCentred());
  struct Case {
    const char* name;
    int gps;
    bool fix;
    TmPoint<int> expected;
  } cases[] = {
      {"receiving, no position yet", kGpsLive, false, centre},
      {"receiving, a fix in Malbun", kGpsLive, true, kMalbunFix},
      {"the receiver off, the last fix kept", kGpsOff, false, centre},
  };
  for (const Case& c : cases) {
    application.gps = c.gps;
    if (c.fix) application.gpsTmc()->onGpsData(fixAt(kMalbunFix));
    application.added.clear();
    press();
    ASSERT_EQ(application.added.size(), 1u) << c.name;
    EXPECT_EQ(application.added[0], c.expected) << c.name;
  }
}

TEST(TmcBoardSlotTest, AnsweredOnlyWithATmcSource) {
  struct Case {
    const char* name;
    std::string tmc;
    bool board;
  } cases[] = {
      {"no TMC source", "", false},
      {"traffic messages from a file", "<TMC><mode>file</mode><replay_path>none.tmc</replay_path></TMC>", true},
  };
  for (const Case& c : cases) {
    apptest::ProgramProcess process(apptest::kSample + "/atlas.xml");
    process.writeUserSettings(settingsWith("", c.tmc));
    KorvaneApplication application{std::vector<std::string>{}};
    rdstmc::ATmcMessageBoard* board = application.tmcMessageBoard();
    EXPECT_EQ(board != nullptr, c.board) << c.name;
    // The board the controller's divertor reads, not another one.
    if (board != nullptr) {
      EXPECT_EQ(dynamic_cast<void*>(board), dynamic_cast<void*>(application.gpsTmc()->tmcMessageBoard())) << c.name;
    }
  }
}

}  // namespace
}  // namespace korvane
