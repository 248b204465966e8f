// The tuner screen of the receivers whose library drives an FM tuner: it
// shows the station and frequency (refreshed every 2 s and after each
// action), tunes up and down, tunes to a typed frequency of 87.5 to 108.0
// MHz, and switches the automatic station search on and off.
// "/TMC/frequency" (kHz, created when missing) follows: 0 while the search
// is on, else each station the tuner reports. The timer and the station
// listener live exactly as long as the screen. Everything goes through the
// application's tuner operations. Built on the stack and run modally; GUI
// thread.
#ifndef AMBREL_SCREENS_TMC_TUNER_DIALOG_H_
#define AMBREL_SCREENS_TMC_TUNER_DIALOG_H_

#include <optional>
#include <string_view>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "foundation/utility/timer.h"
#include "gps/ComSource.h"

namespace korvane {

class TunerPage;

class TmcTunerDialog : public ClassicWizard {
 public:
  // The search is on when "/TMC/frequency" reads 0 (its default).
  explicit TmcTunerDialog(ResourceContainer& context);
  // Stops the timer and clears the station listener, however the screen
  // went away.
  ~TmcTunerDialog() override;

  // A typed frequency in tenths of MHz, rounded up: the text must be a
  // decimal number ("87.45", "101") and nothing else. Empty when it is not.
  static std::optional<int> tenthsOfMhz(std::u16string_view text);

  void createPages() override;
  void onOk(platform::WindowHandle host) override;

  bool isAutomatic() const { return automatic_; }

 private:
  class StationEvent final : public gpstmc::ComSource::AFrqChangedEvent {
   public:
    explicit StationEvent(TmcTunerDialog& screen) : screen_(screen) {}
    void onFrequencyChanged(int frequency) override { screen_.onStationChanged(frequency); }

   private:
    TmcTunerDialog& screen_;
  };
  class TickEvent final : public utility::ATickEvent {
   public:
    explicit TickEvent(TmcTunerDialog& screen) : screen_(screen) {}
    void tick() override { screen_.refresh(); }

   private:
    TmcTunerDialog& screen_;
  };

  void refresh();
  void tuneUp(platform::WindowHandle);
  void tuneDown(platform::WindowHandle);
  void enterFrequency(platform::WindowHandle);
  void toggleAutomatic(platform::WindowHandle);
  void onStationChanged(int frequency);
  void stopListening();

  BoundEvent<TmcTunerDialog> tuneUpEvent_{*this, &TmcTunerDialog::tuneUp};
  BoundEvent<TmcTunerDialog> tuneDownEvent_{*this, &TmcTunerDialog::tuneDown};
  BoundEvent<TmcTunerDialog> setFrqEvent_{*this, &TmcTunerDialog::enterFrequency};
  BoundEvent<TmcTunerDialog> autoFrqEvent_{*this, &TmcTunerDialog::toggleAutomatic};
  StationEvent frqChangedEvent_{*this};
  TickEvent tickEvent_{*this};
  utility::Timer timer_;
  TunerPage* page_ = nullptr;  // owned by the screen
  bool automatic_;
  bool listening_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TMC_TUNER_DIALOG_H_
