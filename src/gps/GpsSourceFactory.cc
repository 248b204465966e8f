/*
 * Chooses the source class from the TMC mode alone; the file mode gives the replay only through
 * makeTmcSource, while makeGpsSource answers a serial source for it.
 */
#include "gps/GpsSourceFactory.h"

#include "gps/FileTmcSource.h"
#include "gps/GenericComSource.h"
#include "gps/GnsComSource.h"

namespace gpstmc {

std::unique_ptr<ComSource> RealSourceFactory::makeGpsSource(const SourceSettings& settings) {
  if (isLibraryTmcMode(settings.tmcMode)) return std::make_unique<GnsComSource>(settings);
  return std::make_unique<GenericComSource>(settings);
}

std::unique_ptr<rdstmc::ARdsTmcSource> RealSourceFactory::makeTmcSource(const SourceSettings& settings) {
  if (settings.tmcMode == SourceSettings::kTmcFile) return std::make_unique<rdstmc::FileTmcSource>(settings.path);
  return makeGpsSource(settings);
}

}  // namespace gpstmc
