// tie_deps::MpvDbInfo: the information list of a map entity for the info
// screens: the lookup texts of its database record, or, for an entity
// without one, the texts of its table with the names of the areas it lies
// in. Areas are found through a callback, so that the caller chooses how
// entities are searched.
#ifndef AMBREL_MAPDATA_MPVDBINFO_H_
#define AMBREL_MAPDATA_MPVDBINFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/AMpvDbInfo.h"
#include "mapdata/Convert.h"
#include "mapdata/Lookup.h"
#include "mapdata/MpvData.h"

class AtlasComposer;

namespace tie {
class base;
}  // namespace tie

namespace tie_deps {

class DbsConfig;

class MpvDbInfo : public AMpvDbInfo {
 public:
  // Binds a lookup of the table prefix "L" to the base and the
  // configuration and opens a converter on the atlas (which must also be an
  // AtlasCategoriser; else nolt::exception). The area positions follow from
  // the column names of the definition with key 1: area09_name and
  // area08_name together give one unused position, then the area of
  // category 34, then area07_name and area01_name the areas of categories 31
  // and 32 with `withAreas`, unused positions without. The callback is not
  // owned and may be null (no area is then found).
  MpvDbInfo(tie::base& base, DbsConfig& config, const AtlasComposer& atlas, bool withAreas,
            AFindMpvIdsCallback* callback);

  // The captions and the names of the lookup definition with key 1.
  void infoCaptions(std::vector<std::u16string>& out) override;
  void infoNames(std::vector<std::u16string>& out) override;
  // For an entity with a database record (flag 0x08): the texts of its
  // first record, none when it converts to none. Otherwise the texts of row
  // 0 of its category's table with "" inserted at position 1, then one text
  // per area position: the name (second text) of the area found there, ""
  // for an unused position, when none is found, or when the area has no
  // record or no name.
  std::vector<std::u16string> info(const MpvIdsEx& ids) override;

 private:
  std::u16string areaName(const MpvIdsEx& ids, uint32_t category);

  Lookup lookup_;
  Convert convert_;
  AFindMpvIdsCallback* idsCallback_;
  // One per information position after the first two; 0: unused.
  std::vector<uint32_t> areaCategories_;
  // The key of the lookup definition that names the columns.
  uint32_t purpose_;
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_MPVDBINFO_H_
