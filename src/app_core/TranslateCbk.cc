#include "app_core/TranslateCbk.h"

TranslateCbk::~TranslateCbk() = default;
