// rdstmc::TmcLocationDb: the location tables of the TMC data folder. Each
// table has four files, named "tmc", the table id and a suffix: an index
// from location code to first row and a relation of rows along the road,
// "p1.tth"/"p2.ttr" for direction 0 and "m1.tth"/"m2.ttr" for direction 1.
// A lookup walks the rows from the location's first row on, collecting the
// road elements of the primary location and of the following locations up
// to the extent. Read only; GUI thread.
#ifndef AMBREL_GPS_TMC_LOCATION_DB_H_
#define AMBREL_GPS_TMC_LOCATION_DB_H_

#include <memory>
#include <string>

#include "gps/ATmcLocationDb.h"

namespace tie_engine {
class TthFileInt;
class driverTtr;
class relationTtr2;
}  // namespace tie_engine

namespace rdstmc {

class TmcLocationDb : public ATmcLocationDb {
 public:
  // `dataPath`'s folder part holds the tables: a path without a trailing
  // separator names a file in the folder. No table is selected.
  explicit TmcLocationDb(std::u16string dataPath);
  ~TmcLocationDb() override;

  // The current id answers true without reopening (even when its files
  // were missing). Otherwise the id becomes the selected one and its four
  // files are opened; false, with no files open, when the "p1" index is
  // missing or any file cannot be opened (logged), so that a lookup never
  // mixes two tables.
  bool selectTable(const std::string& id) override;
  // Kind 7 without an open table, kinds 2 to 6 for the reserved codes, 1
  // when the index gives no row or several, else 0 with the road elements.
  TmcLocation lookup(uint16_t code, int direction, uint16_t extent) override;

 private:
  void closeAll();
  void walk(tie_engine::relationTtr2& relation, uint32_t firstRow, TmcLocation& result);

  std::u16string dataPath_;
  std::unique_ptr<tie_engine::TthFileInt> p1_;
  std::unique_ptr<tie_engine::TthFileInt> m1_;
  std::unique_ptr<tie_engine::relationTtr2> p2_;
  std::unique_ptr<tie_engine::relationTtr2> m2_;
  std::unique_ptr<tie_engine::driverTtr> driver_;
  std::string selectedId_ = "???";
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_LOCATION_DB_H_
