// The common base of the receiver sources: a hidden message window of the
// class "combinedsrc_wnd_cls" on the thread that builds the source (the GUI
// thread), and the events the source raises there towards its GPS sink and
// TMC listener. Whatever a source's workers produce reaches the GUI thread as
// messages to this window.
#ifndef AMBREL_GPS_COM_SOURCE_H_
#define AMBREL_GPS_COM_SOURCE_H_

#include <cstdint>

#include "gps/ARdsTmcSource.h"
#include "gps/SourceSettings.h"
#include "platform/window.h"

struct GpsFixRecord;

namespace gpstmc {

class ComSource : public rdstmc::ARdsTmcSource {
 public:
  static constexpr char16_t kWindowClass[] = u"combinedsrc_wnd_cls";

  // The GPS sink; the base versions do nothing.
  class AGpsEvent {
   public:
    virtual ~AGpsEvent() = default;
    // `fix` is valid only during the call.
    virtual void onGpsData(const GpsFixRecord* fix);
    virtual void onCantConnect();
    virtual void onTimeout();
  };

  // Hears the frequency (100 kHz units) of a station that may carry TMC.
  class AFrqChangedEvent {
   public:
    virtual ~AFrqChangedEvent() = default;
    virtual void onFrequencyChanged(int frequency) = 0;
  };

  // Copies the settings, registers the window class (the first time in the
  // process, never again even when that fails) and creates the hidden
  // window, whose handle goes into the settings copy. A failure is logged;
  // the source then has no window and nothing reaches the GUI thread.
  explicit ComSource(const SourceSettings& settings);
  // Frees the payloads still queued for the window, then destroys it.
  ~ComSource() override;

  virtual void setGpsEventSink(AGpsEvent* sink) { sink_ = sink; }
  // The window's messages, on the GUI thread; answers the message result.
  virtual intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) = 0;
  // Pass on to the TMC listener or the GPS sink, when set.
  virtual void onRdsGroup(const RdsGroup* group);
  virtual void onGpsData(const GpsFixRecord* fix);
  virtual void onCantConnect();
  virtual void onTimeout();

  platform::WindowHandle window() const { return settings_.window; }
  const SourceSettings& settings() const { return settings_; }

 protected:
  SourceSettings settings_;

 private:
  static intptr_t classProcedure(platform::WindowHandle window, uint32_t message,
                                 uintptr_t wParam, intptr_t lParam);

  AGpsEvent* sink_ = nullptr;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_COM_SOURCE_H_
