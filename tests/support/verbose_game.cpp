// The games the tests start print their trace: many tests read what the game logged (a screen
// change, a save moved aside, a node the code looked for and did not find).
#include <stdlib.h>

namespace {
const int kVerbose = setenv("TMITTER_VERBOSE", "1", 0);
}
