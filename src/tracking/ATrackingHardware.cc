/*
 * Supplies the default answers of a tracking hardware and the plumbing between a family's code and
 * its owner. A family publishes its actions and overrides what it supports; the report methods
 * then pass its events straight to the callbacks, on the calling thread. No lock guards the
 * callbacks or the action list, so setting a callback must not overlap with a run that reports
 * through it.
 */
#include "tracking/ATrackingHardware.h"

namespace thd {

std::unique_ptr<ATrackingHardwareSettings> ATrackingHardware::createSettings() const {
  return nullptr;
}

bool ATrackingHardware::canLocateOverSerial() const { return false; }
bool ATrackingHardware::canLocateThroughServer() const { return false; }
bool ATrackingHardware::canDownloadHistory() const { return false; }
bool ATrackingHardware::canEditUnitSettings() const { return false; }

std::vector<PropertyDefinition> ATrackingHardware::propertyDefinitions() const { return {}; }

// A family that doesn't override this accepts any action, vehicle list and device type, an empty
// list included.
bool ATrackingHardware::canRun(const TrackingHardwareAction&, const std::vector<vehicles::Vehicle*>&, int) {
  return true;
}

bool ATrackingHardware::connect(const TrackingHardwareAction&, device::ADevice&, vehicles::Vehicle*, bool,
                                const tracking::TrackingConnection*) {
  return true;
}

void ATrackingHardware::actionEnded(const TrackingHardwareAction&) {}

int ATrackingHardware::unsolicitedMessage(device::ADevice&, vehicles::Vehicle*, const uint8_t*, size_t) { return 0; }

// The result points into `actions_`, so publishing another action may leave it dangling. Names are
// compared exactly, case included.
const TrackingHardwareActionDefinition* ATrackingHardware::findActionDefinition(std::string_view name) const {
  for (const TrackingHardwareActionDefinition& definition : actions_) {
    if (definition.name == name) return &definition;
  }
  return nullptr;
}

void ATrackingHardware::setProgressCallback(ProgressCallback callback, void* userData) {
  // Function and user data are replaced together; passing a null function switches the reports off
  // again.
  progress_ = {callback, userData};
}
void ATrackingHardware::setErrorCallback(ErrorCallback callback, void* userData) { error_ = {callback, userData}; }
void ATrackingHardware::setNoticeCallback(NoticeCallback callback, void* userData) { notice_ = {callback, userData}; }
void ATrackingHardware::setQuestionCallback(QuestionCallback callback, void* userData) {
  question_ = {callback, userData};
}
void ATrackingHardware::setPositionsCallback(PositionsCallback callback, void* userData) {
  positions_ = {callback, userData};
}

void ATrackingHardware::publishAction(const TrackingHardwareActionDefinition& definition) {
  actions_.push_back(definition);
}

void ATrackingHardware::reportProgress(const TrackingHardwareAction& action, std::u16string_view text,
                                       bool continuation) const {
  // The text is only a view, so a callback that keeps it beyond the call must copy it.
  if (progress_.function != nullptr) progress_.function(action, text, continuation, progress_.userData);
}

void ATrackingHardware::reportError(const TrackingHardwareAction& action, std::u16string_view text) const {
  if (error_.function != nullptr) error_.function(action, text, error_.userData);
}

void ATrackingHardware::reportNotice(std::u16string_view text) const {
  if (notice_.function != nullptr) notice_.function(text, notice_.userData);
}

void ATrackingHardware::reportPositions(const std::vector<PositionChange>& changes) const {
  if (positions_.function != nullptr) positions_.function(changes, positions_.userData);
}

bool ATrackingHardware::ask(std::u16string_view text, bool unanswered) const {
  // Without a callback nobody can answer, so the caller chooses which answer lets its run go on.
  if (question_.function == nullptr) return unanswered;
  return question_.function(text, 1, question_.userData);
}

}  // namespace thd
