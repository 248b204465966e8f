// The on-map skin button: one sprite at z 255 that shows the button's
// state by its opacity (normal 96, pressed 128, disabled 0: neither drawn
// nor hit) and reports a completed tap through a released event.
#ifndef AMBREL_APP_ADVANCED_BUTTON_H_
#define AMBREL_APP_ADVANCED_BUTTON_H_

#include <string>

#include "app/ASprite.h"
#include "app/Aurora.h"

namespace korvane {

class ResourceContainer;

class AdvancedButton {
 public:
  class ButtonReleasedEvent {
   public:
    virtual ~ButtonReleasedEvent() = default;
    virtual void onReleased() = 0;
  };

  enum State { kNormal = 0, kPressed = 1, kDisabled = 2 };

  // A width x height sprite of the context's layer at (x, y) on the screen
  // with skin `skinId` (see setSkin); the caption is translated by text. A
  // missing skin throws as ASprite::drawSkin does, leaving no sprite behind.
  AdvancedButton(ResourceContainer& context, int x, int y, int width, int height, int skinId,
                 const std::u16string& caption);
  // Removes the sprite from the layer.
  ~AdvancedButton();
  AdvancedButton(const AdvancedButton&) = delete;
  AdvancedButton& operator=(const AdvancedButton&) = delete;

  // Called after a tap released inside (not owned; null: none).
  void setReleasedEvent(ButtonReleasedEvent* event) { releasedEvent_ = event; }
  // Draws skin `skinId` over the picture, or for 0 a black picture with a
  // white outline inset by 2; then applies the state.
  void setSkin(int skinId);
  void setPosition(int x, int y);
  platform::Rect bounds() const;
  bool isShown() const;
  void show();
  void hide();
  // The owner disables and enables the button: setState, then applyState.
  void setState(State state) { state_ = state; }
  State state() const { return state_; }
  void applyState();
  const std::u16string& caption() const { return caption_; }
  int opacity() const { return sprite().opacity(); }
  // The skin last drawn, 0 for the plain look.
  int skin() const { return sprite().lastSkin(); }

 private:
  // Down presses, up releases (the released event runs first), cancel
  // releases silently; each then applies the state and updates the
  // screen. Moves and a disabled button do nothing.
  class SpriteEvent : public ASprite::ASpriteEvent {
   public:
    explicit SpriteEvent(AdvancedButton& button) : button_(button) {}
    void onPointer(int kind) override;

   private:
    AdvancedButton& button_;
  };

  Sprite& sprite() const { return **sprite_; }

  ResourceContainer& context_;
  Aurora::SpritePosition sprite_;
  std::u16string caption_;
  SpriteEvent spriteEvent_{*this};
  State state_ = kNormal;
  ButtonReleasedEvent* releasedEvent_ = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_APP_ADVANCED_BUTTON_H_
