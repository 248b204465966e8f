// Relation files with their indexes and codebooks.
#include <memory>
#include <vector>

#include "foundation/filedriver/file_path.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "verify/file_check.h"

namespace filecheck {
namespace {

constexpr int kEqual = 13;

using Conjuncts = std::vector<std::unique_ptr<tie::node>>;

// One read of `r` under the conjuncts, every projected value fetched. Answers
// the values of each of the first `keep` rows.
std::vector<std::vector<tie::atom>> readRows(tie_engine::relationTtr2& r, const Conjuncts& conjuncts,
                                             std::uint32_t keep) {
  tie_engine::AttrNameList projection;
  for (const tie::attrInfo& attribute : r.attributes()) projection.emplace_back(r.name(), attribute.name);
  std::vector<tie::atom> values(projection.size());
  tie_engine::AtomList outputs;
  for (tie::atom& value : values) outputs.push_back(&value);
  tie_engine::PredicateList predicates;
  for (const auto& conjunct : conjuncts) predicates.push_back(conjunct.get());
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags read;
  read.read = true;
  r.createCursorInfo(infos, r.name(), read, predicates, projection, {});
  std::vector<std::vector<tie::atom>> kept;
  std::unique_ptr<tie_engine::cursor> cursor;
  try {
    cursor = r.createCursor(*infos[0], outputs, {});
    for (cursor->firstRecord({}); cursor->isValid(); cursor->nextRecord()) {
      cursor->fetchColumns();
      if (kept.size() < keep) kept.push_back(values);
    }
  } catch (...) {
    r.releaseCursor(std::move(cursor));
    r.releaseCursorInfo(infos[0]);
    throw;
  }
  r.releaseCursor(std::move(cursor));
  r.releaseCursorInfo(infos[0]);
  return kept;
}

// The conjuncts an index of the relation may serve for a row: equality on
// every integral column at once, and each string match on each text column
// alone.
std::vector<Conjuncts> keyedReads(const tie_engine::relationTtr2& r, const std::vector<tie::atom>& row) {
  std::vector<Conjuncts> reads;
  Conjuncts equalities;
  const tie_engine::AttrInfoList& attributes = r.attributes();
  for (std::size_t i = 0; i < attributes.size() && i < row.size(); ++i) {
    tie::argNode column(attributes[i].name);
    tie::constNode value(row[i]);
    std::int32_t type = row[i].type;
    if (type == tie::_string) {
      for (int kind = 0; kind < 2; ++kind) {
        Conjuncts one;
        if (kind == 0) one.push_back(std::make_unique<tie::BeginLikeStringNode>(column, value));
        if (kind == 1) one.push_back(std::make_unique<tie::MiddleLikeStringNode>(column, value));
        reads.push_back(std::move(one));
      }
    } else if (type == tie::_wstring) {
      for (int kind = 0; kind < 3; ++kind) {
        Conjuncts one;
        if (kind == 0) one.push_back(std::make_unique<tie::BeginLikeWstringNode>(column, value));
        if (kind == 1) one.push_back(std::make_unique<tie::MiddleLikeWstringNode>(column, value));
        if (kind == 2) one.push_back(std::make_unique<tie::WordsBeginWstringNode>(column, value));
        reads.push_back(std::move(one));
      }
    } else if (type != tie::_double) {
      equalities.push_back(std::make_unique<tie::cmpNode>(kEqual, column, value));
    }
  }
  if (!equalities.empty()) reads.push_back(std::move(equalities));
  return reads;
}

// Whether an index of the relation serves one of the conjuncts: a read no
// index serves would only scan the relation again.
bool servedByAnIndex(tie_engine::relationTtr2& r, const Conjuncts& conjuncts) {
  for (const auto& [name, index] : r.indexes()) {
    tie_engine::PredicateList offered;
    for (const auto& conjunct : conjuncts) offered.push_back(conjunct.get());
    if (index->covers(offered, r.attributes())) return true;
  }
  return false;
}

}  // namespace

void checkRelation(const std::u16string& path, std::uint32_t keyedRows) {
  filedriver::FilePath file(path);
  tie_engine::driverTtr driver(file.directory(), true, true);
  tie::base base;
  base.registerDriver(driver);
  std::string name = nolt::toNarrow(file.fileName(true));
  auto* r = dynamic_cast<tie_engine::relationTtr2*>(driver.getRelation(name));
  if (r == nullptr) NOLT_THROW(tie::tieError, "filecheck::checkRelation no relation file '%ls'", path.c_str());
  std::vector<std::vector<tie::atom>> rows = readRows(*r, {}, keyedRows);
  // The empty key asks every list for all the rows its index claims.
  if (!rows.empty()) {
    std::vector<tie::atom> empty = rows.front();
    for (tie::atom& value : empty) {
      if (value.type == tie::_string) value.setString(std::string());
      if (value.type == tie::_wstring) value.setWstring(std::u16string());
    }
    rows.push_back(std::move(empty));
  }
  for (const std::vector<tie::atom>& row : rows) {
    for (const Conjuncts& conjuncts : keyedReads(*r, row)) {
      if (servedByAnIndex(*r, conjuncts)) readRows(*r, conjuncts, 0);
    }
  }
}

}  // namespace filecheck
