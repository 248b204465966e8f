// The on-screen keyboard: a child window that takes the place of a
// placeholder control of a page and types, by pointer or by the arrow and
// Enter keys, into an entry line of the same page (or, without one, into
// its own buffer of at most kBufferLimit characters).
//
// Five layouts (KeyboardLayout.h): letters, two national pages, numbers,
// digits and letters. Their characters come from the settings document at
// each layout build (a missing key logs a warning and gives the built-in
// string) unless the built-in switch is set. Shift starts on: letter keys
// show and type their capital. A press held for kLongPress ms types the
// other case of that one key once.
//
// After each typed character and each deletion the parent window gets
// WM_NOTIFY, sent, with wParam the keyboard's control id and lParam the
// buffer (a zero-ended char16_t string, not a notification header).
#ifndef AMBREL_APP_ON_SCREEN_KEYBOARD_H_
#define AMBREL_APP_ON_SCREEN_KEYBOARD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/KeyboardLayout.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace korvane {

class ResourceContainer;

class OnScreenKeyboard {
 public:
  static constexpr size_t kBufferLimit = 195;
  static constexpr uint32_t kLongPressTimer = 42;
  static constexpr uint32_t kLongPress = 800;  // ms

  // The first keyboard registers the window class "KorvaneKeyboard", the
  // last one destroyed unregisters it.
  explicit OnScreenKeyboard(ResourceContainer& context);
  ~OnScreenKeyboard();
  OnScreenKeyboard(const OnScreenKeyboard&) = delete;
  OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

  // Replaces `placeholder` (its rectangle in the parent and its control id)
  // with the keyboard window, which builds layout 0. False when the window
  // cannot be made.
  bool attach(platform::WindowHandle placeholder, bool landscape);
  // The entry line that receives the typing (kNoWindow: the own buffer).
  void setEntryLine(platform::WindowHandle entry) { entry_ = entry; }
  // When `text` differs from the buffer: the buffer and the entry line
  // take it.
  void setText(std::u16string_view text);
  // Rebuilds the keys for `layout` (nothing when current, unless `force`),
  // highlights the first key and repaints.
  void setLayout(int layout, bool force);
  // With an entry line: "bckspc" deletes the selection or the character
  // before the caret, any other text replaces the selection; the buffer
  // then takes the line's first line. Without one, the buffer takes the
  // change itself.
  void typeText(std::u16string_view text);
  // Draws the keyboard in `hdc`, or (null) in the window's own DC.
  void paint(platform::Dc* hdc);

  void setShift(bool shift);
  // Every layout uses its built-in characters while set.
  void setBuiltInLayouts(bool builtIn) { builtInLayouts_ = builtIn; }

  static bool isQwertyKeyboard(const ResourceContainer& context);
  static bool isKeyboardVisible(const ResourceContainer& context);

  platform::WindowHandle window() const { return window_; }
  const std::u16string& buffer() const { return buffer_; }
  int layout() const { return layout_; }
  bool shift() const { return shift_; }
  const KeyboardLayout& keys() const { return keys_; }
  int highlighted() const { return highlighted_; }
  // What the key types now: the capital when shift and the key's long-press
  // flag differ, else the lower case.
  const std::u16string& keyText(const KeyboardKey& key) const;

  // The keyboards that have a window, as JSON for the test driver's dump.
  static std::string dumpJson();

 private:
  static intptr_t windowProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);
  intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void buildLayout();
  void press(int index);
  void trackPointer(int x, int y);
  void onArrow(uint32_t virtualKey);
  void onCharacter(uintptr_t unit, intptr_t lParam);
  void notifyParent();
  void repaintKey(const KeyboardKey& key);
  void drawKey(platform::Dc& dc, const KeyboardKey& key, bool highlighted);
  int keyAt(int row, int column) const;

  platform::WindowHandle window_ = platform::kNoWindow;
  std::unique_ptr<platform::Font> characterFont_;  // kind 1
  std::unique_ptr<platform::Font> switchFont_;     // kind 2: the layout switches
  std::u16string buffer_;
  KeyboardLayout keys_;
  int layout_ = kLettersLayout;
  bool landscape_ = false;
  platform::WindowHandle entry_ = platform::kNoWindow;
  ResourceContainer& context_;
  bool shift_ = true;
  int highlighted_ = -1;
  bool builtInLayouts_ = false;
};

}  // namespace korvane

#endif  // AMBREL_APP_ON_SCREEN_KEYBOARD_H_
