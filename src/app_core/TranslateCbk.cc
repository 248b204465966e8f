/*
 * Holds the callback's out-of-line destructor and the translation that returns its argument.
 */
#include "app_core/TranslateCbk.h"

TranslateCbk::~TranslateCbk() = default;

std::u16string UntranslatedText::translate(const std::u16string& source) { return source; }
