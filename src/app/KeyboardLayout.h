// The key layouts of the on-screen keyboard: where each key of a layout
// sits in a keyboard of a given client size, what it shows and which grid
// cell the arrow keys find it in.
//
// A layout of C columns and R rows has keys kW = trunc(W / C) wide and
// kH = trunc(H / R) high, centred with the margins trunc((W - C kW) / 2)
// and trunc((H - R kH) / 2). Character keys take their characters by
// position from two strings, lower case and capitals (the same string for
// the national and numeric pages); a position either string lacks gives an
// empty key, which is neither drawn nor typed.
#ifndef AMBREL_APP_KEYBOARD_LAYOUT_H_
#define AMBREL_APP_KEYBOARD_LAYOUT_H_

#include <string>
#include <vector>

#include "platform/window.h"

namespace korvane {

enum KeyboardLayoutId {
  kLettersLayout = 0,
  kNationalLayout1 = 1,
  kNationalLayout2 = 2,
  kNumericLayout = 3,
  kDigitsLettersLayout = 4,
};

enum KeyType {
  kCharacterKey = 0,  // types its character
  kSpaceKey = 1,      // types a space
  kDeleteKey = 2,     // deletes one character
  kNational1Key = 3,  // to layout 1
  kNational2Key = 4,  // to layout 2
  kNumericKey = 5,    // to layout 3
  kLettersKey = 6,    // to layout 0
  kShiftKey = 7,      // toggles shift
};

struct KeyboardKey {
  platform::Rect rect;        // keyboard client coordinates
  std::u16string primary;     // lower case
  std::u16string alternate;   // capital (a long press turns the key to it)
  int type = kCharacterKey;
  int row = 0;                // grid cell for the arrow keys
  int column = 0;
  bool empty = false;         // not drawn, types nothing
  bool alternateTaken = false;  // a long press flipped this key's case once
  bool pressed = false;       // pressed look
};

// How many characters each layout's strings hold.
constexpr size_t kLetterCount = 26;
constexpr size_t kNationalCount = 28;
constexpr size_t kNumericCount = 21;
constexpr size_t kDigitsLettersCount = 38;

struct KeyboardLayout {
  std::vector<KeyboardKey> keys;  // in drawing and hit-test order
  int lastRow = 0;                // the highest grid row index
};

// The keys of `layout` for a width x height keyboard. `qwerty` matters for
// layouts 0 and 4, `landscape` for all but the qwerty layout 4.
KeyboardLayout buildKeyboardLayout(int layout, bool qwerty, bool landscape, int width, int height,
                                   const std::u16string& lower, const std::u16string& capital);

}  // namespace korvane

#endif  // AMBREL_APP_KEYBOARD_LAYOUT_H_
