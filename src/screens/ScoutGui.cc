/*
 * Turns position fixes into camera warnings by sound, icon and speed-limit sign. check carries the
 * whole path: it searches for near cameras, grades them by distance, fetches their details through
 * the cache and the table, applies the corridor test and compares the grade with the one kept from
 * the fix before. Only a new camera or a closer grade reaches warn. loadSounds fills the distances
 * and sounds that this relies on, so it has to run again when the settings, voice or units change.
 * activate and deactivate switch the sprites only; check tracks cameras in either state.
 */
#include "screens/ScoutGui.h"

#include <string>
#include <vector>

#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/Sprite.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DataProvider.h"
#include "mapview/map_view.h"
#include "routing/SoundsPlayer.h"
#include "screens/ScoutSettings.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr uint16_t kCameraCategory = 999;
constexpr uint32_t kAnyClass = 0xFFFF;
constexpr uint32_t kSearchCount = 10;
constexpr int32_t kSearchRadius = 1500;
constexpr uint32_t kCorridorWidth = 100;
constexpr uint32_t kCorridorLength = 1500;
constexpr std::array<int, 3> kDistances = {100, 500, 1000};
constexpr int kIconCountdown = 10;
constexpr uint32_t kStampBlockLength = 30;
constexpr size_t kStampOffset = 6;
constexpr int kSpriteSize = 34;
constexpr int kSpriteZ = 224;
constexpr int kSpriteOpacity = 128;
constexpr int kSignFont = 3;
constexpr int kNarrowSignFont = 2;

// The one shared base test for a warner made without a route test.
ScoutGui::CorridorCbk& anyCorridor() {
  // Made on first use and kept until the program ends, so the pointer a warner holds stays valid.
  static ScoutGui::CorridorCbk corridor;
  return corridor;
}

// The data folder of the camera table's sheet; empty without one.
std::u16string cameraFolder(const ResourceContainer& context) {
  const AtlasSheet* sheet = context.atlas() != nullptr ? context.atlas()->findSheet(u"europe_ta") : nullptr;
  return sheet != nullptr ? sheet->dataFolder : std::u16string();
}

// Packs the ids into one map key; category 1, sheet 2, plot 3 and entity 4 give
// 0x0001000200030004. Keys are distinct as long as sheet, plot and entity each fit 16 bits.
uint64_t cameraKey(const magma::MpvIds& ids) {
  return static_cast<uint64_t>(ids.category) << 48 | static_cast<uint64_t>(ids.sheet) << 32 |
         static_cast<uint64_t>(ids.plot) << 16 | ids.entity;
}

}  // namespace

ScoutGui::ScoutGui(ResourceContainer& context, CorridorCbk* corridor)
    : context_(context), corridor_(corridor != nullptr ? corridor : &anyCorridor()), table_(cameraFolder(context)) {
  icon_ = context_.aurora()->createSprite(scaledX(kSpriteSize), scaledY(kSpriteSize), kSpriteZ);
  // Both sprites are 34 units high: the icon runs from 5 to 39 and the sign starts below it at 42.
  sign_ = context_.aurora()->createSprite(scaledX(kSpriteSize), scaledY(kSpriteSize), kSpriteZ);
  (*icon_)->setPosition(scaledX(5), scaledY(5), kAnchorScreen);
  (*sign_)->setPosition(scaledX(5), scaledY(42), kAnchorScreen);
  for (Aurora::SpritePosition sprite : {icon_, sign_}) {
    (*sprite)->setOpacity(kSpriteOpacity);
    (*sprite)->hide();
  }
  setIcon(kIdleIcon);
  loadSounds();
}

ScoutGui::~ScoutGui() {
  deactivate();
  context_.aurora()->removeSprite(sign_);
  context_.aurora()->removeSprite(icon_);
}

