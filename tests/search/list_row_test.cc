// Rows built from result tuples, and the key and page functions the lists
// share.
#include <gtest/gtest.h>

#include "query_core/atom.h"
#include "search/ListRow.h"
#include "search/SearchRow.h"

namespace {

using search::buildListRow;
using search::ListRowContext;

// Gives a UTF-16 text atom. The byte strings from narrow() take another path through the builder,
// so the two kinds are not interchangeable in the tables below.
tie::atom wide(const std::u16string& text) { return tie::atom(text); }

// The type and the null flag are set by hand after the bytes, so the atom is a non-null _string
// even when the bytes are empty, as in the "empty narrow" case.
tie::atom narrow(const std::string& bytes) {
  tie::atom a;
  a.setString(bytes);
  a.type = tie::_string;
  a.isNull = false;
  return a;
}

// The type tag matters as much as the value: PACK2 is passed as _ushort, PACK3 as _uint24, and an
// ID as _int32 or _uchar.
tie::atom number(int32_t value, int32_t type = tie::_int32) { return tie::atom(value, type); }

TEST(ListRow, PackedCoordinatesAppendTheirPoint) {
  struct Case {
    const char* name;
    std::vector<std::string> columns;
    std::vector<tie::atom> tuple;
    const char* key;
  };
  // The narrow form holds the same five bytes with the low byte first: A7 47 is 0x47A7 and E7 50
  // 50 is 0x5050E7. Bytes that are missing count as zero. The expected numbers fit two signed
  // 20-bit values, each with its low four bits in the last byte of PACK3. For 0x4800 and 0x5050E8,
  // x is 0x4800E * 64 - 12416000 = 6459264 and y is 0x50508 * 64 + 198048000 = 219101952. The
  // exact pair 0x47A7, 0x5050E7 is the exception and gives 2147483647 twice.
  const Case cases[] = {
      {"no position", {"PACK2", "PACK3"}, {number(0x47A7, tie::_ushort), number(0x5050E7, tie::_uint24)},
       "p,7,2147483647, 2147483647"},
      {"narrow no position", {"POS"}, {narrow("\xA7\x47\xE7\x50\x50")}, "p,7,2147483647, 2147483647"},
      {"a point", {"PACK2", "PACK3"}, {number(0x4800, tie::_ushort), number(0x5050E8, tie::_uint24)},
       "p,7,6459264, 219101952"},
      {"negative words", {"PACK2", "PACK3"}, {number(0x8000, tie::_ushort), number(0x8000FF, tie::_uint24)},
       "p,7,-45969472, 164494528"},
      {"narrow of four bytes", {"POS"}, {narrow("\xA7\x47\xE7\x50")}, "p,7,6368128, 198130368"},
      {"empty narrow", {"POS"}, {narrow("")}, "p,7,-12416000, 198048000"},
      {"with row id", {"NAME", "PACK2", "PACK3", "ID"},
       {wide(u"x"), number(0x4800, tie::_ushort), number(0x5050E8, tie::_uint24), number(12)},
       "p,7,6459264, 219101952, 12"},
  };
  for (const Case& c : cases) {
    // The context supplies the first two parts of the key, "p" and 7. The coordinates come next
    // and a row id, if there is one, goes last, each of y and the id after a comma and a space.
    SearchRow row = buildListRow(c.columns, c.tuple, ListRowContext{"p", 7, false, false});
    EXPECT_EQ(row.key, c.key) << c.name;
  }
}

TEST(ListRow, ColumnsByName) {
  ListRowContext poi{"poi", 21, false, true};
  // The first NAME becomes the text and the second goes to the details. DISTRICT repeats "Mitte",
  // which must appear there once.
  SearchRow row = buildListRow({"NAME", "POITYPE", "NAME", "DISTRICT", "AREA", "ID"},
                               {wide(u"Hotel"), number(0x1234A, tie::_int32), wide(u"Mitte"), wide(u"Mitte"),
                                wide(u"Berlin"), number(5)},
                               poi);
  EXPECT_EQ(row.text, u"Hotel");
  EXPECT_EQ(row.details, u"Mitte, Berlin");
  // Just the low 16 bits of the type are kept: 0x1234A becomes 0x234A.
  EXPECT_EQ(row.poiType, 0x234A);
  EXPECT_EQ(row.key, "poi,21,5");
  // The one id of a POI row is the sum of the UTF-16 units of its details, here 515 + 76 + 604 =
  // 1195.
  uint32_t sum = 0;
  for (char16_t u : std::u16string(u"Mitte, Berlin")) sum += u;
  EXPECT_EQ(row.idList, std::vector<uint32_t>{sum});
  EXPECT_EQ(row.selectable, 1);

  // A road number stands for an empty name only; a narrow NAME replaces the
  // text; other column types add nothing.
  ListRowContext street{"street", 10, false, false};
  row = buildListRow({"NAME", "STR_NUMBER", "AREA"}, {wide(u""), wide(u"A1"), wide(u"Kent")}, street);
  EXPECT_EQ(row.text, u"A1");
  EXPECT_EQ(row.details, u"");  // kept apart only for POI lists
  // The road number comes first this time, so it is already the text when the narrow NAME replaces
  // it. The byte E9 must widen to U+00E9.
  row = buildListRow({"STR_NUMBER", "NAME", "X", "ID"},
                     {wide(u"B2"), narrow("Str\xE9"), tie::atom(7, tie::_int), number(3, tie::_uchar)}, street);
  EXPECT_EQ(row.text, u"Str\u00E9");
  EXPECT_EQ(row.key, "street,10,3");
  // 0xFFFF is the value of a row whose tuple has no POITYPE column.
  EXPECT_EQ(row.poiType, 0xFFFF);

  // Postcodes: the details join the text.
  row = buildListRow({"NAME", "AREA"}, {wide(u"SW1A 1AA"), wide(u"London")}, ListRowContext{"pcd_area", 10, true, false});
  EXPECT_EQ(row.text, u"SW1A 1AA, London");
  // The details went into the text, yet idList still has one entry, 0, rather than none.
  EXPECT_EQ(row.idList, std::vector<uint32_t>{0});
}

// A list reads its tuples into one row: nothing of the tuple before may
// stay in it.
TEST(ListRow, ARowWrittenOverIsTheFreshRow) {
  struct Tuple {
    std::vector<std::string> columns;
    std::vector<tie::atom> values;
    ListRowContext context;
  };
  // Each tuple lacks columns that the one before it had, so a leftover would show. The second has
  // no POITYPE, AREA or PACK2: a kept 0x12, "Mitte" or 0x4800 would make it differ from the fresh
  // row.
  const Tuple tuples[] = {
      {{"NAME", "POITYPE", "AREA", "PACK2", "PACK3", "ID"},
       {wide(u"Hotel Adler"), number(0x12, tie::_int32), wide(u"Mitte"), number(0x4800, tie::_ushort),
        number(0x5050E8, tie::_uint24), number(5)},
       ListRowContext{"poi", 21, false, true}},
      {{"NAME", "PACK3", "ID"}, {wide(u"A"), number(0x5050E7, tie::_uint24), number(6)},
       ListRowContext{"poi", 21, false, true}},
      {{"NAME", "AREA"}, {wide(u"SW1A 1AA"), wide(u"London")}, ListRowContext{"pcd_area", 10, true, false}},
      {{"STR_NUMBER", "AREA", "ID"}, {wide(u"B2"), wide(u"Kent"), number(3)}, ListRowContext{"street", 10, false, false}},
  };
  SearchRow reused;
  // No tuple sets match spans, so one is planted here to prove that the builder clears them.
  reused.matchSpans = {{0, 1}};
  for (const Tuple& t : tuples) {
    search::buildListRow(t.columns, t.values, t.context, reused);
    const SearchRow fresh = buildListRow(t.columns, t.values, t.context);
    EXPECT_EQ(reused.key, fresh.key);
    EXPECT_EQ(reused.text, fresh.text);
    EXPECT_EQ(reused.selectable, fresh.selectable);
    EXPECT_EQ(reused.poiType, fresh.poiType) << fresh.key;
    EXPECT_TRUE(reused.matchSpans.empty());
    EXPECT_EQ(reused.idList, fresh.idList) << fresh.key;
    EXPECT_EQ(reused.details, fresh.details) << fresh.key;
  }
}

// One leading '+' or '!' is removed per call, so "+!a,1,2" keeps its '!'.
TEST(SearchKeys, StripAndMerge) {
  EXPECT_EQ(search::stripKeyMarker("+!a,1,2"), "!a,1,2");
  EXPECT_EQ(search::stripKeyMarker("!a,1,2"), "a,1,2");
  EXPECT_EQ(search::stripKeyMarker("a,1,2"), "a,1,2");
  EXPECT_EQ(search::stripKeyMarker(""), "");

  SearchRow target{"!a,1,2", u"T", 0, 7, {}, {5}, u""};
  SearchRow same{"a,1,2", u"T", 1, 7, {}, {9}, u""};
  // Keys are compared without their marker, so this row counts as already merged: neither its
  // selectable flag nor its id 9 is taken over.
  search::mergeRowInto(target, same);
  EXPECT_EQ(target.key, "!a,1,2");
  EXPECT_EQ(target.selectable, 0);
  EXPECT_EQ(target.idList, std::vector<uint32_t>{5});

  SearchRow other{"a,2,4", u"T", 1, 7, {}, {5}, u""};
  // A new key is appended after a semicolon. One selectable row makes the merged row selectable,
  // and id 5 is not entered twice.
  search::mergeRowInto(target, other);
  EXPECT_EQ(target.key, "!a,1,2;a,2,4");
  EXPECT_EQ(target.selectable, 1);
  EXPECT_EQ(target.idList, std::vector<uint32_t>{5});
  SearchRow third{"a,3,1", u"T", 0, 7, {}, {6, 8}, u""};
  // Just the first id of the incoming row is taken: 6 is added and 8 is not.
  search::mergeRowInto(target, third);
  EXPECT_EQ(target.idList, (std::vector<uint32_t>{5, 6}));
  SearchRow noIds{"a,4,1", u"T", 0, 7, {}, {}, u""};
  // A row without ids still adds its key, and the id list stays as it was.
  search::mergeRowInto(target, noIds);
  EXPECT_EQ(target.key, "!a,1,2;a,2,4;a,3,1;a,4,1");
}

TEST(SearchKeys, PageSlicing) {
  std::vector<SearchRow> rows(7);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].key = "k" + std::to_string(i);
  struct Case {
    int32_t page, size;
    size_t first, end;
    const char* key;
    bool down;
  };
  // Pages count from 0 and the range is half open: page 2 of size 3 is [6, 7). A page past the end
  // is empty at [7, 7) and has an empty key. A page that ends exactly at the last row, such as 0
  // of size 7, has nothing below it.
  const Case cases[] = {{0, 3, 0, 3, "k0", true}, {1, 3, 3, 6, "k3", true}, {2, 3, 6, 7, "k6", false},
                        {3, 3, 7, 7, "", false},  {0, 7, 0, 7, "k0", false}, {1, 6, 6, 7, "k6", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(search::pageRange(rows.size(), c.page, c.size), std::make_pair(c.first, c.end)) << c.page;
    // pageOf must cut the same range that pageRange reports.
    EXPECT_EQ(search::pageOf(rows, c.page, c.size).size(), c.end - c.first);
    EXPECT_EQ(search::firstKeyOfPage(rows, c.page, c.size), c.key) << c.page;
    EXPECT_EQ(search::canPageDown(rows.size(), c.page, c.size), c.down) << c.page;
  }
  EXPECT_EQ(search::firstKeyOfPage({}, 0, 4), "");
  EXPECT_FALSE(search::canPageDown(0, 0, 4));
}

}  // namespace
