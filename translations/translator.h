// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Installs the meter bridge's own translation and Qt's for the user's locale,
// both owned by the application. A locale without a translation keeps the
// English texts. Must run before the first window is built: forms translate
// their texts once, in setupUi.
void installTranslators(QCoreApplication &app);
