// The code tables of the search configuration: short lists such as the
// names of point-of-interest types, each row an id and a name in the user's
// language, read from the "table_data" section of the configuration
// document:
//
//   <table_data>
//     <table_content>
//       <id>poitypes</id>                    required, the table id
//       <parent_table>poi</parent_table>     optional: the table whose
//                                            in-memory relation gets the rows
//       <row><id>12</id><name>Museum</name></row>   any number; id kept in
//                                            16 bits, name translated
//     </table_content>
//   </table_data>
#ifndef AMBREL_MAPDATA_DBSTABLECONTENT_H_
#define AMBREL_MAPDATA_DBSTABLECONTENT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TranslateCbk;

namespace beacon {
class Doc;
}

namespace tie_deps {

struct DbsTableRow {
  uint16_t id = 0;
  std::u16string name;  // translated
};

struct DbsTableContent {
  // Sorted by name in the user's locale; equal names in no particular order.
  std::vector<DbsTableRow> rows;
  std::u16string parentTable;
  // 1 when another content names this one as its parent.
  uint8_t isParent = 0;
};

// Table contents by id, in ordinal order of the wide id.
using DbsTableContents = std::map<std::u16string, DbsTableContent>;

// Every "/table_data/table_content" of `doc`, in document order: a later
// content with an id replaces an earlier one; a parent named by a content is
// marked, and gets an empty entry when it has no content of its own. A
// content without "id", or a row without "id" or "name", throws
// nolt::exception "Can't read.". A document without "table_data" gives none.
DbsTableContents readTableContents(const beacon::Doc& doc, TranslateCbk& translator);

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_DBSTABLECONTENT_H_
