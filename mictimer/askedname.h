// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

// A label whose accessible name is made at the moment a screen reader asks,
// for a text that changes every second (a running time): named so, it sends
// no event each second. changed() tells a screen reader that what the name
// says has changed in kind (the microphone switched on, its time too long).
namespace AskedName {

void install(QWidget *label, std::function<QString()> name);
void changed(QWidget *label);

// Sends the name-change event; tests count them without a screen reader's
// bridge, which alone makes Qt pass events on.
extern void (*tellNameChanged)(QWidget *label);

} // namespace AskedName
