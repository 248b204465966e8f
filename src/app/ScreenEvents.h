// Screen actions: small objects a screen holds and its pages call. Each
// keeps a pointer to its screen; the page that calls it does not own it.
#ifndef AMBREL_APP_SCREEN_EVENTS_H_
#define AMBREL_APP_SCREEN_EVENTS_H_

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace korvane {

class AEvent {
 public:
  virtual ~AEvent() = default;
  virtual void handle(platform::WindowHandle pageWindow) = 0;
};

// With the narrow key of a list row.
class ADataEvent {
 public:
  virtual ~ADataEvent() = default;
  virtual void handle(platform::WindowHandle window, const std::string& key) = 0;
};

// With a typed text.
class AWDataEvent {
 public:
  virtual ~AWDataEvent() = default;
  virtual void handle(platform::WindowHandle window, const std::u16string& text) = 0;
};

// Ends the screen (the host dialog) that shows the page with `result`.
void endScreenOfPage(platform::WindowHandle pageWindow, intptr_t result);
// Actions that call a member of their screen, so a screen declares each
// of its actions as one member.
template <class Screen>
class BoundEvent final : public AEvent {
 public:
  using Handler = void (Screen::*)(platform::WindowHandle);
  BoundEvent(Screen& screen, Handler handler) : screen_(screen), handler_(handler) {}
  void handle(platform::WindowHandle pageWindow) override { (screen_.*handler_)(pageWindow); }

 private:
  Screen& screen_;
  Handler handler_;
};

template <class Screen>
class BoundDataEvent final : public ADataEvent {
 public:
  using Handler = void (Screen::*)(platform::WindowHandle, const std::string&);
  BoundDataEvent(Screen& screen, Handler handler) : screen_(screen), handler_(handler) {}
  void handle(platform::WindowHandle window, const std::string& key) override { (screen_.*handler_)(window, key); }

 private:
  Screen& screen_;
  Handler handler_;
};

template <class Screen>
class BoundWDataEvent final : public AWDataEvent {
 public:
  using Handler = void (Screen::*)(platform::WindowHandle, const std::u16string&);
  BoundWDataEvent(Screen& screen, Handler handler) : screen_(screen), handler_(handler) {}
  void handle(platform::WindowHandle window, const std::u16string& text) override {
    (screen_.*handler_)(window, text);
  }

 private:
  Screen& screen_;
  Handler handler_;
};

}  // namespace korvane

#endif  // AMBREL_APP_SCREEN_EVENTS_H_
