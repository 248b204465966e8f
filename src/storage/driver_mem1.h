// The in-memory driver (kind name "mem1"): relations held entirely in memory,
// lost when dropped or when the driver closes. Map data access keeps its
// search code tables in such relations.
#ifndef AMBREL_STORAGE_DRIVER_MEM1_H_
#define AMBREL_STORAGE_DRIVER_MEM1_H_

#include <map>
#include <memory>
#include <string>

#include "query_core/storage_engine.h"

namespace tie_engine {

class relationMem1;

class driverMem1 : public driver {
 public:
  driverMem1();
  // closeAll.
  ~driverMem1() override;

  // "mem1".
  const std::string& kindName() const override;
  // Nothing to find: memory relations exist only once created.
  void setup(tie::base& base) override;
  // Deletes every relation.
  void closeAll() override;
  // A new empty relation over copies of the attributes; the user name is not
  // kept. Throws tieError "driverMem1::createRelation relation <name> already
  // exists." for a name the driver holds.
  relation* createRelation(const std::string& name, const AttrInfoList& attributes,
                           const std::u16string* userName) override;
  // Deletes the relation of that name with its rows; an unknown name does
  // nothing.
  void dropRelation(const std::string& name) override;
  // The relation named by the part of `name` after the last "/" (so
  // "uk/towns" finds "towns"), or null; also null for a name without parts
  // ("" or "///").
  relation* getRelation(const std::string& name) override;

 private:
  std::map<std::string, std::unique_ptr<relationMem1>> relations_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_DRIVER_MEM1_H_
