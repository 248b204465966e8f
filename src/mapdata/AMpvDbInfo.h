// tie_deps::AMpvDbInfo: the information list of a map entity (its lookup
// texts, then the names of the areas it lies in), as profiles and traffic
// messages ask for it; tie_deps::AFindMpvIdsCallback finds the entity of a
// category at another entity's position for it.
#ifndef AMBREL_MAPDATA_AMPVDBINFO_H_
#define AMBREL_MAPDATA_AMPVDBINFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/MpvData.h"

namespace tie_deps {

class AFindMpvIdsCallback {
 public:
  virtual ~AFindMpvIdsCallback() = default;
  // The ids of the entity of `category` at `ids`' position; sheet 0xFFFF
  // when there is none.
  virtual magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t category) = 0;
};

class AMpvDbInfo {
 public:
  // The captions and the column names of the information list.
  virtual void infoCaptions(std::vector<std::u16string>& out) = 0;
  virtual void infoNames(std::vector<std::u16string>& out) = 0;
  // The information list of a map entity.
  virtual std::vector<std::u16string> info(const magma::MpvIdsEx& ids) = 0;
  virtual ~AMpvDbInfo() = default;
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_AMPVDBINFO_H_
