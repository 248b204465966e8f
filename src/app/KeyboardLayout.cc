/*
 * Computes where each key of an on-screen keyboard layout sits, what it shows and which grid cell
 * the arrow keys use for it. buildKeyboardLayout picks one function per layout, and each of these
 * feeds a Builder that turns key positions into pixel rectangles and collects the keys. A key's
 * drawn place and its grid cell are passed separately, so the grid can differ from the picture
 * where rows are staggered or have gaps. The functions share no state beyond their own Builder.
 */
#include "app/KeyboardLayout.h"

#include "app/Rounding.h"

namespace korvane {
namespace {

std::u16string specialLabel(int type) {
  switch (type) {
    case kSpaceKey: return u" ";
    case kDeleteKey: return u"<-";
    case kNational1Key: return u"\u00E0-\u013A";  // à-ĺ
    case kNational2Key: return u"\u00F1-\u017C";  // ñ-ż
    case kNumericKey: return u"123";
    case kLettersKey: return u"abc";
    default: return u"CL";
  }
}

// Places keys on a grid of `columns` x `rows` key cells; x positions are
// pixels from the left margin.
class Builder {
 public:
  // A width of 240 with 11 columns gives keys of 21 and a left margin of (240 - 231) / 2 = 4. The
  // two strings are kept by reference and must outlive the Builder.
  Builder(int width, int height, int columns, int rows, const std::u16string& lower, const std::u16string& capital)
      : width_(width),
        kW(width / columns),
        kH(height / rows),
        left_((width - columns * kW) / 2),
        top_((height - rows * kH) / 2),
        lower_(lower),
        capital_(capital) {}

  // The character at `index` of the strings.
  void character(size_t index, int row, int x, int keyWidth, int gridRow, int gridColumn) {
    KeyboardKey& key = add(row, x, keyWidth, gridRow, gridColumn);
    key.type = kCharacterKey;
    // A key without a character is still added, so the cells and the order of the keys after it do
    // not shift.
    key.empty = index >= lower_.size() || index >= capital_.size();
    if (!key.empty) {
      key.primary.assign(1, lower_[index]);
      key.alternate.assign(1, capital_[index]);
    }
  }
  void special(int type, int row, int x, int keyWidth, int gridRow, int gridColumn) {
    KeyboardKey& key = add(row, x, keyWidth, gridRow, gridColumn);
    key.type = type;
    key.primary = key.alternate = specialLabel(type);
  }
  // A key at the grid cell's own place.
  void characterAt(size_t index, int row, int column) { character(index, row, column * kW, kW, row, column); }
  void specialAt(int type, int row, int column) { special(type, row, column * kW, kW, row, column); }

  // Whether a key at x (from the margin) would not end within the width.
  bool endsPast(int x) const { return left_ + x + 2 * kW > width_; }

  // Moves the keys out, so it has to be the last call on a Builder.
  KeyboardLayout take(int lastRow) { return KeyboardLayout{std::move(keys_), lastRow}; }

  // These stand before left_ and top_ because members are initialised in order of declaration and
  // the margins are computed from kW and kH.
  const int width_;
  const int kW;
  const int kH;

 private:
  KeyboardKey& add(int row, int x, int keyWidth, int gridRow, int gridColumn) {
    // The reference holds until the next key is added, when the vector may move its elements;
    // callers fill in the key before that.
    KeyboardKey& key = keys_.emplace_back();
    key.rect = platform::Rect{left_ + x, top_ + row * kH, left_ + x + keyWidth, top_ + (row + 1) * kH};
    key.row = gridRow;
    key.column = gridColumn;
    return key;
  }