void ScoutGui::loadSounds() {
  const bool imperial =
      context_.unitConvertor() != nullptr && context_.unitConvertor()->system() == nolt::UnitConvertor::kImperial;
  for (size_t i = 0; i < entries_.size(); ++i) {
    WarningEntry& entry = entries_[i];
    const int distance = kDistances[i];
    const std::string digits = std::to_string(distance);
    // The setting and the sound file go by the plain number in both unit systems, as in
    // scout_500.wav; only the distance used for grading is converted.
    entry.enabled = ScoutSettings::isScoutWarningOn(context_, distance);
    entry.sound = context_.voiceFolder() + u"scout_" + std::u16string(digits.begin(), digits.end()) + u".wav";
    entry.distance =
        imperial
            ? static_cast<uint32_t>(context_.unitConvertor()->convertTo(distance, nolt::UnitConvertor::kLength, u"yds"))
            : static_cast<uint32_t>(distance);
  }
  // While inactive the sprites stay hidden, and activate looks at the new settings itself.
  if (!active_) return;
  if (anyWarningEnabled()) {
    icon().show();
  } else {
    icon().hide();
    sign().hide();
  }
}

void ScoutGui::activate() {
  if (active_) return;
  active_ = true;
  if (anyWarningEnabled()) icon().show();
}

void ScoutGui::deactivate() {
  if (!active_) return;
  active_ = false;
  icon().hide();
  sign().hide();
}

bool ScoutGui::anyWarningEnabled() const {
  for (const WarningEntry& entry : entries_) {
    if (entry.enabled) return true;
  }
  return false;
}

int ScoutGui::warningIndexForDistance(uint32_t metres) const {
  // The entries ascend, so the first match is the closest grade: with metric distances 100 m gives
  // 0, 101 m gives 1 and 1200 m gives -1.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].distance >= metres) return static_cast<int>(i);
  }
  return -1;
}

int ScoutGui::unitSystemForTable(uint16_t mapId) {
  for (const char* name : {"britain_ta", "britain_ta_north", "britain_ta_south", "britain_ta_center", "ireland_ta"}) {
    // The sign's unit follows the map the road belongs to, not the driver's own unit setting.
    if (nolt::mapSetId(name) == mapId) return nolt::UnitConvertor::kImperial;
  }
  return nolt::UnitConvertor::kMetric;
}

// `index` must be 0 to 2, as it is used unchecked; check drops the grade -1 before coming here.
// The icons are 167, 168 and 169.
void ScoutGui::warn(int index) {
  const WarningEntry& entry = entries_[static_cast<size_t>(index)];
  if (entry.enabled) context_.soundPlayer()->playFile("scout", entry.sound, sound::kQueueLast);
  setIcon(kIdleIcon + 1 + index);
  // A farther grade sets 0 and so stops a countdown still running for another camera, whose end
  // would hide the sign of this one.
  countdown_ = index == 0 ? kIconCountdown : 0;
}

bool ScoutGui::check(const GpsFixRecord& fix) {
  if (fix.longitude == GpsFixRecord::kNoCoordinate && fix.latitude == GpsFixRecord::kNoCoordinate) return false;
  const TmPoint<int> position{fix.longitude, fix.latitude};
  std::vector<magma::FindProcessor::MpvDistance> hits;
  context_.userObjects()->findNearest(kCameraCategory, kAnyClass, magma::FindProcessor::kAllSheets, position,
                                      kSearchCount, kSearchRadius, hits);
  if (hits.empty()) {
    // With the grades forgotten, a camera that comes back into range warns afresh.
    tracked_.clear();
    return false;
  }
  // As many hits as were asked for means that more may lie in range. The flag limits this to one
  // log entry per warner.
  if (hits.size() == kSearchCount && limitLogNeeded_) {
    logWarning(Logger::instance(), false, u"scout limit was reached, probably wrong scout data.");
    limitLogNeeded_ = false;
  }
  // Built anew on each fix, so a camera that fails a test below drops out and counts as new when
  // it passes again.
  std::map<uint64_t, int> tracked;
  for (const magma::FindProcessor::MpvDistance& hit : hits) {
    const int grade = warningIndexForDistance(hit.distance);
    if (grade < 0) continue;
    // The folder is opened only once a camera lies within a warning distance; later calls return
    // at once.
    table_.prepare();
    ScoutCamera camera;
    if (!cameraDetails(hit.id, camera)) continue;
    uint16_t mapId = 0;
    if (!corridor_->test(camera.position, camera.angle, kCorridorWidth, kCorridorLength, mapId)) continue;
    const uint64_t key = cameraKey(hit.id);
    // Stored whether or not it warns: going from grade 1 out to 2 is silent, but a return to 1
    // then warns again.
    tracked[key] = grade;
    const auto before = tracked_.find(key);
    if (before == tracked_.end()) {
      // The sign is drawn only when a camera is first tracked; a closer grade changes the icon and
      // leaves the sign. Speed 0 means an unknown limit, so there is nothing to draw.
      if (active_ && anyWarningEnabled() && camera.speed != 0) {
        drawSign(camera.speed, unitSystemForTable(mapId));
        sign().show();
      }
      warn(grade);
    } else if (before->second > grade) {
      warn(grade);
    }
  }
  tracked_ = std::move(tracked);
  // The check that set the countdown to 10 already lowers it to 9.
  if (countdown_ > 0 && --countdown_ == 0) {
    sign().hide();
    setIcon(kIdleIcon);
  }
  return !tracked_.empty();
}

