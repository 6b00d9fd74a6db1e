// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the application's event loop normally,
// so the main window is destroyed: the settings are written and the console
// link is closed. Call once, after the QApplication exists.
void quitEventLoopOnSignals();
