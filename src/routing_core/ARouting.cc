// The routing vocabulary is headers only; this unit gives the library an object.
#include "routing_core/ARouting.h"
