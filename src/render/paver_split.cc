#include "render/paver.h"

namespace laytext {
namespace {

bool isSeparator(char16_t unit) { return unit == u' ' || unit == u'-'; }

}  // namespace

bool paver::splitInTwoLines(std::u16string_view text, std::u16string& first, std::u16string& second) {
  if (text.find_first_of(u" -") == std::u16string_view::npos) return false;
  const std::size_t n = text.size();
  std::size_t up = n / 2;
  std::size_t down = up;
  // Walks outwards from the middle; `up` is tested first, so at equal
  // distance the later separator wins.
  while (!isSeparator(text[up]) && !isSeparator(text[down])) {
    if (down == 0 || up == n - 1) return false;
    ++up;
    --down;
  }
  const std::size_t cut = isSeparator(text[up]) ? up : down;
  first.assign(text.substr(0, cut));
  second.assign(text.substr(cut + 1));
  return first.size() >= 2 && second.size() >= 2;
}

}  // namespace laytext
