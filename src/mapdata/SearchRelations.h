// The code tables of the search configuration as in-memory relations of the
// database base, so that the search wizard and the screens query them like
// any other relation. Made once at start, right after the base and before
// the relation-file driver is registered.
//
// Each code table that names no parent becomes the relation named by its id,
// with the attributes UNID (_uchar, the row id's low 8 bits) and NAME
// (_wstring, the translated name). A table that names a parent puts its rows
// into the parent's relation; a parent holds the rows of its children only.
#ifndef AMBREL_MAPDATA_SEARCHRELATIONS_H_
#define AMBREL_MAPDATA_SEARCHRELATIONS_H_

#include <memory>

namespace tie {
class base;
}

namespace tie_engine {
class driverMem1;
}

namespace tie_deps {

class DbsConfig;

class SearchRelations {
 public:
  // Registers a new "mem1" driver with `base`, creates every relation, then
  // fills them with insert queries. Rows of a child whose parent itself names
  // a parent have no relation to go to: they are skipped with a logged
  // warning. Failures of the base, the driver and the queries propagate as
  // tie::tieError, after the driver is unregistered again.
  SearchRelations(const DbsConfig& config, tie::base& base);
  // Unregisters the driver from the base (closing its relations), then
  // deletes it. The base must still exist.
  ~SearchRelations();
  SearchRelations(const SearchRelations&) = delete;
  SearchRelations& operator=(const SearchRelations&) = delete;

 private:
  void build(const DbsConfig& config);

  tie::base* base_;
  std::unique_ptr<tie_engine::driverMem1> driver_;
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_SEARCHRELATIONS_H_
