// crust::DbInfoParams: the information source of the map-database info
// effector: a tie_deps::MpvDbInfo whose areas are found by the map's entity
// reader.
#ifndef AMBREL_USEROBJECTS_DB_INFO_PARAMS_H_
#define AMBREL_USEROBJECTS_DB_INFO_PARAMS_H_

#include <memory>
#include <string>
#include <vector>

#include "mapdata/MpvDbInfo.h"

class AtlasComposer;

namespace magma {
class FindProcessor;
}  // namespace magma

namespace tie {
class base;
}  // namespace tie

namespace crust {

class DbInfoParams : public tie_deps::AMpvDbInfo {
 public:
  // Finds the first area of a category around an entity's representative
  // point through the entity reader (not owned).
  class MpvIdsCbk : public tie_deps::AFindMpvIdsCallback {
   public:
    explicit MpvIdsCbk(magma::FindProcessor& finder) : finder_(finder) {}
    magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t category) override;

   private:
    magma::FindProcessor& finder_;
  };

  // The information list over the base, the configuration and the atlas,
  // with the areas of categories 31 and 32 when `withAreas`. Nothing is
  // owned but what is made here.
  DbInfoParams(tie::base& base, tie_deps::DbsConfig& config, const AtlasComposer& atlas,
               magma::FindProcessor& finder, bool withAreas = false);
  // Deletes the callback, then the information list.
  ~DbInfoParams() override;

  void infoCaptions(std::vector<std::u16string>& out) override;
  void infoNames(std::vector<std::u16string>& out) override;
  std::vector<std::u16string> info(const magma::MpvIdsEx& ids) override;

 private:
  std::unique_ptr<tie_deps::MpvDbInfo> mpvDbInfo_;
  std::unique_ptr<MpvIdsCbk> idsCallback_;
};

}  // namespace crust

#endif  // AMBREL_USEROBJECTS_DB_INFO_PARAMS_H_
