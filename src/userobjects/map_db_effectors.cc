/*
 * Answers questions about database and map ids by reading the first argument, asking a converter,
 * lookup or information source, and writing one array to results[0]. The operation code is the row
 * position in each class's table, so table order and the branches of run must agree. Binding comes
 * first: the converter refuses to run before it, whereas the information effector answers with an
 * empty list. A true result means the array was written, not that something was found.
 */
#include "userobjects/map_db_effectors.h"

#include <utility>
#include <vector>

#include "mapdata/MpvDbInfo.h"
#include "userobjects/attribute.h"
#include "userobjects/db_info_params.h"

namespace kanagom {

namespace {

const effector::operation kConversionOperations[] = {
    {"dbs2mpv", "dbsids_array", "mpvids_array"},
    {"mpv2dbs", "mpvidsex_array", "dbsids_array"},
    {nullptr, nullptr, nullptr},
};

const effector::operation kLookupOperations[] = {
    {"dbs2info", "dbsids", "wstring_array"},
    {"dbs2ids", "uint", "wstring_array"},
    {"dbs2names", "uint", "wstring_array"},
    {nullptr, nullptr, nullptr},
};

const effector::operation kInfoOperations[] = {
    {"mpv2info", "mpvidsex", "wstring_array"},
    {"mpv2ids", "mpvidsex", "wstring_array"},
    {nullptr, nullptr, nullptr},
};

// The first argument, null when there is none or it is empty.
const attribute* firstArgument(const argList& args) {
  // The tests run left to right, so args[0] is read only when the list has an element, and isEmpty
  // is called only on a non-null pointer.
  return args.empty() || args[0] == nullptr || args[0]->isEmpty() ? nullptr : args[0];
}

// A "uint" argument; 0 when there is none.
std::uint32_t keyOf(const argList& args) {
  // A missing key and a key of 0 look the same to the caller, which still asks the lookup with 0.
  const attribute* key = firstArgument(args);
  return key == nullptr ? 0 : key->valueUint(0);
}

// `first` followed by `rest`.
std::vector<std::u16string> headed(std::u16string first, std::vector<std::u16string> rest) {
  // The result has one element even when `rest` is empty; otherwise item n of `rest` ends up at n
  // + 1.
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

}  // namespace

effectorDataConversion::effectorDataConversion() { registerOperations(kConversionOperations, false); }

void effectorDataConversion::bindAtlas(const AtlasComposer& atlas) { convert_.open(atlas); }

std::string effectorDataConversion::name() const { return "effectorDataConversion"; }

bool effectorDataConversion::isValidOp(std::int32_t, const cursorSlot&) const { return convert_.isOpen(); }

bool effectorDataConversion::run(std::int32_t code, cursorSlot&, const argList& args, const resultList& results) {
  if (!convert_.isOpen() || (code != 0 && code != 1) || results.empty()) return false;
  const attribute* in = firstArgument(args);
  if (code == 0) {
    std::vector<magma::MpvIds> ids;
    // Without an argument `ids` stays empty and is still written, so the call succeeds with an
    // empty array.
    if (in != nullptr) convert_.dbToMap(in->dbsArray(), ids);
    results[0]->setMpvArray(ids);
  } else {
    std::vector<magma::DbsIds> ids;
    if (in != nullptr) convert_.mapToDb(in->mpvexArray(), ids);
    results[0]->setDbsArray(ids);
  }
  return true;
}

effectorObjLookup::effectorObjLookup() { registerOperations(kLookupOperations, false); }

void effectorObjLookup::bind(tie::base& base, tie_deps::DbsConfig& config) { lookup_.bind(base, config, u"L"); }

std::string effectorObjLookup::name() const { return "effectorObjLookup"; }

bool effectorObjLookup::isValidOp(std::int32_t, const cursorSlot&) const { return lookup_.hasTables(); }

bool effectorObjLookup::run(std::int32_t code, cursorSlot&, const argList& args, const resultList& results) {
  if (code < 0 || code > 2 || results.empty()) return false;
  std::vector<std::u16string> texts;
  if (code == 0) {
    const attribute* id = firstArgument(args);
    if (id != nullptr) texts = lookup_.resultsFor(id->valueDbsId());
  } else if (code == 1) {
    texts = headed(lookup_.tableName(keyOf(args)), lookup_.foreignKeyTables(keyOf(args)));
  } else {
    // One heading goes in front here as in code 1, so both lists hold their first foreign-key item
    // at position 1.
    texts = headed(u"Type", lookup_.foreignKeyCaptions(keyOf(args)));
  }
  results[0]->setWstringArray(texts);
  return true;
}

EffectorMpvDbInfo::EffectorMpvDbInfo() { registerOperations(kInfoOperations, false); }

// Defined here because the header only forward-declares AMpvDbInfo, and unique_ptr needs the
// complete type to delete it.
EffectorMpvDbInfo::~EffectorMpvDbInfo() = default;

void EffectorMpvDbInfo::bind(tie::base& base, tie_deps::DbsConfig& config, const AtlasComposer& atlas,
                             magma::FindProcessor& finder) {
  source_ = std::make_unique<crust::DbInfoParams>(base, config, atlas, finder);
}

std::string EffectorMpvDbInfo::name() const { return "EffectorMpvDbInfo"; }

bool EffectorMpvDbInfo::isValidOp(std::int32_t code, const cursorSlot&) const { return code == 0 || code == 1; }

bool EffectorMpvDbInfo::run(std::int32_t code, cursorSlot&, const argList& args, const resultList& results) {
  if (results.empty()) return false;
  std::vector<std::u16string> texts;
  // The null check precedes each use of the source; when neither branch is taken, `texts` stays
  // empty and the call still answers true.
  if (source_ != nullptr && code == 0) {
    const attribute* ids = firstArgument(args);
    if (ids != nullptr) texts = source_->info(ids->valueMpvIdsEx());
  } else if (source_ != nullptr && code == 1) {
    std::vector<std::u16string> names;
    source_->infoNames(names);
    texts = headed(u"type", std::move(names));
  }
  results[0]->setWstringArray(texts);
  return true;
}

}  // namespace kanagom
