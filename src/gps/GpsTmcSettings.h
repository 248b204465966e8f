// What the GPS/TMC hub reads from the settings document ("/GPS" and
// "/TMC"; nothing is written back): the GPS source, the source of its own
// that TMC may have, the replay speed and the track autosave.
#ifndef AMBREL_GPS_GPS_TMC_SETTINGS_H_
#define AMBREL_GPS_GPS_TMC_SETTINGS_H_

#include <memory>
#include <string>

#include "gps/SourceSettings.h"

namespace beacon {
class Doc;
}  // namespace beacon

namespace gpstmc {

struct GpsTmcSettings {
  SourceSettings gps;
  // Present when TMC has a source of its own (a separate receiver, or the
  // file replay of mode 5).
  std::unique_ptr<SourceSettings> tmc;
  int replaySpeed = 0;
  bool autosave = false;
  // Ends in a separator.
  std::u16string autosaveDirectory;
};

// The TMC mode of a "/TMC/mode" text, compared exactly; 0 for any other.
int tmcModeOfText(const std::u16string& text);

GpsTmcSettings readGpsTmcSettings(const beacon::Doc& doc);

}  // namespace gpstmc

#endif  // AMBREL_GPS_GPS_TMC_SETTINGS_H_
