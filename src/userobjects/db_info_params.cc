/*
 * Answers information requests by forwarding them to an MpvDbInfo built here, which is handed a
 * callback that looks up areas through the caller's FindProcessor.
 */
#include "userobjects/db_info_params.h"

#include "mapdata/FindProcessor.h"

namespace crust {

magma::MpvIdsEx DbInfoParams::MpvIdsCbk::findIds(const magma::MpvIdsEx& ids, uint16_t category) {
  return finder_.nearestToEntity(ids, category);
}

DbInfoParams::DbInfoParams(tie::base& base, tie_deps::DbsConfig& config, const AtlasComposer& atlas,
                           magma::FindProcessor& finder, bool withAreas)
    : idsCallback_(std::make_unique<MpvIdsCbk>(finder)) {
  // Built in the body because mpvDbInfo_ is declared before idsCallback_: in the initializer list
  // it would be made first, from a callback pointer not yet set.
  mpvDbInfo_ = std::make_unique<tie_deps::MpvDbInfo>(base, config, atlas, withAreas, idsCallback_.get());
}

DbInfoParams::~DbInfoParams() {
  idsCallback_.reset();
  mpvDbInfo_.reset();
}

void DbInfoParams::infoCaptions(std::vector<std::u16string>& out) { mpvDbInfo_->infoCaptions(out); }

void DbInfoParams::infoNames(std::vector<std::u16string>& out) { mpvDbInfo_->infoNames(out); }

std::vector<std::u16string> DbInfoParams::info(const magma::MpvIdsEx& ids) { return mpvDbInfo_->info(ids); }

}  // namespace crust
