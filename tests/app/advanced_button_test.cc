// The on-map skin button: its look by state, taps reported once, and the
// skin ids it draws.
#include <gtest/gtest.h>

#include "app/AdvancedButton.h"
#include "app/layer_fixture.h"
#include "app/recording_application.h"

namespace {

using korvane::AdvancedButton;

// Stores the sprite's opacity at the moment of each release event, which shows whether the event
// came before or after the look was restored. It keeps a reference, so the sprite must outlive it.
class Released : public AdvancedButton::ButtonReleasedEvent {
 public:
  explicit Released(const korvane::Sprite& sprite) : sprite_(sprite) {}
  void onReleased() override { opacities.push_back(sprite_.opacity()); }
  std::vector<int> opacities;

 private:
  const korvane::Sprite& sprite_;
};

class AdvancedButtonTest : public apptest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    context_ = std::make_unique<apptest::ButtonContext>(*layer_, *skin_);
    button_ = std::make_unique<AdvancedButton>(context_->context, 100, 100, 80, 80, 103, u"");
  }
  // The button goes first, while the layer that holds its sprite still exists. A test that has
  // already reset it loses nothing, as resetting an empty pointer has no effect.
  void TearDown() override { button_.reset(); }
  // Valid only while the layer holds a sprite; with an empty list the dereference is undefined.
  const korvane::Sprite& sprite() const { return **layer_->sprites().begin(); }

  std::unique_ptr<apptest::ButtonContext> context_;
  std::unique_ptr<AdvancedButton> button_;
};

TEST_F(AdvancedButtonTest, TapInsideIsReportedOnceBeforeTheLookIsRestored) {
  Released released(sprite());
  button_->setReleasedEvent(&released);
  std::vector<int> opacityAtUpdate;
  context_->application.onUpdate = [&] { opacityAtUpdate.push_back(sprite().opacity()); };
  EXPECT_EQ(sprite().opacity(), 96);
  layer_->dispatchPointer(120, 120, korvane::kPointerDown);
  layer_->dispatchPointer(130, 130, korvane::kPointerMove);
  layer_->dispatchPointer(130, 130, korvane::kPointerUp);
  // A single entry means a single event, and 128 is the pressed opacity, so the listener ran
  // before the change back to 96. The updates saw the pressed look first and the restored one
  // second.
  EXPECT_EQ(released.opacities, std::vector<int>{128});
  EXPECT_EQ(opacityAtUpdate, (std::vector<int>{128, 96}));
  EXPECT_EQ(sprite().opacity(), 96);
}

TEST_F(AdvancedButtonTest, ReleaseOutsideRestoresWithoutTheEvent) {
  Released released(sprite());
  button_->setReleasedEvent(&released);
  layer_->dispatchPointer(120, 120, korvane::kPointerDown);
  layer_->dispatchPointer(10, 10, korvane::kPointerMove);
  layer_->dispatchPointer(10, 10, korvane::kPointerUp);
  EXPECT_TRUE(released.opacities.empty());
  EXPECT_EQ(sprite().opacity(), 96);
  // As many updates as a completed tap causes.
  EXPECT_EQ(context_->application.updates, 2);
}

TEST_F(AdvancedButtonTest, MovesAloneDoNothing) {
  layer_->dispatchPointer(120, 120, korvane::kPointerMove);
  layer_->dispatchPointer(121, 121, korvane::kPointerMove);
  EXPECT_EQ(context_->application.updates, 0);
  EXPECT_EQ(sprite().opacity(), 96);
}

TEST_F(AdvancedButtonTest, SkinsAreRecordedAndAMissingOneLeavesThePicture) {
  button_->setSkin(479);
  EXPECT_NE(layer_->dumpJson().find("\"skin\": 479"), std::string::npos);
  korvane::Sprite& picture = **layer_->sprites().begin();
  const platform::Surface before(picture.surface());
  try {
    picture.drawSkin(0, 0, 79999, *skin_);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: cannot create sprite surface from resource: 79999");
  }
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) ASSERT_EQ(picture.surface().pixel(x, y), before.pixel(x, y));
  }
  // The failed draw must not replace the recorded id either.
  EXPECT_EQ(picture.lastSkin(), 479);
}

TEST_F(AdvancedButtonTest, AButtonWithAMissingSkinLeavesNoSprite) {
  EXPECT_THROW(AdvancedButton(context_->context, 0, 0, 10, 10, 79999, u""), std::exception);
  // The one left is the fixture's own button. C++ runs no destructor for an object whose
  // constructor throws, so the failing constructor itself has to leave no sprite behind.
  EXPECT_EQ(layer_->sprites().size(), 1u);
}

TEST_F(AdvancedButtonTest, DestructorRemovesTheSprite) {
  button_.reset();
  EXPECT_TRUE(layer_->sprites().empty());
}

}  // namespace
