// laytext::paver: the label placer's handling of label texts.
#ifndef AMBREL_RENDER_PAVER_H_
#define AMBREL_RENDER_PAVER_H_

#include <string>
#include <string_view>

namespace laytext {

class paver {
 public:
  // Cuts `text` into two lines at the space or hyphen nearest its middle (at
  // equal distance the later one), dropping the separator. False, with
  // `first` and `second` untouched, when the text has no separator or none
  // is found before the search leaves the text; otherwise the parts are
  // stored and the answer is whether both have at least two units.
  static bool splitInTwoLines(std::u16string_view text, std::u16string& first, std::u16string& second);
};

}  // namespace laytext

#endif  // AMBREL_RENDER_PAVER_H_
