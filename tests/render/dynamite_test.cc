// The label layer: which classes it labels, how it joins and orders the
// labels of a class, its modes, and its place in the frame core.
#include "render/dynamite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "mapdata/MpvData.h"
#include "platform/text_codec.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/font_pool.h"
#include "render/label_text_table.h"
#include "render/paver.h"
#include "render/text_category.h"
#include "render/renderer_setup.h"

namespace crust {
namespace {

using P = TmPoint<int>;
namespace purpose = ptolemaios::drawer_purpose;

constexpr std::uint16_t kLines = 5000;
constexpr std::uint16_t kIcons = 5001;
// Text flags with a fixed advance of 64/64 of the size: 12 pixels a unit.
constexpr std::int32_t kTwelvePixels = 0x09000040;

// Line entities in screen pixels, and their texts.
struct Entity {
  magma::MpvData record;
  std::vector<P> points;
};

class DynamiteTest : public ::testing::Test {
 protected:
  DynamiteTest() : paint_(setup_.pool()), layer_(setup_, paint_, texts_) {
    rendertest::scanFolders(setup_.pool().fonts, {rendertest::fontFolders().dejavu});
    setup_.addCategory(kLines, magma::kKindLine, 0);
    setup_.addCategory(kIcons, magma::kKindIcon, 0);
    layer_.beginFrame({0, 0, 1000, 1000});
  }

  // A text drawer of the purpose for class `modelClass` of the category.
  void addTextDrawer(std::uint16_t category, std::int32_t modelClass, std::int32_t textPurpose) {
    auto drawer = std::make_unique<ptolemaios::Drawer>(setup_.pool(), ptolemaios::drawer_kind::kText, textPurpose,
                                                       modelClass);
    drawer->setStyleValue(108, kTwelvePixels);
    setup_.farmOf(category)->addDrawer(std::move(drawer));
  }

  // An entity of `category` (its geometry kind) numbered `number`.
  Entity& add(std::uint16_t category, std::uint16_t number, std::vector<P> points,
              const LabelTextTable::EntityTexts& texts) {
    auto entity = std::make_unique<Entity>();
    entity->points = std::move(points);
    magma::MpvData& r = entity->record;
    r.category = category;
    r.sheet = 1;
    r.entity = number;
    r.geometryKind = category == kLines ? magma::kKindLine : magma::kKindIcon;
    r.points = entity->points.data();
    r.pointCount = static_cast<std::int32_t>(entity->points.size());
    texts_.add(r, texts);
    entities_.push_back(std::move(entity));
    return *entities_.back();
  }

  // One more class of `category` in the frame: beginClass, every entity,
  // endClass, then endFrame lays out the frame's classes so far; what
  // beginClass answered.
  bool layOut(std::uint16_t category) {
    if (!layer_.beginClass(category, 0, 1000)) return false;
    for (const auto& entity : entities_) {
      if (entity->record.category == category) layer_.pushCandidate(entity->record);
    }
    layer_.endClass();
    layer_.endFrame();
    return true;
  }

  // The texts of the labels placed by the drawers of a purpose.
  std::vector<std::string> placed(std::int32_t textPurpose) const {
    std::vector<std::string> out;
    for (const auto& [kind, labels] : layer_.placer().placed()) {
      if (dynamic_cast<ptolemaios::Drawer&>(*kind).purpose() != textPurpose) continue;
      for (const laytext_engine::labelCase& label : labels) out.push_back(platform::utf16ToUtf8(label.text));
    }
    return out;
  }

  ptolemaios::RendererSetup setup_;
  ptolemaios::Eclipse paint_;
  LabelTextTable texts_;
  Dynamite layer_;
  std::vector<std::unique_ptr<Entity>> entities_;
};

using Strings = std::vector<std::string>;

// Label texts that count the text ids asked of them: a frame laid out asks
// for some, a frame that keeps the last one's labels for none.
class CountingTexts : public LabelTexts {
 public:
  explicit CountingTexts(LabelTexts& texts) : texts_(texts) {}
  std::uint16_t textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) override {
    ++asked;
    return texts_.textIdOf(kind, entity);
  }
  const std::u16string& text(std::uint16_t id, std::int32_t kind) const override { return texts_.text(id, kind); }
  void houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const override {
    texts_.houseNumberTexts(id, out);
  }
  void trim() override { texts_.trim(); }
  std::uint64_t version() const override { return texts_.version(); }

