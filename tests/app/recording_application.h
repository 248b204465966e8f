// An application interface that only counts updates, and a resource
// context filled for the button tests.
#ifndef AMBREL_TESTS_APP_RECORDING_APPLICATION_H_
#define AMBREL_TESTS_APP_RECORDING_APPLICATION_H_

#include <functional>
#include <memory>
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "platform_gui/language_library.h"
#include "support/services_key.h"

namespace apptest {

// Takes the application's place in tests: it counts updates, keeps the areas of partial ones, and
// answers the remaining calls by doing nothing or returning a fixed value. ButtonContext puts it
// into a resource context beside an English translator and the caller's layer and skin, so code
// given that context reaches it as its application. A test then reads the counters, or sets
// onUpdate to look at the state at the moment of an update.
class RecordingApplication : public korvane::AKorvaneApplication {
 public:
  // Full and partial updates together, because updateArea ends in update; the size of areas gives
  // the partial ones alone.
  int updates = 0;
  // The area of each partial update, in order.
  std::vector<platform::Rect> areas;
  // Runs at each update, before it is counted.
  std::function<void()> onUpdate;

  void update() override {
    // Calling an empty std::function throws, so the hook is optional only through this check.
    if (onUpdate) onUpdate();
    ++updates;
  }
  void updateArea(const platform::Rect& area) override {
    // Stored before update runs, so onUpdate already finds this area at the back of areas while
    // the count is still the old one.
    areas.push_back(area);
    update();
  }

  void setActiveDialog(platform::WindowHandle) override {}
  void closeActiveDialog() override {}
  void stopFollowingGps() override {}
  void showHighlight(std::uint32_t) override {}
  void showGotoPoint(TmPoint<int>, const std::u16string&, bool) override {}
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>&) override { return 0; }
  void redraw() override {}
  void present() override {}
  void refreshMap() override {}
  void showGpsSettings(platform::WindowHandle) override {}
  void showNavigationSettings(platform::WindowHandle) override {}
  void showTrackingSettings(platform::WindowHandle) override {}
  void showApplicationSettings(platform::WindowHandle) override {}
  void showScoutSettings(platform::WindowHandle) override {}
  void showSearch(platform::WindowHandle) override {}
  void showFavourites(platform::WindowHandle) override {}
  void showOdometer(platform::WindowHandle) override {}
  void showTrackedCars(platform::WindowHandle) override {}
  void showRouteTools(platform::WindowHandle) override {}
  void showNavigationMenu(TmPoint<int>) override {}
  void showBubble(TmPoint<int>) override {}
  void showTmcMessages(platform::WindowHandle) override {}
  void showTmcSettings(platform::WindowHandle) override {}
  bool setRoutingPointAt(TmPoint<int>, int, bool, const std::u16string&) override { return true; }
  bool setRoutingPointHere(const magma::MpvIds&, int, bool, const std::u16string&) override { return true; }
  bool canPlaceRoutingPoint(TmPoint<int>, const std::vector<magma::MpvIds>&) override { return true; }
  void findRoute() override {}
  // Fixed answers keep no state: the mode is still 0 after toggleNavigation, just as isRecording
  // and isNightMode stay false whatever was set. A test that needs a change to show must override
  // both sides.
  int navigationMode() override { return 0; }
  void toggleNavigation() override {}
  void updateGpsStatus() override {}
  int gpsState() override { return 0; }
  bool isRecording() override { return false; }
  void connectGps(bool) override {}
  void setRecording(bool) override {}
  void replay(platform::WindowHandle) override {}
  void resetInfoPanes() override {}
  void setOdometerCounter(int) override {}
  void resetOdometer(int) override {}
  void requestTrackedPositions(bool, platform::WindowHandle) override {}
  bool isTracking() override { return false; }
  bool locateCar(platform::WindowHandle) override { return false; }
  // Code that asks for the message board gets null here.
  rdstmc::ATmcMessageBoard* tmcMessageBoard() override { return nullptr; }
  void reconnectGps() override {}
  void setTmcDivertor(int) override {}
  int tunerFrequency() override { return 0; }
  void setTunerFrequency(int) override {}
  void tuneUp() override {}
  void tuneDown() override {}
  void autoTune(bool) override {}
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent*) override {}
  // Both arguments are left as they came, so the caller reads back whatever it put in; mapCentre
  // does the same.
  void getRdsStation(std::u16string&, bool&) override {}
  void applyCommand(const std::string&) override {}
  void mapCentre(TmPoint<int>&) override {}
  bool isNightMode() override { return false; }
  void setNightMode(bool) override {}
  void resetMapRotation() override {}
  void addFavourite(platform::WindowHandle, const std::u16string&, TmPoint<int>,
                    const std::vector<magma::MpvIds>&) override {}
  void showZoomButtons(bool, bool) override {}
  void showButtons(bool, bool) override {}
  void showButtonsForAWhile() override {}
};

// The program folder's English language library.
inline std::unique_ptr<platform::LanguageLibrary> openLanguage() {
  // Only takes the message open wants to write; it is dropped on return, and the caller has just
  // the pointer to go by.
  std::string error;
  return platform::LanguageLibrary::open(std::string(AMBREL_PROGRAM_DIR) + "/localisation", error);
}

// A context of the layer, the skin, the English translator and the
// recording application.
struct ButtonContext {
  // The context gets plain addresses. The layer and the skin belong to the caller and must outlive
  // this object; the translator and the application are members, already constructed when this
  // body runs.
  ButtonContext(korvane::Aurora& layer, platform::SkinLibrary& skin) {
    context.servicesForTests(kServicesTestKey).aurora = &layer;
    context.servicesForTests(kServicesTestKey).skinLibrary = &skin;
    context.servicesForTests(kServicesTestKey).translator = &translator;
    context.servicesForTests(kServicesTestKey).application = &application;
  }
  // A copy's context would still point at the translator and application of the object it was
  // copied from.
  ButtonContext(const ButtonContext&) = delete;
  ButtonContext& operator=(const ButtonContext&) = delete;

  // The order of these members counts: the translator is built from the language library, so the
  // library comes first, and the context, which points at the others, comes last and is destroyed
  // first.
  std::unique_ptr<platform::LanguageLibrary> language = openLanguage();
  korvane::TranslatorRC translator{language.get()};
  RecordingApplication application;
  korvane::ResourceContainer context;
};

}  // namespace apptest

#endif  // AMBREL_TESTS_APP_RECORDING_APPLICATION_H_
