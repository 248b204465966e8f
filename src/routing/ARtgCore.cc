/*
 * Holds the program's current core as a plain, unowned pointer.
 */
#include "routing/ARtgCore.h"

namespace rtg {

namespace {
ARtgCore* current = nullptr;
}

ARtgCore* currentCore() { return current; }

void setCurrentCore(ARtgCore* core) { current = core; }

}  // namespace rtg
