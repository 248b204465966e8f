// Key geometry of the on-screen keyboard's layouts in a 600 x 240
// keyboard (the 800 x 480 input page's). Expected positions follow the
// trunc and nint rules by hand: kW = 54 (11 columns) with a margin of 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KeyboardLayout.h"

namespace {

using korvane::buildKeyboardLayout;
using korvane::KeyboardKey;
using korvane::KeyboardLayout;
using platform::Rect;

const std::u16string kLower = u"abcdefghijklmnopqrstuvwxyz";
const std::u16string kCapital = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Letters in the order of the rows: ten, then nine, then seven. The capitals run parallel, since a
// key's alternate label comes from the same index in the second string.
const std::u16string kQwerty = u"qwertyuiopasdfghjklzxcvbnm";
const std::u16string kQwertyCapital = u"QWERTYUIOPASDFGHJKLZXCVBNM";

// Finds a key by its primary label. The reference points into `layout`, which must outlive it. A
// missing label fails the test and yields the first key, so the caller still has something valid
// to read.
const KeyboardKey& keyLabelled(const KeyboardLayout& layout, const std::u16string& label) {
  for (const KeyboardKey& key : layout.keys) {
    if (key.primary == label) return key;
  }
  ADD_FAILURE() << "no key";
  return layout.keys.front();
}

// The primary labels of the keys whose top is `top`, in list order.
std::vector<std::u16string> visualRow(const KeyboardLayout& layout, int top) {
  std::vector<std::u16string> labels;
  for (const KeyboardKey& key : layout.keys) {
    if (key.rect.top == top) labels.push_back(key.primary);
  }
  return labels;
}

TEST(KeyboardLayoutTest, AlphabeticalLettersFillElevenColumnsThenTheSixSpecialKeys) {
  // The 26 letters and 6 special keys make 32. Eleven to a row, "a" to "k" fill the first and "l"
  // opens the second at top 80; the third takes the last four letters and the special keys. Rows
  // count from 0, so the last is 2.
  const KeyboardLayout layout = buildKeyboardLayout(0, false, true, 600, 240, kLower, kCapital);
  ASSERT_EQ(layout.keys.size(), 32u);
  EXPECT_EQ(layout.keys[0].rect, (Rect{3, 0, 57, 80}));
  EXPECT_EQ(layout.keys[0].alternate, u"A");
  EXPECT_EQ(visualRow(layout, 80).front(), u"l");
  EXPECT_EQ(visualRow(layout, 160), (std::vector<std::u16string>{u"w", u"x", u"y", u"z", u" ", u"123",
                                                                 u"\u00E0-\u013A", u"\u00F1-\u017C", u"<-", u"CL"}));
  EXPECT_EQ(layout.lastRow, 2);
  EXPECT_EQ(keyLabelled(layout, u"CL").type, korvane::kShiftKey);
}

TEST(KeyboardLayoutTest, QwertyLandscapeStaggersItsRowsOfTenNineAndSeven) {
  const KeyboardLayout layout = buildKeyboardLayout(0, true, true, 600, 240, kQwerty, kQwertyCapital);
  int letters[3] = {0, 0, 0};
  for (const KeyboardKey& key : layout.keys) {
    if (key.type == korvane::kCharacterKey) ++letters[key.rect.top / 80];
  }
  EXPECT_EQ(letters[0], 10);
  EXPECT_EQ(letters[1], 9);
  EXPECT_EQ(letters[2], 7);
  EXPECT_EQ(keyLabelled(layout, u"q").rect.left, 3);
  // Each letter row starts 18 pixels, a third of a key, further right: 3, 21, 39. Seven keys from
  // 39 end at 39 + 7 * 54 = 417, where the space key begins, and ten from 3 end at 543, where the
  // delete key does.
  EXPECT_EQ(keyLabelled(layout, u"a").rect.left, 21);
  EXPECT_EQ(keyLabelled(layout, u"z").rect.left, 39);
  EXPECT_EQ(keyLabelled(layout, u"<-").rect.left, 543);
  EXPECT_EQ(keyLabelled(layout, u"CL").rect, (Rect{3, 160, 38, 240}));
  EXPECT_EQ(keyLabelled(layout, u" ").rect, (Rect{417, 160, 489, 240}));
  EXPECT_EQ(keyLabelled(layout, u"123").rect, (Rect{506, 80, 596, 160}));
  // The letters stand in three visual rows, yet lastRow is 4: here a key's row number is not its
  // place on the screen.
  EXPECT_EQ(layout.lastRow, 4);
}

TEST(KeyboardLayoutTest, NationalPageWrapsAfterElevenKeysAndEndsWithTheSwitches) {
  const std::u16string page = u"àáâãąăäåæçćčďđðèéêëęěìíîïłľĺ";
  const KeyboardLayout layout = buildKeyboardLayout(1, false, true, 600, 240, page, page);
  // The 28 characters are followed by two keys that switch pages. Key 29 is 2 * 11 + 7, hence row
  // 2 and column 7.
  ASSERT_EQ(layout.keys.size(), 30u);
  EXPECT_EQ(layout.keys[11].rect, (Rect{3, 80, 57, 160}));
  EXPECT_EQ(layout.keys[28].primary, u"abc");
  EXPECT_EQ(layout.keys[29].primary, u"\u00F1-\u017C");
  EXPECT_EQ(layout.keys[29].row, 2);
  EXPECT_EQ(layout.keys[29].column, 7);
}

TEST(KeyboardLayoutTest, NumericLandscapeLeavesAGapBetweenTheBlocks) {
  const std::u16string numbers = u"(),.789\\/*+456-:'0123";
  const KeyboardLayout layout = buildKeyboardLayout(3, false, true, 600, 240, numbers, numbers);
  EXPECT_EQ(visualRow(layout, 0), (std::vector<std::u16string>{u"(", u")", u",", u".", u"7", u"8", u"9",
                                                               u"\u00E0-\u013A", u"\u00F1-\u017C"}));
  // Four symbols take columns 0 to 3 and column 4 stays free, so "7" starts in column 5. The space
  // key covers columns 8 and 9.
  EXPECT_EQ(keyLabelled(layout, u"7").rect.left, 3 + 5 * 54);
  EXPECT_EQ(keyLabelled(layout, u" ").rect, (Rect{3 + 8 * 54, 160, 3 + 10 * 54, 240}));
}

TEST(KeyboardLayoutTest, QwertyDigitsLettersStartWithTheDigitsRowAndEndInElevenNarrowKeys) {
  const std::u16string lower = u"1234567890qwertyuiopasdfghjklzxcvbnm.-";
  const KeyboardLayout layout = buildKeyboardLayout(4, true, true, 600, 240, lower, lower);
  EXPECT_EQ(visualRow(layout, 0), (std::vector<std::u16string>{u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8",
                                                               u"9", u"0"}));
  // This page has four rows, so each is 240 / 4 = 60 high and the last starts at 180. Its keys are
  // 600 / 11 = 54 wide, by integer division.
  const std::vector<std::u16string> last = visualRow(layout, 180);
  ASSERT_EQ(last.size(), 11u);
  EXPECT_EQ(last.back(), u"<-");
  EXPECT_EQ(keyLabelled(layout, u"<-").rect.width(), 600 / 11);
}

TEST(KeyboardLayoutTest, ShortSettingsGiveEmptyKeysAndLongOnesTheirFirstCharacters) {
  // A short string leaves its places in the layout: 5 of 26 keys get a letter and the other 21
  // remain character keys marked empty, even though the capitals are complete.
  const KeyboardLayout shortLayout = buildKeyboardLayout(0, false, true, 600, 240, u"abcde", kCapital);
  int empty = 0, letters = 0;
  for (const KeyboardKey& key : shortLayout.keys) {
    if (key.type != korvane::kCharacterKey) continue;
    ++(key.empty ? empty : letters);
  }
  EXPECT_EQ(letters, 5);
  EXPECT_EQ(empty, 21);
  // The 27th character is dropped, so "z" is still key 25 and the space key follows it.
  const KeyboardLayout longLayout = buildKeyboardLayout(0, false, true, 600, 240, kLower + u"!", kCapital + u"!");
  EXPECT_EQ(longLayout.keys.size(), 32u);
  EXPECT_EQ(longLayout.keys[25].primary, u"z");
  EXPECT_EQ(longLayout.keys[26].type, korvane::kSpaceKey);
}

}  // namespace