bool ScoutGui::cameraDetails(const magma::MpvIds& ids, ScoutCamera& camera) {
  const uint64_t key = cameraKey(ids);
  if (const ScoutCamera* cached = cameras_.find(key)) {
    camera = *cached;
    return true;
  }
  // The defaults hold when no row is read: the unknown angle has the same value as kAnyHeading,
  // and speed 0 keeps the sign away.
  camera = ScoutCamera{};
  camera.position = context_.userObjects()->entityPosition({ids});
  // Only a block of exactly the stamp block's length carries a stamp: ask
  // for one byte more to tell a longer block.
  std::array<uint8_t, kStampBlockLength + 1> block{};
  const uint32_t length = context_.mapView() != nullptr ? context_.mapView()->dataProvider().forwardToProvider(
                                                              ids.category, ids.sheet, block.data(), block.size())
                                                        : 0;
  if (length == kStampBlockLength) {
    // The stamp is stored low byte first: 78 56 34 12 reads as 0x12345678.
    const uint32_t stamp =
        static_cast<uint32_t>(block[kStampOffset]) | static_cast<uint32_t>(block[kStampOffset + 1]) << 8 |
        static_cast<uint32_t>(block[kStampOffset + 2]) << 16 | static_cast<uint32_t>(block[kStampOffset + 3]) << 24;
    // A refused camera is not cached, so the next check examines it again.
    if (!table_.exists() || table_.stamp() != stamp) return false;
    // The result is not needed: a camera without a row keeps the defaults and is still tracked.
    table_.find(context_.userObjects()->entitySerial(ids), camera.angle, camera.speed);
  }
  cameras_.add(key, camera);
  return true;
}

void ScoutGui::setIcon(int image) {
  icon().clear();
  icon().drawSkin(0, 0, image, *context_.skinLibrary());
}

std::u16string ScoutGui::limitText(uint8_t speed, int unitSystem) {
  // A converter of its own leaves the driver's unit system as it is.
  nolt::UnitConvertor units;
  units.selectSystem(unitSystem);
  std::u16string text;
  units.format(speed, nolt::UnitConvertor::kSpeed, text, 2, 0);
  // Cuts the unit off at the first space; without a space the whole text stays.
  return text.substr(0, text.find(u' '));
}

void ScoutGui::drawSign(uint8_t speed, int unitSystem) {
  const std::u16string text = limitText(speed, unitSystem);
  Sprite& board = sign();
  board.clear();
  board.drawSkin(0, 0, kSignImage, *context_.skinLibrary());
  // The number stands centred in the sign's white disc, in the taller font
  // when it is narrower than the sign.
  const FontStorage& fonts = context_.aurora()->fontStorage();
  const int font = fonts.textWidth(kSignFont, text) < scaledX(kSpriteSize) ? kSignFont : kNarrowSignFont;
  // Half the text's size is taken from the sign's middle: at scale 1 a text 20 wide starts at 17 -
  // 10 = 7.
  board.drawText(scaledX(kSpriteSize / 2) - fonts.textWidth(font, text) / 2,
                 scaledY(kSpriteSize / 2) - fonts.height(font) / 2, text, font);
}

}  // namespace korvane
