// usr::SerializatorSimple: the favourites as relation files (".ttr"), one
// table per group in the favourites folder. A group's table is named after
// the group's escaped name (file name: that name with its ASCII letters in
// lower case, then ".ttr"), keeps the group's name itself as the relation's
// user name, and holds one row (name, lat, lon) per place of the group.
#ifndef AMBREL_USEROBJECTS_SERIALIZATOR_SIMPLE_H_
#define AMBREL_USEROBJECTS_SERIALIZATOR_SIMPLE_H_

#include <string>
#include <vector>

#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "userobjects/serializator.h"

namespace usr {

// The relation name of a group: `" ' * / ? \ _` replaced by "_Y_", "_I_",
// "_A_", "_S_", "_Q_", "_B_", "_U_", then narrowed through the ANSI code page
// ("?" for what it lacks).
std::string favouriteRelationName(const std::u16string& groupName);

// The file name of a group's table: the relation name with its ASCII letters
// in lower case, widened again, followed by ".ttr".
std::u16string favouriteFileName(const std::u16string& groupName);

// Whether a group of that name can be stored: its name fits a table header
// (at most 127 UTF-16 units) and its file name, with the temporary suffix of
// an atomic replacement, fits a file-system name (at most 220 UTF-8 bytes
// before ".ttr").
bool favouriteNameStorable(const std::u16string& groupName);
// Whether the favourites refuse a group name: "", "." and ".." would give
// the hidden files ".ttr", "..ttr" and "...ttr". The manager and the
// screens ask this one function.
bool favouriteNameRefused(const std::u16string& groupName);

class SerializatorSimple : public ASerializator {
 public:
  // The program's base is not used: the favourites have a base of their own.
  explicit SerializatorSimple(tie::base& programBase);
  ~SerializatorSimple() override;

  // Loads every table of the three columns, in relation-name order, with ids
  // counted from 0 over all groups. A table of another layout, or one that
  // fails to read or holds a place off the earth (logged at the catch
  // site), gives no group and its file name ("*.ttr") goes to
  // `unreadable`; its file is left as it is. A missing folder loads nothing.
  void load(const filedriver::FilePath& folder, FavouriteCategories& categories, FavouritePoints& points,
            std::vector<std::u16string>& unreadable) override;
  // Writes each modified category as a new table replacing its file. A
  // failure leaves that group's old file as it was and its flag set, and
  // reaches the caller; groups written before it stay written.
  void save(const filedriver::FilePath& folder, FavouriteCategories& categories,
            const FavouritePoints& points) override;
  bool deleteCategory(const filedriver::FilePath& folder, const std::u16string& name) override;

  // The three column descriptions, in order: "name", "lat", "lon".
  const std::vector<tie::attrInfo>& columns() const { return columns_; }

 private:
  // Appends one table's category and points; false (nothing appended) for
  // a table of another layout. Throws on a record whose coordinates lie
  // off the earth without being both missing.
  bool loadTable(const std::string& relationName, FavouriteCategories& categories, FavouritePoints& points);
  // Writes one category's table; completes it only after its last row.
  void saveCategory(const FavouriteCategory& category, const FavouritePoints& points);

  tie::base database_;
  std::vector<tie::attrInfo> columns_;
};

}  // namespace usr

#endif  // AMBREL_USEROBJECTS_SERIALIZATOR_SIMPLE_H_
