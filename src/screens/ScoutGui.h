// korvane::ScoutGui, the speed-camera warner. On every fix while navigating
// it looks for the cameras nearest to the car (at most 10 within 1500 m),
// keeps those the corridor test puts on the road ahead and grades each by
// the warning distances 100, 500 and 1000 (metres, or yards in imperial
// units). A camera warns when first tracked and each time it enters a
// closer grade, never outward: the sound of that distance when the driver
// switched it on, the warning icon and, when the limit is known, the
// speed-limit sign. Created by the navigation controller, active while it
// navigates. GUI thread only.
#ifndef AMBREL_SCREENS_SCOUT_GUI_H_
#define AMBREL_SCREENS_SCOUT_GUI_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/Aurora.h"
#include "foundation/tm_point.h"
#include "screens/ScoutCameraCache.h"
#include "screens/ScoutCameraTable.h"

struct GpsFixRecord;
namespace magma {
struct MpvIds;
}

namespace korvane {

class ResourceContainer;
class Sprite;

class ScoutGui {
 public:
  class CorridorCbk {
   public:
    // The heading that means "any direction".
    static constexpr uint16_t kAnyHeading = 0xFFFF;

    virtual ~CorridorCbk() = default;
    // Whether `point`, seen by a camera facing `heading` degrees, lies
    // within `width` metres across the road `distance` metres ahead;
    // `mapId` gets the map id of the road where the test started. This
    // test accepts every point with map id 0.
    virtual bool test(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance, uint16_t& mapId) {
      (void)point, (void)heading, (void)width, (void)distance;
      mapId = 0;
      return true;
    }
  };

  // The icon images: idle, then by grade.
  static constexpr int kIdleIcon = 166;
  static constexpr int kSignImage = 410;

  // Without `corridor` every camera counts as on the road (the base test).
  // The sprites start hidden, the icon idle; the entries are loaded.
  ScoutGui(ResourceContainer& context, CorridorCbk* corridor);
  ~ScoutGui();
  ScoutGui(const ScoutGui&) = delete;
  ScoutGui& operator=(const ScoutGui&) = delete;

  // The per-fix step; true when a camera is tracked after it. A fix without
  // position changes nothing.
  bool check(const GpsFixRecord& fix);
  // Shows the icon (when a warning is on) from now on; the sprites hide on
  // deactivate.
  void activate();
  void deactivate();
  // Rereads "/SCOUT/warn<distance>", the voice folder and the unit system.
  void loadSounds();
  bool anyWarningEnabled() const;
  // The grade: the first entry whose distance is at least `metres`, or -1.
  int warningIndexForDistance(uint32_t metres) const;
  // 2 (imperial) for the British and Irish data sets, else 1.
  static int unitSystemForTable(uint16_t mapId);
  // The limit of `speed` km/h as the sign shows it: the number alone, two
  // significant digits in the unit system's speed unit ("31" for 50 km/h
  // in imperial units).
  static std::u16string limitText(uint8_t speed, int unitSystem);
  // Plays the entry's sound when it is on, then sets the icon of the grade;
  // grade 0 starts the countdown of 10 checks back to idle.
  void warn(int index);

  bool isActive() const { return active_; }
  Sprite& icon() { return **icon_; }
  Sprite& sign() { return **sign_; }

 private:
  struct WarningEntry {
    bool enabled = false;
    std::u16string sound;
    uint32_t distance = 0;
  };

  // The camera's details, cached; false when its file's stamp does not
  // match the camera table.
  bool cameraDetails(const magma::MpvIds& ids, ScoutCamera& camera);
  void setIcon(int image);
  // Clears the sign and draws image 410 with the limit in `unitSystem`
  // centred on it.
  void drawSign(uint8_t speed, int unitSystem);

  ResourceContainer& context_;
  CorridorCbk* corridor_;
  // Camera -> the grade last warned of.
  std::map<uint64_t, int> tracked_;
  std::array<WarningEntry, 3> entries_;
  bool active_ = false;
  bool limitLogNeeded_ = true;
  int countdown_ = 0;
  ScoutCameraCache cameras_;
  ScoutCameraTable table_;
  Aurora::SpritePosition icon_;
  Aurora::SpritePosition sign_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SCOUT_GUI_H_
