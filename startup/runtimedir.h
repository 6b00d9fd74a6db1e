// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Started outside a login session (as root over ssh, from a service or a
// terminal without a session), the environment has no XDG_RUNTIME_DIR and Qt
// warns at every start before it falls back to <temp>/runtime-<user>. This
// makes that same folder, private to the user, and names it in the
// environment, so the start is quiet. A folder at that place that is not
// the user's own, or not a folder, is left alone (and Qt warns as before).
// Call before the QApplication exists; does nothing when the variable is set.
void provideRuntimeDir();
