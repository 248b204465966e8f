// The drawing layer of the app tests: an 800 x 480 work area at 96 dpi and
// the build's VGA skin.
#ifndef AMBREL_TESTS_APP_LAYER_FIXTURE_H_
#define AMBREL_TESTS_APP_LAYER_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Aurora.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/skin_library.h"

namespace apptest {

inline std::unique_ptr<platform::SkinLibrary> openSkin(const std::string& folderName) {
  std::string error;
  std::unique_ptr<platform::SkinLibrary> skin =
      platform::SkinLibrary::open(std::string(AMBREL_PROGRAM_DIR) + "/" + folderName, error);
  EXPECT_NE(skin, nullptr) << error;
  return skin;
}

// Sets the 800 x 480 screen at 96 dpi.
inline void useWideScreen() {
  korvane::setWorkArea(platform::Rect{0, 0, 800, 480}, false);
  korvane::setScreenDpi(96, 96);
}

// A layer over the VGA skin, shared by a suite (read-only skin images).
class LayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    useWideScreen();
    skin_ = openSkin("gfxVGA").release();
  }
  static void TearDownTestSuite() {
    delete skin_;
    skin_ = nullptr;
  }
  void SetUp() override {
    useWideScreen();
    layer_ = std::make_unique<korvane::Aurora>(*skin_);
  }

  korvane::Sprite& add(int width, int height, int z, int x, int y) {
    korvane::Sprite& sprite = **layer_->createSprite(width, height, z);
    sprite.setPosition(x, y, korvane::kAnchorScreen);
    return sprite;
  }
  uint16_t pixel(int x, int y) { return layer_->backBuffer().pixel(x, y); }

  static platform::SkinLibrary* skin_;
  std::unique_ptr<korvane::Aurora> layer_;
};

inline platform::SkinLibrary* LayerTest::skin_ = nullptr;

}  // namespace apptest

#endif  // AMBREL_TESTS_APP_LAYER_FIXTURE_H_
