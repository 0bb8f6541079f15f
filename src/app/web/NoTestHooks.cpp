// The game players get: no test hooks.
#include "app/web/TestHooks.h"

uint32_t TestSeed(uint32_t otherwise) { return otherwise; }
void ExposeTestHooks(TForm1&) {}
