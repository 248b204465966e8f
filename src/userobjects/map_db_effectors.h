// The effectors that reach the search database behind the map:
// "effectorDataConversion" converts between database ids and map ids,
// "effectorObjLookup" gives the texts of a database record and the names and
// captions of the lookup definitions, "EffectorMpvDbInfo" the information
// list of a map entity. The user-object manager makes and binds them once.
#ifndef AMBREL_USEROBJECTS_MAP_DB_EFFECTORS_H_
#define AMBREL_USEROBJECTS_MAP_DB_EFFECTORS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "mapdata/Convert.h"
#include "mapdata/Lookup.h"
#include "userobjects/effector.h"

class AtlasComposer;

namespace magma {
class FindProcessor;
}  // namespace magma

namespace tie {
class base;
}  // namespace tie

namespace tie_deps {
class AMpvDbInfo;
class DbsConfig;
}  // namespace tie_deps

namespace kanagom {

// 0 "dbs2mpv" (database ids) -> the map ids of the records; 1 "mpv2dbs"
// (extended map ids) -> their database ids; both in the converter's order.
// Every code is refused (false, nothing written) until bound to an atlas.
class effectorDataConversion : public effector {
 public:
  effectorDataConversion();
  // Opens the converter on the atlas, which must also be an
  // AtlasCategoriser (else nolt::exception).
  void bindAtlas(const AtlasComposer& atlas);

  std::string name() const override;
  // Writes results[0]; false for a code outside the table.
  bool run(std::int32_t code, cursorSlot& cursor, const argList& args, const resultList& results) override;
  // Whether the converter is open, whatever the code.
  bool isValidOp(std::int32_t code, const cursorSlot& cursor) const override;

 private:
  tie_deps::Convert convert_;
};

// 0 "dbs2info" (database id) -> the record's texts; 1 "dbs2ids" (key) ->
// the name of the lookup definition with that key and its column names; 2
// "dbs2names" (key) -> "Type" and the definition's column captions.
class effectorObjLookup : public effector {
 public:
  effectorObjLookup();
  // Binds the lookup to the definitions of the table prefix "L".
  void bind(tie::base& base, tie_deps::DbsConfig& config);

  std::string name() const override;
  // Writes results[0]; false for a code outside the table.
  bool run(std::int32_t code, cursorSlot& cursor, const argList& args, const resultList& results) override;
  // Whether the lookup holds a definition, whatever the code.
  bool isValidOp(std::int32_t code, const cursorSlot& cursor) const override;

 private:
  tie_deps::Lookup lookup_;
};

// 0 "mpv2info" (extended map ids) -> the entity's information list; 1
// "mpv2ids" -> "type" and the names of the list's columns. Unbound, and for
// a code outside the table, the answer is an empty list.
class EffectorMpvDbInfo : public effector {
 public:
  EffectorMpvDbInfo();
  ~EffectorMpvDbInfo() override;
  // Replaces the information source by a crust::DbInfoParams over these
  // (none of them owned).
  void bind(tie::base& base, tie_deps::DbsConfig& config, const AtlasComposer& atlas, magma::FindProcessor& finder);

  std::string name() const override;
  // Writes results[0] and answers true.
  bool run(std::int32_t code, cursorSlot& cursor, const argList& args, const resultList& results) override;
  // Codes 0 and 1.
  bool isValidOp(std::int32_t code, const cursorSlot& cursor) const override;

 private:
  std::unique_ptr<tie_deps::AMpvDbInfo> source_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_MAP_DB_EFFECTORS_H_
