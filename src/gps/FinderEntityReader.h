// rdstmc::FinderEntityReader: the traffic messages' entity reader over the
// map view's entity finder.
#ifndef AMBREL_GPS_FINDER_ENTITY_READER_H_
#define AMBREL_GPS_FINDER_ENTITY_READER_H_

#include "gps/TmcProcessor.h"

namespace magma {
class FindProcessor;
}  // namespace magma

namespace rdstmc {

class FinderEntityReader : public ATmcEntityReader {
 public:
  // The finder is not owned.
  explicit FinderEntityReader(magma::FindProcessor& finder) : finder_(finder) {}

  magma::MpvEntity readMpvEntity(const magma::MpvIds& ids) override;
  magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t areaCategory) override;

 private:
  magma::FindProcessor& finder_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_FINDER_ENTITY_READER_H_
