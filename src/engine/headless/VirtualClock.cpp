// The virtual clock is header-only; this unit keeps the header compiled on its own.
#include "engine/headless/VirtualClock.h"
