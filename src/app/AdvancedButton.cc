/*
 * Ties a sprite of the drawing layer to a three-state button. Pointer events reach the nested
 * listener, which changes the state, reapplies the opacity and has the application update;
 * setState by itself leaves the sprite's opacity alone until applyState runs.
 */
#include "app/AdvancedButton.h"

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"

namespace korvane {
namespace {

constexpr int kButtonZ = 255;
// Indexed by State, so the order must follow the enum.
constexpr int kStateOpacity[] = {96, 128, 0};
constexpr uint32_t kPlainOutline = 0xFFFFFF;

}  // namespace

AdvancedButton::AdvancedButton(ResourceContainer& context, int x, int y, int width, int height, int skinId,
                               const std::u16string& caption)
    : context_(context),
      sprite_(context.aurora()->createSprite(width, height, kButtonZ)),
      caption_(context.translator()->translateText(caption)) {
  try {
    setSkin(skinId);
  } catch (...) {
    // No destructor runs for a button that failed: its sprite goes here.
    context_.aurora()->removeSprite(sprite_);
    throw;
  }
  sprite().setPosition(x, y, kAnchorScreen);
  sprite().setListener(&spriteEvent_);
}

// The stored position must still be valid here: nothing else may remove this sprite while the
// button lives.
AdvancedButton::~AdvancedButton() { context_.aurora()->removeSprite(sprite_); }

void AdvancedButton::setSkin(int skinId) {
  if (skinId != 0) {
    sprite().drawSkin(0, 0, skinId, *context_.skinLibrary());
  } else {
    const platform::Surface& picture = sprite().surface();
    sprite().fillRect(0);
    // For a 40 x 30 sprite the outline rectangle runs from (2, 2) to (38, 28).
    sprite().drawRect(platform::Rect{2, 2, picture.width() - 2, picture.height() - 2}, kPlainOutline);
  }
  applyState();
}

void AdvancedButton::setPosition(int x, int y) { sprite().setPosition(x, y, kAnchorScreen); }

platform::Rect AdvancedButton::bounds() const { return sprite().bounds(); }

bool AdvancedButton::isShown() const { return sprite().isShown(); }

void AdvancedButton::show() { sprite().show(); }

void AdvancedButton::hide() { sprite().hide(); }

void AdvancedButton::applyState() { sprite().setOpacity(kStateOpacity[state_]); }

void AdvancedButton::SpriteEvent::onPointer(int kind) {
  // A press under way when the owner disables the button ends without a released event, as its up
  // is dropped here.
  if (button_.state_ == kDisabled) return;
  switch (kind) {
    case kPointerDown:
      button_.state_ = kPressed;
      break;
    case kPointerUp:
      // Set before the handler runs, so a handler that disables the button is not overwritten and
      // applyState below uses its choice.
      button_.state_ = kNormal;
      if (button_.releasedEvent_ != nullptr) button_.releasedEvent_->onReleased();
      break;
    case kPointerCancel:
      button_.state_ = kNormal;
      break;
    default:
      return;
  }
  button_.applyState();
  button_.context_.application()->update();
}

}  // namespace korvane
