// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the meter bridge's process is set up before its application object
// exists: what the toolkit may load and how memory is handed out. main()
// calls it first thing; so does every test and benchmark process, before its
// own application object, so that what they check runs the way the program
// runs and not the way one machine's drivers would make it run. A variable
// the user set wins over ours.
void applyStartEnvironment();
