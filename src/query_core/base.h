// tie::base, the database that queries run against. It stores nothing itself:
// storage drivers own the relations and their indexes. The base keeps the
// drivers by kind name, the register of index names, the rewrite rules that the
// planner applies to every predicate, and the collation of the text searches.
#ifndef AMBREL_QUERY_CORE_BASE_H_
#define AMBREL_QUERY_CORE_BASE_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "query_core/attr_info.h"
#include "query_core/collate.h"

namespace tie_engine {
class driver;
class relation;
class rewrite;
}  // namespace tie_engine

namespace tie {

class base {
 public:
  // Empty registers, the collation, and the rule set with the built-in rules.
  base();
  base(const base&) = delete;
  base& operator=(const base&) = delete;
  // Asks every driver, in kind-name order, to close its relations. Drivers and
  // relations stay alive: their owners delete them after the base.
  virtual ~base();

  // Stores the driver under its kind name (replacing an earlier one without
  // closing it), attaches it to this base and calls its setup.
  void registerDriver(tie_engine::driver& d);
  // Forgets the index names of the driver's relations; when the driver is the
  // one registered under its kind name, closes its relations and removes it.
  void unregisterDriver(tie_engine::driver& d);
  tie_engine::driver* driverByName(const std::string& kindName) const;
  // The first relation of that name that a driver knows, drivers asked in
  // kind-name order; null when none does.
  tie_engine::relation* findInRelations(const std::string& relationName) const;
  // Creates a relation through the driver of that kind. Throws tieError for an
  // unknown kind and for two attributes of the same name (bytewise).
  tie_engine::relation* createRelation(const std::string& kindName, const std::string& relationName,
                                       const std::vector<attrInfo>& attributes, const std::u16string& userName);
  // Records that `r` carries the index `indexName`; tieError when the name is
  // recorded already (the first entry stays).
  void createIndex(tie_engine::relation& r, const std::string& indexName);
  // Replaces the rule set by a new one with the built-in rules.
  void registerBuiltinRules();

  // Drivers by kind name, bytewise order; not owned.
  std::map<std::string, tie_engine::driver*> drivers;
  // The relation carrying each index; not owned.
  std::map<std::string, tie_engine::relation*> indexes;
  std::unique_ptr<tie_engine::rewrite> rules;
  Collate collate;
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_BASE_H_
