/*
 * Serves a table held in memory through descriptors and cursors. createCursorInfo makes a
 * descriptor that the relation owns and the caller sees as a plain pointer; createCursor then
 * turns its attribute names into column numbers and gives the cursor those bindings.
 * releaseCursorInfo ends the descriptor's life. The index and persistence calls of the common
 * interface have no effect here.
 */
#include "storage/relation_mem1.h"

#include "foundation/site_log.h"
#include "query_core/tie_error.h"
#include "storage/cursor_mem1.h"
#include "storage/driver_mem1.h"

namespace tie_engine {
namespace {

constexpr std::int32_t kMemoryPlannerWord7 = 112;

// The output or input bindings of a cursor: the i-th atom goes with the i-th
// pair when the pair names the descriptor's relation.
cursorMem1::Bindings bindPairs(const relationMem1& owner, const AttrNameList& pairs, const AtomList& atoms,
                               const std::string& relationName) {
  // Checked ahead of the loop, which indexes atoms by pair position; surplus atoms are ignored.
  if (atoms.size() < pairs.size()) {
    NOLT_THROW(tie::tieError, "relationMem1::createCursor %u values for %u attributes (relation '%s')",
               static_cast<unsigned>(atoms.size()), static_cast<unsigned>(pairs.size()), owner.name().c_str());
  }
  cursorMem1::Bindings bindings;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // A skipped pair still uses up its position: for pairs a.x, b.y, a.z and relation a, atoms 0
    // and 2 are bound.
    if (pairs[i].relation != relationName) continue;
    bindings.emplace_back(atoms[i], owner.attrIdx(pairs[i].attribute));
  }
  return bindings;
}

}  // namespace

relationMem1::relationMem1(driverMem1& owner, std::string name, AttrInfoList attributes)
    : driver_(&owner), attributes_(std::move(attributes)), name_(std::move(name)) {}

// Defined here because the header only forward-declares curInfoMem1, and destroying the descriptor
// map needs the complete type.
relationMem1::~relationMem1() = default;

tie_engine::driver* relationMem1::driver() const { return driver_; }

// The result points into attributes_, so it must not outlive the relation.
const tie::attrInfo* relationMem1::attribute(const std::string& attributeName) const {
  for (const tie::attrInfo& a : attributes_) {
    if (a.name == attributeName) return &a;
  }
  return nullptr;
}

std::size_t relationMem1::attrIdx(const std::string& attributeName) const {
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    if (attributes_[i].name == attributeName) return i;
  }
  NOLT_THROW(tie::tieError, "relationMem1::attrIdx cannot find attribute name '%s' (relation '%s')",
             attributeName.c_str(), name_.c_str());
}

std::unique_ptr<cursor> relationMem1::createCursor(curInfo& info, const AtomList& outputs, const AtomList& inputs) {
  auto* memory = dynamic_cast<curInfoMem1*>(&info);
  if (memory == nullptr) return nullptr;
  // Both lists are resolved before the cursor is made, so an unknown name throws with no cursor
  // left behind.
  cursorMem1::Bindings out = bindPairs(*this, memory->projection(), outputs, memory->relationName());
  cursorMem1::Bindings in = bindPairs(*this, memory->assignments(), inputs, memory->relationName());
  return std::make_unique<cursorMem1>(*this, *memory, std::move(out), std::move(in));
}

void relationMem1::releaseCursor(std::unique_ptr<cursor> finished) { finished.reset(); }

bool relationMem1::restartsCursor(const cursor&) const { return true; }

std::vector<curInfo*>& relationMem1::createCursorInfo(std::vector<curInfo*>& list, const std::string& relationName,
                                                      const AccessFlags& access, const PredicateList& predicates,
                                                      const AttrNameList& projection,
                                                      const AttrNameList& assignments) {
  (void)access;
  auto info = std::make_unique<curInfoMem1>(*this, relationName, projection, assignments, predicates);
  info->access = AccessFlags{true, true, true, true};
  // A snapshot: rows added later do not change this descriptor's count.
  info->plannerWords[0] = static_cast<std::int32_t>(rows_.size());
  info->plannerWords[7] = kMemoryPlannerWord7;
  // Replaces whatever the list held, whereas relationTtr2 appends. It has to come before the next
  // line, which empties info.
  list.assign(1, info.get());
  descriptors_.emplace(info.get(), std::move(info));
  return list;
}

void relationMem1::releaseCursorInfo(curInfo* info) {
  if (info == nullptr) return;
  // Erasing the map entry deletes the descriptor, so info is dangling once this succeeds.
  if (descriptors_.erase(info) != 0) return;
  // The test against this keeps the call from repeating itself without end.
  if (info->relation() != nullptr && info->relation() != this) info->relation()->releaseCursorInfo(info);
}

void relationMem1::createIndex(const std::string& indexName, const std::vector<std::string>& keys,
                               const std::string& options) {
  (void)indexName, (void)keys, (void)options;
}

// An unknown name is accepted silently, unlike in relationTtr2, which throws.
void relationMem1::dropIndex(const std::string& indexName) { (void)indexName; }

bool relationMem1::hasIndex(const std::string& indexName) const {
  (void)indexName;
  return false;
}

void relationMem1::setPersistent(bool open) { (void)open; }

std::string relationMem1::infoText() const { return std::string(); }

}  // namespace tie_engine
