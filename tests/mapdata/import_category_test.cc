// Import configurations read from "digger_config.xml" documents.
#include <gtest/gtest.h>

#include "mapdata/ImportCategory.h"
#include "support/mapdata/atlas_fixture.h"

namespace {

using atlas_fixture::wide;
using atlas_fixture::writeXml;

// Parses body through a real file, since read takes a path. The category is returned by value once
// parsing is done, so each test starts from a newly constructed one.
ImportCategory readDocument(const std::string& body) {
  testsupport::TempDir dir;
  writeXml(dir.file("digger_config.xml"), body);
  ImportCategory category;
  category.read(wide(dir.file("digger_config.xml")));
  return category;
}

TEST(ImportCategory, WithoutAnImportElementKeepsTheClearedValues) {
  // The second document does have an import element with version 9, but below config instead of
  // settings. The expected 18 shows that the root element's name counts too.
  for (const char* body : {"<settings><other/></settings>", "<config><import><version>9</version></import></config>"}) {
    ImportCategory c = readDocument(body);
    EXPECT_EQ(c.version, 18);
    EXPECT_EQ(c.name, u"");
    EXPECT_DOUBLE_EQ(c.scaleFactor, 0.00029);
    // The cleared default icon has geometry kind 1, whereas an ImportIconStyle constructed on its
    // own starts at 0.
    EXPECT_EQ(c.defaultIcon.geometryKind(), 1);
    EXPECT_EQ(c.defaultIcon.property(ImportIconStyle::kFileOriginal), u"select_image");
    EXPECT_EQ(c.defaultIcon.property(ImportIconStyle::kFileCopied), u"");
    EXPECT_TRUE(c.columns.empty());
    EXPECT_TRUE(c.styledIcons.empty());
  }
  // read on a path that cannot be opened leaves the same cleared version as a document without an
  // import element.
  ImportCategory missing;
  missing.read(u"/nonexistent/digger_config.xml");
  EXPECT_EQ(missing.version, 18);
}

TEST(ImportCategory, Fields) {
  ImportCategory c = readDocument(
      "<settings><import><version>12abc</version><id>cafes</id><name>Caf\xc3\xa9s</name><driver>csv</driver>"
      "<open_config>c.ini</open_config><coordinate_recipe>[Null()]</coordinate_recipe>"
      "<icon_default><min_scale>5</min_scale><file_original>o.png</file_original><file_copied>c.png</file_copied>"
      "</icon_default>"
      "<icon_styled><value>a</value><max_scale>300</max_scale></icon_styled><icon_styled><value>b</value></icon_styled>"
      "<column><name>lon</name><meaning>x,y,icon</meaning><stored_in_table>yes</stored_in_table>"
      "<original_column>4</original_column></column>"
      "<column><name>pc</name><meaning>pcd,,z</meaning><display_name>Postcode</display_name>"
      "<visible_on_map>yes</visible_on_map><stored_in_table>Yes</stored_in_table></column>"
      "</import><import><version>3</version><icon_styled><value>c</value></icon_styled></import></settings>");
  // The leading digits of "12abc" count and the rest is dropped. The second import element's
  // version 3 does not replace the 12.
  EXPECT_EQ(c.version, 12);
  EXPECT_EQ(c.id, u"cafes");
  // The two UTF-8 bytes c3 a9 in the document become the single UTF-16 unit 00e9.
  EXPECT_EQ(c.name, u"Caf\u00e9s");
  EXPECT_EQ(c.driver, "csv");
  EXPECT_EQ(c.openConfig, u"c.ini");
  EXPECT_EQ(c.coordinateRecipe, "[Null()]");
  EXPECT_EQ(c.defaultIcon.minScale, 5);
  // An icon element without max_scale gets the largest int32, not the 200000 of a style
  // constructed on its own.
  EXPECT_EQ(c.defaultIcon.maxScale, 2147483647);
  EXPECT_EQ(c.defaultIcon.index, 0);
  EXPECT_EQ(c.defaultIcon.property(ImportIconStyle::kFileCopied), u"c.png");
  // Styled icons of every import element, indexed from 1.
  ASSERT_EQ(c.styledIcons.size(), 3u);
  EXPECT_EQ(c.styledIcons[0].value, u"a");
  EXPECT_EQ(c.styledIcons[0].maxScale, 300);
  EXPECT_EQ(c.styledIcons[0].minScale, 0);
  // Numbering runs on across import elements: a and b come from the first, c from the second,
  // giving 1, 2, 3. Index 0 belongs to the default icon.
  for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(c.styledIcons[i].index, i + 1);
  EXPECT_EQ(c.styledIcons[2].value, u"c");
  EXPECT_EQ(c.styledIcons[1].geometryKind(), 1);
  ASSERT_EQ(c.columns.size(), 2u);
  // The words of the meaning list are combined as bits: 0x16 is 0x10 + 0x04 + 0x02, three bits for
  // "x,y,icon".
  EXPECT_EQ(c.columns[0].meaning, 0x16u);
  // Without a display_name the column's name is shown instead.
  EXPECT_EQ(c.columns[0].displayName, u"lon");
  EXPECT_EQ(c.columns[0].storedInTable, 1);
  EXPECT_EQ(c.columns[0].visibleOnMap, 0);
  EXPECT_EQ(c.columns[0].originalColumn, 4);
  // An empty entry between two commas is tolerated, and the whole list "pcd,,z" yields just the
  // bit 0x01.
  EXPECT_EQ(c.columns[1].meaning, 0x01u);
  EXPECT_EQ(c.columns[1].displayName, u"Postcode");
  EXPECT_EQ(c.columns[1].visibleOnMap, 1);
  EXPECT_EQ(c.columns[1].storedInTable, 0);  // truth words are exact
}

TEST(ImportCategory, MissingValues) {
  ImportCategory noVersion = readDocument("<settings><import><name>n</name></import></settings>");
  // An import element that lacks a version gives 0. The cleared 18 survives only where no import
  // element is found.
  EXPECT_EQ(noVersion.version, 0);
  // Without "icon_default" the cleared default icon stays.
  EXPECT_EQ(noVersion.defaultIcon.property(ImportIconStyle::kFileOriginal), u"select_image");
  ImportCategory negative = readDocument("<settings><import><version>-4</version></import></settings>");
  EXPECT_EQ(negative.version, -4);
}

TEST(ImportIconStyle, GeometryAndProperties) {
  ImportIconStyle style;
  EXPECT_EQ(style.geometryKind(), 0);
  EXPECT_EQ(style.minScale, 0);
  EXPECT_EQ(style.maxScale, 200000);
  EXPECT_EQ(style.property(7), u"");
  const struct {
    int kind;
    int expected;
  } cases[] = {{2, 2}, {3, 3}, {9, 3}, {1, 1}, {0, 0}};
  // One style passes through all the rows, so the later rows also show that a call replaces the
  // geometry set before it. Kind 9 comes out as 3.
  for (const auto& c : cases) {
    style.setGeometry(c.kind);
    EXPECT_EQ(style.geometryKind(), c.expected) << c.kind;
  }
  style.setProperty(ImportIconStyle::kGeometry, u"Icon");
  EXPECT_EQ(style.geometryKind(), 0);
  ImportIconStyle styled(2, u"v", 4, 1, 2);
  // The kind given to the constructor can be read back as text from the geometry property: 2 is
  // "line".
  EXPECT_EQ(styled.property(ImportIconStyle::kGeometry), u"line");
  EXPECT_EQ(styled.index, 4);
}

}  // namespace
