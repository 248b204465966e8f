// gpstmc::AGpsSourceFactory: how the GPS/TMC hub builds its receiver
// sources from their settings. The program's factory builds the real ones:
// the receiver-library source for TMC modes 2 and 6, the TMC file replay
// for mode 5, the serial source otherwise.
#ifndef AMBREL_GPS_GPS_SOURCE_FACTORY_H_
#define AMBREL_GPS_GPS_SOURCE_FACTORY_H_

#include <memory>

#include "gps/ComSource.h"

namespace gpstmc {

class AGpsSourceFactory {
 public:
  virtual ~AGpsSourceFactory() = default;
  // The source of GPS fixes (and TMC when its settings have a TMC mode).
  virtual std::unique_ptr<ComSource> makeGpsSource(const SourceSettings& settings) = 0;
  // A source of TMC alone.
  virtual std::unique_ptr<rdstmc::ARdsTmcSource> makeTmcSource(const SourceSettings& settings) = 0;
};

class RealSourceFactory : public AGpsSourceFactory {
 public:
  std::unique_ptr<ComSource> makeGpsSource(const SourceSettings& settings) override;
  std::unique_ptr<rdstmc::ARdsTmcSource> makeTmcSource(const SourceSettings& settings) override;
};

// True for the TMC modes served by the receiver library.
inline bool isLibraryTmcMode(int mode) {
  return mode == SourceSettings::kTmcLibrary || mode == SourceSettings::kTmcNavilock;
}

}  // namespace gpstmc

#endif  // AMBREL_GPS_GPS_SOURCE_FACTORY_H_
