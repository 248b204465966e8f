/*
 * Checks a single drawer: its steps by zoom, its style values, and the same values read and
 * written as named text properties. A drawer comes either from a style element, with the steps
 * given there and none selected yet, or from a kind, purpose and class, with one default step
 * already selected. Selecting a step for a zoom decides which values later reads return and what
 * the effective size is. Many tests therefore select first and read afterwards. Values out of
 * range are mostly limited and not refused, and the tests pin down those limits.
 */
#include "render/drawer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "font_fixture.h"
#include "drawer_fixture.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "render/font_pool.h"

namespace ptolemaios {
namespace {

using rendertest::drawerXml;
using rendertest::StyleSnippet;

constexpr std::int32_t kMax = 2147483647;
constexpr std::uint32_t kFade = nolt::Colour::kFadeAllowedFlag;

// Returns the whole colour word, flags included, so that a comparison also notices a fade flag
// that is set or missing.
std::uint32_t colourWord(const Drawer& d, std::int32_t id) { return d.colour(id, nolt::Colour()).value(); }

// The document is destroyed when this returns, so the drawer must have taken what it needs from
// the element while it was constructed.
Drawer readDrawer(FontPool& pool, const std::string& inner, int index = 0) {
  StyleSnippet snippet(drawerXml(inner, index));
  return Drawer(pool, snippet.at(u"/model/drawer"));
}

// The two ranges meet at 2, which is zoom 2000. The widths 8 and 4 tell which step a value came
// from.
const std::string kTwoSteps =
    "<drawer_type>line</drawer_type>"
    "<line_drawer><zoom_min>0</zoom_min><zoom_max>2</zoom_max><line_width>8</line_width></line_drawer>"
    "<line_drawer><zoom_min>2</zoom_min><zoom_max>maximum</zoom_max><line_width>4</line_width></line_drawer>";

// Zoom 2000 lies on the border and belongs to the second step, since the first one ends before it.
// For the same reason the largest integer finds no step, even where the range ends in "maximum". A
// failed selection also clears the current step, to -1.
TEST(DrawerStepTest, SelectsTheStepCoveringTheZoomWithTheUpperBoundExcluded) {
  FontPool pool;
  Drawer d = readDrawer(pool, kTwoSteps);
  EXPECT_FALSE(d.hasStep());
  EXPECT_EQ(d.minZoom(), 0);
  EXPECT_EQ(d.maxZoom(), kMax);
  const struct {
    std::int32_t zoom;
    std::int32_t step;
  } cases[] = {{0, 0}, {1999, 0}, {2000, 1}, {kMax - 1, 1}, {kMax, -1}, {-5, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(d.selectStep(c.zoom), c.step >= 0) << c.zoom;
    EXPECT_EQ(d.currentStep(), c.step) << c.zoom;
  }
}

TEST(DrawerStepTest, EffectiveLineWidthShrinksWithTheZoomDownToTheMinimum) {
  FontPool pool;
  Drawer d(pool, drawer_kind::kLine, drawer_purpose::kMain, 0);
  ASSERT_TRUE(d.setStyleValue(103, 8));
  ASSERT_TRUE(d.setStyleValue(104, 3));
  const struct {
    // Each doubling of the zoom above 1000 multiplies the width by (100 - shrinking) / 100, and
    // each halving divides by it. With 50, width 8 becomes 4 at 2000 and 16 at 500. At 4000 it
    // would be 2, but the minimum of 3 holds. With 0 it stays 8.
    std::int32_t shrinking, zoom, width;
  } cases[] = {{50, 1000, 8}, {50, 2000, 4}, {50, 4000, 3}, {50, 500, 16}, {0, 500, 8}, {0, 64000, 8}};
  for (const auto& c : cases) {
    d.selectStep(0);
    d.setStyleValue(102, c.shrinking);
    // The zoom is selected after the shrinking is written, because the effective size (105)
    // belongs to the zoom last selected.
    ASSERT_TRUE(d.selectStep(c.zoom));
    EXPECT_EQ(d.styleValue(105, -1), c.width) << c.shrinking << " at " << c.zoom;
  }
}

// However a step's widths were set, its effective width stops at the cap:
// grown far zoomed in (8 at 1000 is 8,000 at 1), from a minimum above it,
// or from a width set as a property; text sizes are not line widths.
TEST(DrawerStepTest, EffectiveLineWidthStopsAtTheCap) {
  FontPool pool;
  const struct {
    const char* width;
    const char* minimum;
    // The first case passes the cap by growth, the second through its minimum and the third
    // through its own width. At zoom 1000 the shrinking has no effect, so 256 and 255 come back
    // unchanged and show that the cap does not cut in too early.
    std::int32_t zoom, effective;
  } cases[] = {{"8", "1", 1, Drawer::kMaxLineWidth},
               {"8", "1000000000", 1000, Drawer::kMaxLineWidth},
               {"1000000000", "1", 1000, Drawer::kMaxLineWidth},
               {"256", "1", 1000, 256},
               {"255", "1", 1000, 255}};
  for (const auto& c : cases) {
    Drawer d(pool, drawer_kind::kLine, drawer_purpose::kMain, 0);
    ASSERT_TRUE(d.setProperty(u"line_width", platform::utf8ToUtf16(c.width)));
    ASSERT_TRUE(d.setProperty(u"line_width_min", platform::utf8ToUtf16(c.minimum)));
    ASSERT_TRUE(d.selectStep(c.zoom));
    EXPECT_EQ(d.styleValue(105, -1), c.effective) << c.width << " / " << c.minimum << " at " << c.zoom;
  }
  // For a text the same value, 105, holds the font size, which is why a size of 300 is checked for
  // not being cut like a line width.
  Drawer text(pool, drawer_kind::kText, drawer_purpose::kMain, 0);
  ASSERT_TRUE(text.setProperty(u"font_size", u"300"));
  ASSERT_TRUE(text.selectStep(1000));
  EXPECT_EQ(text.styleValue(105, -1), 300);
}

TEST(DrawerStepTest, ShrunkWidthsMatchAnIndependentComputation) {
  // The fixed seed repeats the same cases on each run, so a failing case number can be looked up
  // again.
  std::mt19937 random(37);
  std::ostringstream input;
  std::vector<std::int32_t> got;
  for (int i = 0; i < 1000; ++i) {
    std::int32_t width = std::uniform_int_distribution<std::int32_t>(1, 40)(random);
    std::int32_t minimum = std::uniform_int_distribution<std::int32_t>(1, 5)(random);
    // Shrinking stops at 99: at 100 the factor would be 0, and zooms below 1000 raise it to a
    // negative power, which has no value.
    std::int32_t shrinking = std::uniform_int_distribution<std::int32_t>(0, 99)(random);
    std::int32_t zoom = std::uniform_int_distribution<std::int32_t>(50, 400000)(random);
    input << width << ' ' << minimum << ' ' << shrinking << ' ' << zoom << '\n';
    // shrinkSize knows nothing of the minimum, so it is applied here, just as the script does with
    // its own max.
    got.push_back(std::max(minimum, Drawer::shrinkSize(zoom, width, shrinking)));
  }
  std::string out = testsupport::runPython(
      "import sys, math\n"
      "for line in sys.stdin:\n"
      "    w, m, s, z = map(int, line.split())\n"
      "    f = ((100 - s) * 0.01) ** ((math.log(z) - math.log(1000)) / math.log(2))\n"
      "    print(max(m, math.floor(w * f + 0.5)))\n",
      input.str());
  // The script prints one number per input line in the same order, so results pair up by position.
  // Should the output be too short, the value left over cannot match, as the computed widths are
  // at least 1.
  std::istringstream expected(out);
  for (std::size_t i = 0; i < got.size(); ++i) {
    std::int32_t want = -1;
    expected >> want;
    ASSERT_EQ(got[i], want) << "case " << i;
  }
}

TEST(DrawerDocumentTest, ReadsStepsAndValuesWithTheirDefaults) {
  FontPool pool;
  std::string six;
  for (int i = 0; i < 6; ++i) {
    six += "<area_drawer><zoom_min>" + std::to_string(i) + "</zoom_min><zoom_max>" + std::to_string(i + 1) +
           "</zoom_max></area_drawer>";
  }
  // Six steps are given and five are kept. The maximum of 5000 shows that the last one, from 5 to
  // 6, is the one left out.
  Drawer area = readDrawer(pool, "<drawer_type>area</drawer_type>" + six, 7);
  EXPECT_EQ(area.stepCount(), 5);
  EXPECT_EQ(area.modelClass(), 7);
  EXPECT_EQ(area.maxZoom(), 5000);

  // The words for the kind are matched with their case. "Line" gives a drawer of no kind, its step
  // element is ignored, and no zoom can be selected.
  Drawer wrongCase = readDrawer(pool, "<drawer_type>Line</drawer_type><line_drawer/>");
  EXPECT_EQ(wrongCase.kind(), drawer_kind::kNone);
  EXPECT_EQ(wrongCase.stepCount(), 0);
  EXPECT_FALSE(wrongCase.selectStep(1000));

  // Mixes missing, empty and malformed values. The empty zoom_min still lets zoom 0 in, the
  // missing zoom_max becomes the largest integer, and a fill colour of five digits falls back to
  // white. A shrinking of 100 is lowered to 99, which keeps the factor above 0.
  Drawer line = readDrawer(pool,
                           "<drawer_type>line</drawer_type><purpose>streetname</purpose>"
                           "<line_drawer><zoom_min></zoom_min><fill_color>12345</fill_color>"
                           "<frame_color>A0B0C0</frame_color><size_shrinking>100</size_shrinking>"
                           "<join_type>miter</join_type><end_type>Flat</end_type>"
                           "<style_pattern>dot</style_pattern></line_drawer>");
  ASSERT_TRUE(line.selectStep(0));
  EXPECT_EQ(line.purpose(), drawer_purpose::kStreetName);
  EXPECT_EQ(line.status(), drawer_status::kVisible);
  EXPECT_EQ(line.step(0).slots[1], kMax);
  EXPECT_EQ(colourWord(line, 200), 0xFFFFFFu);
  EXPECT_EQ(colourWord(line, 201), 0xA0B0C0u);
  EXPECT_EQ(colourWord(line, 202), 0x808080u);
  EXPECT_EQ(line.styleValue(102, -1), 99);
  EXPECT_EQ(line.styleValue(106, -1), 2);
  EXPECT_EQ(line.styleValue(107, -1), 0);
  EXPECT_EQ(line.resourceId(301), pool.stampIndex(u"dot"));
  EXPECT_EQ(line.propertyText(u"style_pattern"), pool.stampAt(pool.stampIndex(u"dot")).name());
  // An id that is not a style value returns the caller's fallback on reading, and setting such an
  // id is refused.
  EXPECT_EQ(line.styleValue(99, -7), -7);
  EXPECT_FALSE(line.setStyleValue(109, 1));
}

// Reading a blinking status flags fill and frame (slots 9 and 10) in both steps, while the third
// colour in slot 11 stays without the flag. Setting the status later as a property reaches less
// far and flags the start step alone.
TEST(DrawerDocumentTest, ABlinkingDrawerFlagsFillAndFrameOfEveryStep) {
  FontPool pool;
  Drawer d = readDrawer(pool,
                        "<drawer_type>area</drawer_type><status>blinking</status>"
                        "<area_drawer><zoom_max>1</zoom_max></area_drawer><area_drawer><zoom_min>1</zoom_min></area_drawer>");
  for (std::int32_t step = 0; step < 2; ++step) {
    EXPECT_EQ(d.step(step).slots[9] & kFade, kFade) << step;
    EXPECT_EQ(d.step(step).slots[10] & kFade, kFade) << step;
    EXPECT_EQ(d.step(step).slots[11] & kFade, 0u) << step;
  }
}

TEST(DrawerDocumentTest, TextStepsReadFlagsAndSelectTheirFace) {
  FontPool pool;
  // The fonts have to be scanned before the drawer is read and a step is selected, or there would
  // be no face to find.
  rendertest::scanFolders(pool.fonts, {rendertest::fontFolders().dejavu});
  Drawer d = readDrawer(pool,
                        "<drawer_type>text</drawer_type><text_drawer><font_face>DejaVu Sans</font_face>"
                        "<font_style>Bold</font_style><font_size>20</font_size><font_ratio>300</font_ratio>"
                        "<font_outline>96</font_outline><horizontal_align>right</horizontal_align>"
                        "<vertical_align>bottom</vertical_align><surround>box</surround>"
                        "<underline>yes</underline></text_drawer>");
  ASSERT_TRUE(d.selectStep(1000));
  // The flags share one word. The low byte is the ratio, with 300 limited to 255 (0xFF). Above it
  // comes the outline, 96 or 0x60, then the 1 for the underline. The top byte, 0x2F, combines the
  // box with the right and bottom alignment.
  EXPECT_EQ(static_cast<std::uint32_t>(d.styleValue(108, 0)), 0x2F0160FFu);
  EXPECT_EQ(d.styleValue(105, 0), 20);
  std::int32_t face = d.resourceId(302);
  ASSERT_GE(face, 0);
  EXPECT_EQ(pool.fonts.faceStyle(face), u"Bold");
  // Twice the zoom halves the size from 20 to 10 with the default shrinking. The face has to be
  // looked up again for the new size and must keep its style.
  ASSERT_TRUE(d.selectStep(2000));
  EXPECT_EQ(d.styleValue(105, 0), 10);
  EXPECT_EQ(pool.fonts.faceSize(d.resourceId(302)), 10);
  EXPECT_EQ(pool.fonts.faceStyle(d.resourceId(302)), u"Bold");
}

TEST(DrawerDefaultTest, DefaultsOfEachKind) {
  FontPool pool;
  rendertest::scanFolders(pool.fonts, {rendertest::fontFolders().tahoma});
  // The class is cut to its low byte, so 0x105 becomes 5. The text drawer finds its default face
  // on construction, which is why the fonts are scanned first.
  Drawer text(pool, drawer_kind::kText, drawer_purpose::kMain, 0x105);
  EXPECT_EQ(text.modelClass(), 5);
  ASSERT_TRUE(text.hasStep());
  EXPECT_EQ(text.styleValue(108, 0), 0x09000000);
  EXPECT_EQ(text.styleValue(105, 0), 12);
  EXPECT_EQ(pool.fonts.faceSize(text.resourceId(302)), 12);
  EXPECT_EQ(text.propertyText(u"font_face"), u"Tahoma");
  EXPECT_EQ(text.propertyText(u"font_style"), u"Regular");

  Drawer icon(pool, drawer_kind::kIcon, drawer_purpose::kMain, 0);
  EXPECT_EQ(colourWord(icon, 200), 0xD05020u);
  // An icon has no default image, and -1 stands for no resource. A line, by contrast, starts with
  // the stamp "solid".
  EXPECT_EQ(icon.resourceId(300), -1);
  Drawer line(pool, drawer_kind::kLine, drawer_purpose::kMain, 0);
  EXPECT_EQ(line.propertyText(u"join_type"), u"round");
  EXPECT_EQ(line.resourceId(301), pool.stampIndex(u"solid"));
  EXPECT_EQ(line.propertyText(u"zoom_max"), u"maximum");
  EXPECT_EQ(line.styleValue(105, 0), 1);
}

TEST(DrawerPropertyTest, PropertiesByName) {
  FontPool pool;
  rendertest::LogCapture log;
  testsupport::TempDir images;
  pool.images.setFolder(platform::utf8ToUtf16(images.path() + "/"));
  Drawer text(pool, drawer_kind::kText, drawer_purpose::kMain, 0);
  text.setStyleValue(108, 0x29000000);
  // Changing one alignment must leave its neighbours in the flags word alone: 0x29 becomes 0x2B in
  // the top byte, and the surround still reads as a box.
  EXPECT_TRUE(text.setProperty(u"Horizontal_Align", u"right"));
  EXPECT_EQ(static_cast<std::uint32_t>(text.styleValue(108, 0)), 0x2B000000u);
  EXPECT_EQ(text.propertyText(u"surround"), u"box");
  EXPECT_EQ(text.propertyText(u"horizontal_align"), u"right");
  // Numbers out of range are limited and still count as set: 999 becomes 255. Text that is not a
  // number gives 0 and also reports success.
  EXPECT_TRUE(text.setProperty(u"font_outline", u"999"));
  EXPECT_EQ(text.propertyText(u"font_outline"), u"255");
  EXPECT_TRUE(text.setProperty(u"font_ratio", u"x"));
  EXPECT_EQ(text.propertyText(u"font_ratio"), u"0");
  EXPECT_TRUE(text.setProperty(u"strikeout", u"yes"));
  EXPECT_EQ(text.propertyText(u"strikeout"), u"yes");
  EXPECT_EQ(text.propertyText(u"underline"), u"no");

  Drawer line(pool, drawer_kind::kLine, drawer_purpose::kMain, 0);
  EXPECT_EQ(line.propertyText(u"drawer_meaning"), u"line");
  // The kind can be read as a property but not written, so the call fails and the drawer remains a
  // line.
  EXPECT_FALSE(line.setProperty(u"drawer_meaning", u"area"));
  EXPECT_EQ(line.kind(), drawer_kind::kLine);
  EXPECT_TRUE(line.setProperty(u"fill_color", u"12AB34"));
  EXPECT_TRUE(line.setProperty(u"drawer_status", u"blinking"));
  // The status adds the fade flag to the fill colour already set. Read as text, the colour shows
  // its six digits without the flag.
  EXPECT_EQ(colourWord(line, 200), 0x12AB34u | kFade);
  EXPECT_EQ(line.propertyText(u"fill_color"), u"12AB34");
  EXPECT_TRUE(line.setProperty(u"size_shrinking", u"250"));
  EXPECT_EQ(line.propertyText(u"size_shrinking"), u"99");
  // Zooms are text in thousands and integers inside: "2.5" is kept as 2500 and comes back with two
  // decimals as "2.50".
  EXPECT_TRUE(line.setProperty(u"zoom_min", u"2.5"));
  EXPECT_EQ(line.minZoom(), 2500);
  EXPECT_EQ(line.propertyText(u"zoom_min"), u"2.50");
  EXPECT_EQ(line.propertyText(u"no_such"), u"");
  EXPECT_FALSE(line.setProperty(u"no_such", u"1"));

  // A join value without a word reads empty and says which set failed.
  line.setStyleValue(106, 9);
  EXPECT_EQ(line.propertyText(u"join_type"), u"");
  EXPECT_NE(log.text().find("Tuple::PrintValue - printing value from 'join_type' weren't successful"),
            std::string::npos);
}

TEST(DrawerPropertyTest, NamesAreFoundInAnyCaseAndOnlyWhole) {
  using P = Drawer::Property;
  const struct {
    std::u16string_view name;
    P property;
  } cases[] = {
      {u"line_width", P::kLineWidth},
      {u"font_size", P::kFontSize},
      {u"line_width_min", P::kLineWidthMin},
      {u"Style_Color", P::kStyleColor},
      {u"TEXT_COLOR", P::kTextColor},
      // The longest name, and one character more.
      {u"HORIZONTAL_ALIGN", P::kHorizontalAlign},
      {u"horizontal_aligns", P::kUnknown},
      // A name's beginning, a name with more after it, and none.
      {u"zoom_mi", P::kUnknown},
      {u"zoom_min ", P::kUnknown},
      {u"", P::kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Drawer::propertyOf(c.name), c.property) << platform::utf16ToUtf8(std::u16string(c.name));
  }
}

TEST(DrawerPropertyTest, StatusReflagsOnlyTheStartStep) {
  FontPool pool;
  Drawer d = readDrawer(pool, kTwoSteps);
  // No step has been selected after reading, and the status flags step 0 alone. Setting it back to
  // visible has to remove the flag from fill and frame again.
  ASSERT_TRUE(d.setProperty(u"drawer_status", u"blinking"));
  EXPECT_EQ(d.step(0).slots[9] & kFade, kFade);
  EXPECT_EQ(d.step(0).slots[10] & kFade, kFade);
  EXPECT_EQ(d.step(1).slots[9] & kFade, 0u);
  ASSERT_TRUE(d.setProperty(u"drawer_status", u"visible"));
  EXPECT_EQ(d.step(0).slots[9] & kFade, 0u);
  EXPECT_EQ(d.step(0).slots[10] & kFade, 0u);
}

TEST(DrawerPropertyTest, FileNamesWithoutFolderComeFromTheSignFolder) {
  FontPool pool;
  testsupport::TempDir images;
  std::string sign = images.path() + "/sign";
  // Writes a small valid PNG of 2 by 2 pixels, a red row above a green one. Each chunk needs its
  // length and checksum for the image to load. The doubled backslashes leave single ones for the
  // Python code.
  testsupport::runCommand("mkdir -p " + sign + " && python3 -c \"import zlib,struct\n"
                          "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
                          "open('" + sign + "/x.png','wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',2,2,8,2,0,0,0))+c(b'IDAT',zlib.compress(b'\\x00'+b'\\xff\\x00\\x00'*2+b'\\x00'+b'\\x00\\xff\\x00'*2))+c(b'IEND',b''))\"");
  pool.images.setFolder(platform::utf8ToUtf16(images.path() + "/"));
  Drawer icon(pool, drawer_kind::kIcon, drawer_purpose::kMain, 0);
  EXPECT_TRUE(icon.setProperty(u"filename", u"x.png"));
  EXPECT_GE(icon.resourceId(300), 0);
  // The property reads back as the full path, with the sign folder put in front of the bare name.
  // A name that is not found there makes the setter fail.
  EXPECT_EQ(icon.propertyText(u"filename"), platform::utf8ToUtf16(sign + "/x.png"));
  EXPECT_FALSE(icon.setProperty(u"filename", u"missing.png"));
}

// The target starts with another kind and class, so whatever matches afterwards was copied. The
// source stands on its second step when copied, and the width of 4 shows that the target reads
// from that step too.
TEST(DrawerCopyTest, ACopyTakesStepsStatusAndCurrentStep) {
  FontPool pool;
  Drawer source = readDrawer(pool, kTwoSteps, 4);
  source.selectStep(2000);
  Drawer target(pool, drawer_kind::kArea, drawer_purpose::kMain, 1);
  target.copy(source);
  EXPECT_EQ(target.kind(), drawer_kind::kLine);
  EXPECT_EQ(target.modelClass(), 4);
  EXPECT_EQ(target.currentStep(), 1);
  EXPECT_EQ(target.styleValue(103, 0), 4);
  Drawer copied(source);
  EXPECT_EQ(copied.stepCount(), 2);
}

}  // namespace
}  // namespace ptolemaios
