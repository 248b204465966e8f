// The translation callback: how readers of configuration documents turn a
// source text (English, as written in the document) into the user's
// language without knowing the language translator behind it.
#ifndef AMBREL_APP_CORE_TRANSLATECBK_H_
#define AMBREL_APP_CORE_TRANSLATECBK_H_

#include <string>

class TranslateCbk {
 public:
  virtual ~TranslateCbk();

  // The translation of `source`; the empty text is a text like any other.
  virtual std::u16string translate(const std::u16string& source) = 0;
};

// The translation that keeps every text as written: for the developer tools
// and benchmarks, which run without a language translator.
class UntranslatedText : public TranslateCbk {
 public:
  std::u16string translate(const std::u16string& source) override;
};

#endif  // AMBREL_APP_CORE_TRANSLATECBK_H_
