/*
 * Defines the destructor out of line, giving the interface's vtable one home.
 */
#include "app_core/ATranslator.h"

namespace localisation {

ATranslator::~ATranslator() = default;

}  // namespace localisation
