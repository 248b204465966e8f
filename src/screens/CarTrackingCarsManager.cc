/*
 * Offers three actions on the tracking client's vehicles, handled by one event class that branches
 * on its action. Edit and delete first have a vehicle chosen through CarTrackingGui, while add
 * goes straight to editing with the new id. A failed save is learned from the client's
 * saveFailure(), read after the call that may have caused it. Stopping the tracking and clearing
 * the trail go through the gui, which keeps the map in step.
 */
#include "screens/CarTrackingCarsManager.h"

#include <string>

#include "app/MenuBuilder.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "platform/window.h"
#include "screens/CarTrackingGui.h"
#include "screens/SaveFailureMessage.h"
#include "screens/TrackingEntry.h"

namespace korvane {

namespace {

constexpr uint32_t kCarsManagerTitle = 223;
constexpr uint32_t kNameTitle = 270;
constexpr uint32_t kUnitIdTitle = 295;
constexpr uint32_t kDeleteTitle = 226;
constexpr uint32_t kDeleteQuestion = 493;
constexpr uint32_t kStopAndDeleteQuestion = 498;
constexpr uint32_t kVehicleInUse = 499;
// The message naming the unit id's form.
constexpr uint32_t kManagerTrackingTitle = 303;
constexpr uint32_t kUnitIdFormat = 486;
constexpr uint32_t kVehiclesNotSavedText = 504;
// The plain system beep.
constexpr unsigned kSimpleBeep = 0xFFFFFFFF;

}  // namespace

void CarTrackingCarsManager::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kCarsManagerTitle);
  builder.addItemIds(&add_, 224, 299, 0, 0, 0);
  builder.addItemIds(&edit_, 225, 317, 0, 0, 0);
  builder.addItemIds(&delete_, 226, 305, 0, 0, 0);
}

void CarTrackingCarsManager::ActionEvent::handle(platform::WindowHandle pageWindow) {
  tracking::ATracking& client = manager_.gui_.client();
  if (action_ == Action::kAdd) {
    const int32_t id = client.addVehicle();
    // An id above 0 is a new vehicle. Otherwise a message is shown only if the client gives a save
    // failure as the reason.
    if (id > 0) {
      manager_.editVehicle(id, pageWindow);
    } else if (!client.saveFailure().empty()) {
      showSaveFailure(manager_.context(), pageWindow, kVehiclesNotSavedText, client.saveFailure());
    }
    return;
  }
  const int id = manager_.gui_.chooseCar(pageWindow);
  if (id <= 0) return;
  if (action_ == Action::kEdit) {
    manager_.editVehicle(id, pageWindow);
    return;
  }
  manager_.deleteVehicle(id, pageWindow);
}

void CarTrackingCarsManager::deleteVehicle(int32_t id, platform::WindowHandle window) {
  tracking::ATracking& client = gui_.client();
  // The tracked vehicle is in use: tracking must stop before it can go.
  const bool tracked = client.trackedVehicle() == id;
  TranslatorRC& translator = *context().translator();
  MessageDialog question(context(), Dialog::kNextAndClose, 1);
  question.setTexts(translator.translateId(kDeleteTitle),
                    translator.translateId(tracked ? kStopAndDeleteQuestion : kDeleteQuestion) + u"\n" +
                        client.vehicleName(id));
  if (question.showModal(window) != kAnswerYes) return;
  // Done only after the yes, so declining leaves the tracking running.
  if (tracked) gui_.hideTrackedCars();
  if (client.removeVehicle(id)) {
    // A removal that could not be saved still counts as done; only the failure is told.
    if (!client.saveFailure().empty()) showSaveFailure(context(), window, kVehiclesNotSavedText, client.saveFailure());
    return;
  }
  MessageDialog refusal(context(), Dialog::kNextOnly, 0);
  refusal.setTextIds(kManagerTrackingTitle, kVehicleInUse);
  refusal.showModal(window);
}

// Works in two stages, each handed to the client on its own: when the unit id is cancelled, the
// new name stays. A name that could not be saved ends the editing before the unit id is asked.
void CarTrackingCarsManager::editVehicle(int32_t id, platform::WindowHandle window) {
  tracking::ATracking& client = gui_.client();
  const std::u16string name =
      askTrackingEntry(context(), window, kNameTitle, client.vehicleName(id), false, false, false);
  if (name.empty()) return;
  client.renameVehicle(id, name);
  if (!client.saveFailure().empty()) {
    showSaveFailure(context(), window, kVehiclesNotSavedText, client.saveFailure());
    return;
  }
  std::u16string unitId = client.vehicleUnitId(id);
  // Left only by an empty entry or by an id the client takes. unitId holds the last text typed, so
  // a new round starts from it.
  for (;;) {
    unitId = askTrackingEntry(context(), window, kUnitIdTitle, unitId, true, true, false);
    if (unitId.empty()) return;
    // The client starts the tracked vehicle's request again for another
    // unit; the trail then starts again with the new unit's positions.
    const bool newTrail = client.trackedVehicle() == id && client.vehicleUnitId(id) != unitId;
    // newTrail had to be worked out before this call, which replaces the id it compares with. For
    // the tracked vehicle, going from unit A to B gives true, and confirming A again gives false.
    if (client.setVehicleUnitId(id, unitId)) {
      if (newTrail) gui_.clearTrail();
      return;
    }
    if (!client.saveFailure().empty()) {
      // Asked again with what was typed, as after a unit id of the wrong form.
      showSaveFailure(context(), window, kVehiclesNotSavedText, client.saveFailure());
      continue;
    }
    // Reached when the id was refused without a save failure, which is taken to mean a wrong form.
    platform::messageBeep(kSimpleBeep);
    MessageDialog format(context(), Dialog::kNextOnly, 0);
    format.setTextIds(kManagerTrackingTitle, kUnitIdFormat);
    format.showModal(window);
  }
}

}  // namespace korvane
