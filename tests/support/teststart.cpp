// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test and benchmark process: before its main() builds an
// application object, the process is set up as the program's main() sets
// itself up, so that a test of the window loads what the program loads and
// nothing of the machine's that the program would not load.
#include "startenvironment.h"

namespace {
const bool started = (applyStartEnvironment(), true);
} // namespace
