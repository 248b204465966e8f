/*
 * Keeps relations in a map by name that owns them: createRelation puts a relation in, getRelation
 * lends out plain pointers to it, and dropRelation or closeAll destroys it along with whatever it
 * holds.
 */
#include "storage/driver_mem1.h"

#include <vector>

#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "query_core/tie_error.h"
#include "storage/relation_mem1.h"

namespace tie_engine {

driverMem1::driverMem1() = default;

driverMem1::~driverMem1() { closeAll(); }

const std::string& driverMem1::kindName() const {
  static const std::string kName = "mem1";
  return kName;
}

void driverMem1::setup(tie::base& base) { (void)base; }

void driverMem1::closeAll() { relations_.clear(); }

relation* driverMem1::createRelation(const std::string& name, const AttrInfoList& attributes,
                                     const std::u16string* userName) {
  (void)userName;
  if (relations_.count(name) != 0) {
    NOLT_THROW(tie::tieError, "driverMem1::createRelation relation %s already exists.", name.c_str());
  }
  auto created = std::make_unique<relationMem1>(*this, name, attributes);
  // The pointer is taken before the move leaves `created` empty. Callers don't own it, and it
  // stays good until dropRelation, closeAll or the driver's destructor removes the map entry.
  relation* result = created.get();
  relations_.emplace(name, std::move(created));
  return result;
}

void driverMem1::dropRelation(const std::string& name) { relations_.erase(name); }

relation* driverMem1::getRelation(const std::string& name) {
  std::vector<std::string> parts = nolt::splitNarrow(name, "/", false);
  if (parts.empty()) return nullptr;
  auto found = relations_.find(parts.back());
  return found == relations_.end() ? nullptr : found->second.get();
}

}  // namespace tie_engine
