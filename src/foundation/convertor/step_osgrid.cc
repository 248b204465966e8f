/*
 * Turns whole metres into two square letters plus five digits each way, and reads such references
 * back at four precisions. One table serves both directions: forward searches it by position and
 * inverse scans it by letters. The whole reference lives in the context's text X. Input that
 * forward cannot place clears the text, while input that inverse cannot read leaves x and y as
 * they were.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"
#include "platform/format.h"

namespace convertor_private {
namespace {

// Keep the rows ascending by e, then n: findSquare's binary search depends on it.
constexpr GridSquare kSquares[] = {
    {u"SV", 0, 0},  {u"NL", 0, 7},  {u"NF", 0, 8},  {u"NA", 0, 9},  {u"SW", 1, 0},  {u"SR", 1, 1},
    {u"SM", 1, 2},  {u"NW", 1, 5},  {u"NR", 1, 6},  {u"NM", 1, 7},  {u"NG", 1, 8},  {u"NB", 1, 9},
    {u"SX", 2, 0},  {u"SS", 2, 1},  {u"SN", 2, 2},  {u"SH", 2, 3},  {u"SC", 2, 4},  {u"NX", 2, 5},
    {u"NS", 2, 6},  {u"NN", 2, 7},  {u"NH", 2, 8},  {u"NC", 2, 9},  {u"SY", 3, 0},  {u"ST", 3, 1},
    {u"SO", 3, 2},  {u"SJ", 3, 3},  {u"SD", 3, 4},  {u"NY", 3, 5},  {u"NT", 3, 6},  {u"NO", 3, 7},
    {u"NJ", 3, 8},  {u"ND", 3, 9},  {u"HY", 3, 10}, {u"HT", 3, 11}, {u"SZ", 4, 0},  {u"SU", 4, 1},
    {u"SP", 4, 2},  {u"SK", 4, 3},  {u"SE", 4, 4},  {u"NZ", 4, 5},  {u"NU", 4, 6},  {u"NK", 4, 8},
    {u"HZ", 4, 10}, {u"HU", 4, 11}, {u"HP", 4, 12}, {u"TV", 5, 0},  {u"TQ", 5, 1},  {u"TL", 5, 2},
    {u"TF", 5, 3},  {u"TA", 5, 4},  {u"TR", 6, 1},  {u"TM", 6, 2},  {u"TG", 6, 3},
};
constexpr int kSquareCount = sizeof(kSquares) / sizeof(kSquares[0]);
static_assert(kSquareCount == 53);

// Positions without a row, such as (0, 1), give null.
const GridSquare* findSquare(int e, int n) {
  int low = 0, high = kSquareCount - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    const GridSquare& s = kSquares[middle];
    if (s.e == e && s.n == n) return &s;
    if (s.e < e || (s.e == e && s.n < n)) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return nullptr;
}

// Of the characters above 'Z', only 'a' to 'z' land on capitals, so no other character can match a
// square's letters.
char16_t upper(char16_t c) { return c > 90 ? static_cast<char16_t>(c - 32) : c; }

// A group of digits read as a decimal integer; 0 when it does not read.
int readGroup(std::u16string_view group) {
  std::string narrow;
  // strtol stops at the '?' put in place of a character outside ASCII.
  for (char16_t c : group) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  return static_cast<int>(std::strtol(narrow.c_str(), nullptr, 10));
}

}  // namespace

const GridSquare* gridSquares() { return kSquares; }
int gridSquareCount() { return kSquareCount; }

StepOSGrid::StepOSGrid(convertor::ProjectionContext& context, const char*) : KindedStep(context) {}

void StepOSGrid::forward() {
  context_.setTextY(u"");
  // Rounding comes before the split into squares, so 99999.6 becomes 100000 and moves to the next
  // square with remainder 0.
  double x = std::floor(context_.x + 0.5);
  double y = std::floor(context_.y + 0.5);
  // Negative values have no square (they would truncate into the first).
  if (!(x >= 0 && y >= 0 && x < 2147483648.0 && y < 2147483648.0)) {
    context_.setTextX(u"");
    return;
  }
  // The range test above is written so that NaN fails it too; both casts are therefore within int.
  int e = static_cast<int>(x);
  int n = static_cast<int>(y);
  const GridSquare* square = findSquare(e / 100000, n / 100000);
  if (square == nullptr) {
    context_.setTextX(u"");
    return;
  }
  // For 530000, 180000 the square is (5, 1), giving "TQ3000080000"; the zero padding keeps both
  // groups at five digits.
  context_.setTextX(platform::formatWide(u"%ls%05d%05d", square->letters, e % 100000, n % 100000));
}

void StepOSGrid::inverse() {
  std::u16string_view text = context_.textX();
  std::size_t length = text.size();
  // Two letters and two equal groups of 2 to 5 digits; this also keeps the kScale index within 0
  // to 3.
  if (length != 6 && length != 8 && length != 10 && length != 12) return;
  char16_t first = upper(text[0]);
  char16_t second = upper(text[1]);
  std::size_t digits = (length - 2) / 2;
  static constexpr int kScale[] = {1000, 100, 10, 1};
  int scale = kScale[digits - 2];
  for (const GridSquare& square : kSquares) {
    if (square.letters[0] == first && square.letters[1] == second) {
      // Shorter groups count larger units: in "TQ3080" the scale is 1000, so x is 500000 + 30 *
      // 1000 = 530000, the cell's south-west corner.
      context_.x = square.e * 100000.0 + readGroup(text.substr(2, digits)) * scale;
      context_.y = square.n * 100000.0 + readGroup(text.substr(2 + digits, digits)) * scale;
      return;
    }
  }
}

}  // namespace convertor_private
