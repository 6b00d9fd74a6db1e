// Placeholder: replaced by the signal handling.
#include "unixsignals.h"

void quitEventLoopOnSignals() {}
