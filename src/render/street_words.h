// laytext_engine::dictionary: the usual abbreviations of street words
// ("Street" -> "St", "Calle" -> "c/", "Bahnhofstraße" -> "Bahnhofstr."), which
// the label placer tries when a street name does not fit its line. The
// vocabulary covers British English in upper and title case, Spanish,
// French, Italian, German (with "ß" and with "ss"), Czech and Swedish. Words
// are compared unit by unit: no case folding, no normalisation.
#ifndef AMBREL_RENDER_STREET_WORDS_H_
#define AMBREL_RENDER_STREET_WORDS_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace laytext_engine {

class dictionary {
 public:
  using Words = std::map<std::u16string, std::u16string, std::less<>>;

  // Fills the vocabulary; a word listed twice keeps its last abbreviation.
  // A label language other than Swedish ("sv") leaves the Swedish list
  // out, so that a German "Sankt" stays whole; none keeps every list.
  explicit dictionary(std::u16string_view language = {});
  virtual ~dictionary();

  // The abbreviation of exactly `word`; empty when the word is unknown.
  std::u16string lookup(std::u16string_view word) const;
  // `text` with its rightmost known word abbreviated, every other unit
  // (repeated spaces included) as it was; `text` itself when no word is
  // known. Words are the pieces between U+0020 spaces; hyphens belong to
  // the words.
  std::u16string abbreviate(std::u16string_view text) const;

  const Words& words() const { return words_; }

 private:
  Words words_;
};

}  // namespace laytext_engine

#endif  // AMBREL_RENDER_STREET_WORDS_H_