  std::int32_t asked = 0;

 private:
  LabelTexts& texts_;
};

// The labels a placer holds: each one's text and fragments' ends, in order.
std::string describe(const laytext::paver& placer) {
  std::string out;
  for (const auto& [kind, labels] : placer.placed()) {
    for (const laytext_engine::labelCase& label : labels) {
      out += platform::utf16ToUtf8(label.text);
      for (const laytext_engine::fragment& f : label.current().fragments) {
        out += " " + std::to_string(f.ax) + "," + std::to_string(f.ay) + "-" + std::to_string(f.bx) + "," +
               std::to_string(f.by) + "/" + std::to_string(f.halfX) + "," + std::to_string(f.halfY);
      }
      out += "\n";
    }
  }
  return out;
}

TEST_F(DynamiteTest, ClassesWithoutLabelDrawersOfPurposes2To5AreNotLabelled) {
  auto main = std::make_unique<ptolemaios::Drawer>(setup_.pool(), ptolemaios::drawer_kind::kText, purpose::kMain, 0);
  setup_.farmOf(kLines)->addDrawer(std::move(main));
  add(kLines, 1, {{0, 100}, {500, 100}}, {u"Mill Lane", u"A1", {u"1", u"2", u"3", u"4"}, u""});
  EXPECT_FALSE(layOut(kLines));
  EXPECT_FALSE(layer_.beginClass(4242, 0, 1000));  // no farm at all
  EXPECT_TRUE(layer_.placer().placed().empty());
}

TEST_F(DynamiteTest, EquallyNamedStreetsAreJoinedAndUnnamedOnesStillGetHouseNumbers) {
  addTextDrawer(kLines, 0, purpose::kStreetName);
  addTextDrawer(kLines, 0, purpose::kHouseNumber);
  // 12 units, 144 pixels: only the two halves joined are long enough.
  add(kLines, 1, {{0, 100}, {100, 100}}, {u"Kirchstrasse", u"", {}, u""});
  add(kLines, 2, {{200, 100}, {100, 100}}, {u"Kirchstrasse", u"", {}, u""});
  add(kLines, 3, {{0, 400}, {300, 400}}, {u"", u"", {u"12", u"", u"", u"97"}, u""});
  ASSERT_TRUE(layOut(kLines));
  EXPECT_EQ(placed(purpose::kStreetName), Strings{"Kirchstrasse"});
  EXPECT_EQ(placed(purpose::kHouseNumber), (Strings{"12", "97"}));
}

TEST_F(DynamiteTest, PointClassesNeedAHorizontalTextDrawer) {
  addTextDrawer(kIcons, 0, purpose::kStreetName);
  add(kIcons, 1, {{300, 300}}, {u"", u"", {}, u"Museum"});
  ASSERT_TRUE(layOut(kIcons));
  EXPECT_TRUE(layer_.placer().placed().empty());

  addTextDrawer(kIcons, 0, purpose::kHorizontalText);
  add(kIcons, 2, {{600, 300}}, {u"", u"", {}, u""});
  ASSERT_TRUE(layOut(kIcons));
  EXPECT_EQ(placed(purpose::kHorizontalText), Strings{"Museum"});
}

TEST_F(DynamiteTest, StreetNamesWinOverRoadNumbersAndBothOverHouseNumbers) {
  addTextDrawer(kLines, 0, purpose::kStreetName);
  addTextDrawer(kLines, 0, purpose::kRoadNumber);
  addTextDrawer(kLines, 0, purpose::kHouseNumber);
  // The name covers the line's middle, where its road number would start.
  add(kLines, 1, {{0, 100}, {200, 100}}, {u"Kirchstrasse", u"B27", {}, u""});
  // Without a name the road number takes the middle of a short line and
  // the house numbers at its end give way.
  add(kLines, 2, {{0, 400}, {60, 400}}, {u"", u"A1", {u"", u"", u"3", u"4"}, u""});
  ASSERT_TRUE(layOut(kLines));
  EXPECT_EQ(placed(purpose::kStreetName), Strings{"Kirchstrasse"});
  EXPECT_EQ(placed(purpose::kRoadNumber), Strings{"A1"});
  EXPECT_TRUE(placed(purpose::kHouseNumber).empty());
}

// One layer taken through a series of frames, each handed over after a
// change (or none): it must hold what a new layer places for the frame, and
// lay out again exactly when something changed.
TEST_F(DynamiteTest, AFrameHandedOverAgainKeepsItsLabelsAndAnyChangeLaysThemOutAgain) {
  addTextDrawer(kLines, 0, purpose::kStreetName);
  addTextDrawer(kIcons, 0, purpose::kHorizontalText);
  Entity& road = add(kLines, 1, {{0, 100}, {400, 100}}, {u"Kirchstrasse", u"", {}, u""});
  add(kLines, 2, {{0, 300}, {400, 340}}, {u"Mill Lane", u"", {}, u""});
  add(kIcons, 3, {{200, 200}}, {u"", u"", {}, u"Museum"});

  geometry::Box rect{0, 0, 1000, 1000};
  std::int32_t zoom = 1000;
  std::int32_t mode = LabelLayer::kFlat;
  std::vector<std::uint16_t> categories{kLines, kIcons};
  auto handOver = [&](Dynamite& layer) {
    layer.setMode(mode);
    layer.beginFrame(rect);
    for (std::uint16_t category : categories) {
      if (!layer.beginClass(category, 0, zoom)) continue;
      for (const auto& entity : entities_) {
        if (entity->record.category == category) layer.pushCandidate(entity->record);
      }
      layer.endClass();
    }
    layer.endFrame();
  };

  struct Step {
    const char* change;
    std::function<void(Dynamite&)> apply;
    bool laidOut;
  };
  const std::vector<Step> steps{
      {"none", [](Dynamite&) {}, false},
      {"a point moved by a pixel", [&](Dynamite&) { road.points[1].y = 101; }, true},
      {"none again", [](Dynamite&) {}, false},
      {"a text", [&](Dynamite&) { texts_.add(road.record, {u"Kirchweg", u"", {}, u""}); }, true},
      {"the label rectangle", [&](Dynamite&) { rect.maxY = 999; }, true},
      {"the zoom", [&](Dynamite&) { zoom = 1200; }, true},
      {"the mode", [&](Dynamite&) { mode = LabelLayer::kTilted; }, true},
      {"the fonts",
       [&](Dynamite&) { rendertest::scanFolders(setup_.pool().fonts, {rendertest::fontFolders().dejavu}); }, true},
      {"a class fewer", [&](Dynamite&) { categories = {kLines}; }, true},
      {"a class more", [&](Dynamite&) { categories = {kLines, kIcons}; }, true},
      {"a reset", [](Dynamite& layer) { layer.reset(); }, true},
  };
  CountingTexts counting(texts_);
  Dynamite layer(setup_, paint_, counting);
  handOver(layer);
  for (const Step& step : steps) {
    step.apply(layer);
    counting.asked = 0;
    handOver(layer);
    EXPECT_EQ(counting.asked > 0, step.laidOut) << step.change;
    Dynamite fresh(setup_, paint_, texts_);
    handOver(fresh);
    EXPECT_EQ(describe(layer.placer()), describe(fresh.placer())) << step.change;
    EXPECT_NE(describe(layer.placer()), "") << step.change;
  }
  EXPECT_NE(describe(layer.placer()).find("Kirchweg"), std::string::npos);
}

TEST_F(DynamiteTest, TheTiltedModePlacesEachNameOnce) {
  using laytext::paver;
  const paver& placer = layer_.placer();
  EXPECT_EQ(placer.param(paver::kOncePerName), 0);
  EXPECT_EQ(placer.param(paver::kOnceLift), 0);
  layer_.setMode(LabelLayer::kTilted);
  EXPECT_EQ(placer.param(paver::kOncePerName), 1);
  EXPECT_EQ(placer.param(paver::kOnceLift), 24);
  layer_.setMode(7);
  EXPECT_EQ(layer_.mode(), 7);
  EXPECT_EQ(placer.param(paver::kOncePerName), 1);
  layer_.setMode(LabelLayer::kFlat);
  EXPECT_EQ(placer.param(paver::kOncePerName), 0);
  EXPECT_EQ(placer.param(paver::kOnceLift), 0);
}

}  // namespace
}  // namespace crust
