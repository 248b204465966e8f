/*
 * Connects storage drivers to one database and passes relation look-ups and creation on to them.
 * Drivers and relations are held as plain pointers, so they must stay alive while registered here;
 * only the rule set is owned.
 */
#include "query_core/base.h"

#include "foundation/site_log.h"
#include "query_core/rewrite.h"
#include "query_core/storage_engine.h"
#include "query_core/tie_error.h"

namespace tie {

base::base() { registerBuiltinRules(); }

base::~base() {
  for (auto& [kind, d] : drivers) d->closeAll();
}

void base::registerDriver(tie_engine::driver& d) {
  drivers[d.kindName()] = &d;
  // The driver is in the register and attached before setup runs, so setup can already find it
  // through this base.
  d.setBase(this);
  d.setup(*this);
}

void base::unregisterDriver(tie_engine::driver& d) {
  // Runs before closeAll because it asks each indexed relation for its driver.
  std::erase_if(indexes, [&d](const auto& entry) { return entry.second->driver() == &d; });
  auto found = drivers.find(d.kindName());
  // Another driver may have taken over the kind name; that one stays registered and open.
  if (found != drivers.end() && found->second == &d) {
    d.closeAll();
    drivers.erase(found);
  }
}

tie_engine::driver* base::driverByName(const std::string& kindName) const {
  auto found = drivers.find(kindName);
  return found == drivers.end() ? nullptr : found->second;
}

tie_engine::relation* base::findInRelations(const std::string& relationName) const {
  for (const auto& [kind, d] : drivers) {
    if (tie_engine::relation* r = d->getRelation(relationName)) return r;
  }
  return nullptr;
}

tie_engine::relation* base::createRelation(const std::string& kindName, const std::string& relationName,
                                           const std::vector<attrInfo>& attributes,
                                           const std::u16string& userName) {
  tie_engine::driver* d = driverByName(kindName);
  if (d == nullptr) NOLT_THROW(tieError, "base::createRelation cannot find driver name='%s'", kindName.c_str());
  for (size_t i = 0; i < attributes.size(); ++i) {
    // Starting at i + 1 compares each pair once: 4 attributes take 6 comparisons. A duplicate
    // throws before the driver is asked to create anything.
    for (size_t j = i + 1; j < attributes.size(); ++j) {
      if (attributes[i].name == attributes[j].name) {
        NOLT_THROW(tieError, "base::createRelation attribute '%s' detected twice in relation '%s'",
                   attributes[i].name.c_str(), relationName.c_str());
      }
    }
  }
  return d->createRelation(relationName, attributes, &userName);
}

void base::createIndex(tie_engine::relation& r, const std::string& indexName) {
  if (!indexes.try_emplace(indexName, &r).second) {
    NOLT_THROW(tieError, "base::createIndex index name='%s' already exists", indexName.c_str());
  }
}

void base::registerBuiltinRules() {
  // The new set is filled before it replaces the old one, so an exception while adding rules
  // leaves the old set in place.
  auto builtin = std::make_unique<tie_engine::rewrite>();
  tie_engine::addBuiltinRules(*builtin);
  rules = std::move(builtin);
}

}  // namespace tie