  const int left_;
  const int top_;
  const std::u16string& lower_;
  const std::u16string& capital_;
  std::vector<KeyboardKey> keys_;
};

// The 26 letters row by row, then space, "123", the national pages, "<-"
// and "CL" continuing the rows.
KeyboardLayout alphabeticalLetters(bool landscape, int w, int h, const std::u16string& lower,
                                   const std::u16string& capital) {
  // The 26 letters and 6 special keys make 32, exactly 8 x 4 in portrait; landscape has 33 cells
  // and leaves the last one free.
  const int columns = landscape ? 11 : 8, rows = landscape ? 3 : 4;
  Builder b(w, h, columns, rows, lower, capital);
  for (size_t i = 0; i < kLetterCount; ++i) b.characterAt(i, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  int cell = static_cast<int>(kLetterCount);
  for (int type : {kSpaceKey, kNumericKey, kNational1Key, kNational2Key, kDeleteKey, kShiftKey}) {
    // Cell 26 is row 3, column 2 with 8 columns, and row 2, column 4 with 11.
    b.specialAt(type, cell / columns, cell % columns);
    ++cell;
  }
  return b.take(rows - 1);
}

KeyboardLayout qwertyLetters(bool landscape, int w, int h, const std::u16string& lower,
                             const std::u16string& capital) {
  Builder b(w, h, landscape ? 11 : 10, landscape ? 3 : 4, lower, capital);
  const int kW = b.kW;
  const int shortStep = nint(0.66 * kW);
  for (int i = 0; i < 10; ++i) b.characterAt(i, 0, i);
  // Drawn at the end of the top row but given grid cell (2, 8), after shift and the seven letters
  // of row 2, so the arrow keys find it there.
  if (landscape) b.special(kDeleteKey, 0, 10 * kW, kW, 2, 8);
  for (int i = 0; i < 9; ++i) b.character(10 + i, 1, kW / 3 + i * kW, kW, 1, i);
  if (landscape) {
    // With keys of 30, shortStep is 20: this key starts at 279 and is 50 wide, ending at 329
    // within the 330 of the eleven columns.
    b.special(kNumericKey, 1, 10 * kW - shortStep - 1, nint(1.66 * kW), 3, 0);
    b.special(kShiftKey, 2, 0, static_cast<int>(0.66 * kW), 2, 0);
    for (int i = 0; i < 7; ++i) b.character(19 + i, 2, shortStep + i * kW, kW, 2, 1 + i);
    // With keys of 30 the space runs from 230, where the last letter ends, to 270, where the next
    // key starts.
    b.special(kSpaceKey, 2, 10 * kW - nint(2.34 * kW), nint(1.34 * kW), 4, 2);
    b.special(kNational2Key, 2, 9 * kW, kW, 4, 1);
    b.special(kNational1Key, 2, 10 * kW, kW, 4, 0);
    // Three rows are drawn, but the special keys use grid rows 3 and 4, so the highest index is 4.
    return b.take(4);
  }
  for (int i = 0; i < 7; ++i) b.character(19 + i, 2, shortStep + i * kW, kW, 2, i);
  b.special(kDeleteKey, 2, shortStep + 7 * kW, kW, 2, 7);
  // The bottom row starts left of the letters above it: keys of 24 give 16 + 12 - 24 = 4. Its five
  // keys are eight key widths long in total.
  int x = shortStep + nint(0.5 * kW) - kW;
  const int widths[] = {kW, kW, 4 * kW, kW, kW};
  const int types[] = {kShiftKey, kNumericKey, kSpaceKey, kNational1Key, kNational2Key};
  for (int i = 0; i < 5; ++i) {
    b.special(types[i], 3, x, widths[i], 3, i);
    x += widths[i];
  }
  return b.take(3);
}

// The page's 28 characters left to right, a new row whenever the next key
// would not end within the width; then "abc" and the other page.
KeyboardLayout nationalPage(int layout, bool landscape, int w, int h, const std::u16string& characters) {
  // One string serves as both lower case and capitals, so shift changes nothing on these keys.
  Builder b(w, h, landscape ? 11 : 8, landscape ? 3 : 4, characters, characters);
  int row = 0, column = 0, x = 0;
  auto next = [&] {
    if (b.endsPast(x)) {
      ++row;
      column = 0;
      x = 0;
    } else {
      ++column;
      x += b.kW;
    }
  };
  for (size_t i = 0; i < kNationalCount; ++i) {
    b.character(i, row, x, b.kW, row, column);
    next();
  }
  // In portrait the 28 characters fill three rows of 8 and four cells of the fourth, so this key
  // gets column 4 and the next one column 5.
  b.special(kLettersKey, row, x, b.kW, row, column);
  next();
  b.special(layout == kNationalLayout1 ? kNational2Key : kNational1Key, row, x, b.kW, row, column);
  return b.take(row);
}

KeyboardLayout numericPage(bool landscape, int w, int h, const std::u16string& characters) {
  Builder b(w, h, landscape ? 11 : 8, landscape ? 3 : 4, characters, characters);
  // Places characters first..first+count-1 at columns from `column` on;
  // grid columns continue from `grid`.
  auto run = [&](size_t first, int count, int row, int column, int& grid) {
    // The grid column counts on across the gap in the picture: columns 0 to 3 and 5 to 7 become
    // grid columns 0 to 6, so the arrow keys meet no hole.
    for (int i = 0; i < count; ++i) b.character(first + i, row, (column + i) * b.kW, b.kW, row, grid++);
  };
  auto special = [&](int type, int row, int column, int span, int& grid) {
    b.special(type, row, column * b.kW, span * b.kW, row, grid++);
  };
  if (landscape) {
    // The keys right of the digits in each row; -1 marks a row with a single key, which then takes
    // two columns.
    const int trailing[3][2] = {{kNational1Key, kNational2Key}, {kLettersKey, kDeleteKey}, {kSpaceKey, -1}};
    for (int row = 0; row < 3; ++row) {
      int grid = 0;
      run(7 * row, 4, row, 0, grid);
      run(7 * row + 4, 3, row, 5, grid);
      if (trailing[row][1] < 0) {
        special(trailing[row][0], row, 8, 2, grid);
      } else {
        special(trailing[row][0], row, 8, 1, grid);
        special(trailing[row][1], row, 9, 1, grid);
      }
    }
    return b.take(2);
  }
  int grid = 0;
  run(0, 4, 0, 0, grid);
  run(4, 3, 0, 5, grid);
  grid = 0;
  run(7, 4, 1, 0, grid);
  run(11, 3, 1, 5, grid);
  grid = 0;
  // This row has six characters instead of seven, since "abc" takes the fourth column; the 21st
  // character moves to the last row.
  run(14, 3, 2, 0, grid);
  special(kLettersKey, 2, 3, 1, grid);
  run(17, 3, 2, 5, grid);
  grid = 0;
  special(kSpaceKey, 3, 0, 2, grid);
  special(kNational1Key, 3, 2, 1, grid);
  special(kNational2Key, 3, 3, 1, grid);
  run(20, 1, 3, 5, grid);
  special(kDeleteKey, 3, 6, 1, grid);
  return b.take(3);
}

KeyboardLayout qwertyDigitsLetters(int w, int h, const std::u16string& lower, const std::u16string& capital) {
  Builder b(w, h, 10, 4, lower, capital);
  const int kW = b.kW;
  for (int i = 0; i < 10; ++i) b.characterAt(i, 0, i);
  for (int i = 0; i < 10; ++i) b.characterAt(10 + i, 1, i);
  const int shiftWidth = nint(0.75 * kW);
  b.special(kShiftKey, 2, 0, shiftWidth, 2, 0);
  for (int i = 0; i < 9; ++i) b.character(20 + i, 2, shiftWidth + i * kW, kW, 2, 1 + i);
  // The bottom row has eleven keys instead of ten, so it uses its own width: 21 rather than 24 for
  // a keyboard of 240.
  const int narrow = w / 11;
  b.special(kSpaceKey, 3, 0, narrow, 3, 0);
  for (int i = 0; i < 9; ++i) b.character(29 + i, 3, (1 + i) * narrow, narrow, 3, 1 + i);
  b.special(kDeleteKey, 3, 10 * narrow, narrow, 3, 10);
  return b.take(3);
}

// The characters row by row with the space before the 37th; the last
// character, the space, "<-" and "CL" are 0.8 keys wide and follow each
// other at that step.
KeyboardLayout alphabeticalDigitsLetters(bool landscape, int w, int h, const std::u16string& lower,
                                         const std::u16string& capital) {
  const int columns = landscape ? 10 : 8, rows = landscape ? 4 : 5;
  Builder b(w, h, columns, rows, lower, capital);
  const size_t beforeSpace = kDigitsLettersCount - 2;
  for (size_t i = 0; i < beforeSpace; ++i) {
    b.characterAt(i, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  // 36 characters come before the space. That leaves four cells in the last row in both
  // orientations, and five keys at steps of 0.8 fit into them: with keys of 30 they run from 120
  // to 240.
  const int row = static_cast<int>(beforeSpace) / columns;
  const int column = static_cast<int>(beforeSpace) % columns;
  const int step = nint(0.8 * b.kW);
  const int x = column * b.kW;
  b.special(kSpaceKey, row, x, step, row, column);
  b.character(beforeSpace, row, x + step, b.kW, row, column + 1);
  b.character(beforeSpace + 1, row, x + 2 * step, step, row, column + 2);
  b.special(kDeleteKey, row, x + 3 * step, step, row, column + 3);
  b.special(kShiftKey, row, x + 4 * step, step, row, column + 4);
  return b.take(rows - 1);
}

}  // namespace

KeyboardLayout buildKeyboardLayout(int layout, bool qwerty, bool landscape, int width, int height,
                                   const std::u16string& lower, const std::u16string& capital) {
  switch (layout) {
    case kLettersLayout:
      return qwerty ? qwertyLetters(landscape, width, height, lower, capital)
                    : alphabeticalLetters(landscape, width, height, lower, capital);
    case kNationalLayout1:
    case kNationalLayout2: return nationalPage(layout, landscape, width, height, lower);
    case kNumericLayout: return numericPage(landscape, width, height, lower);
    // Layout 4 and any unknown number end up here.
    default:
      return qwerty ? qwertyDigitsLetters(width, height, lower, capital)
                    : alphabeticalDigitsLetters(landscape, width, height, lower, capital);
  }
}

}  // namespace korvane
