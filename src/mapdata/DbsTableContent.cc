/*
 * Reads the configuration's code tables into a map by table id, translating row names on the way.
 * One pass over the document fills and sorts each table's rows and collects the parent ids; a
 * second step marks those parents in the finished map.
 */
#include "mapdata/DbsTableContent.h"

#include <algorithm>
#include <new>
#include <set>

#include "app_core/TranslateCbk.h"
#include "foundation/locale_compare.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"

namespace tie_deps {

DbsTableContents readTableContents(const beacon::Doc& doc, TranslateCbk& translator) {
  DbsTableContents contents;
  std::set<std::u16string> parents;
  for (beacon::ROperator element(doc, u"/table_data/table_content"); element.isValid(); element.next()) {
    DbsTableContent& content = contents[element.getStringRequired(u"id")];
    // Starts the entry afresh: when two contents share an id, the rows of the earlier one would
    // otherwise mix with the later one's.
    content = DbsTableContent();
    content.parentTable = element.getString(u"parent_table", std::nothrow);
    if (!content.parentTable.empty()) parents.insert(content.parentTable);
    for (beacon::ROperator row = beacon::ROperator::atRelativePath(element, u"*"); row.isValid(); row.next()) {
      // The wildcard path takes in the other child elements as well, such as id and parent_table.
      if (row.name() != u"row") continue;
      DbsTableRow entry;
      entry.id = row.getUShortRequired(u"id", 0);
      entry.name = translator.translate(row.getStringRequired(u"name"));
      content.rows.push_back(std::move(entry));
    }
    std::sort(content.rows.begin(), content.rows.end(), [](const DbsTableRow& a, const DbsTableRow& b) {
      return nolt::compareStringLocale(a.name, b.name) < 0;
    });
  }
  // Marked only once every content is read: a parent may come after its
  // children, or have no content at all.
  for (const std::u16string& parent : parents) contents[parent].isParent = 1;
  return contents;
}

}  // namespace tie_deps
