// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

// The role a screen reader on a Linux desktop is told for one of Qt's roles:
// Qt 5.15's bridge to AT-SPI maps each of them to one of AT-SPI's, and sends
// some out as "unknown" (a clock, an indicator, which a screen reader cannot
// say what they are) or "filler" (a plain widget). Only the roles this
// program's objects have, or had, are written here. The in-process tests
// assert an object's role through this table; tst_screenreader checks its
// rows against the bus, with the real program's objects.
inline QString busRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window:
        return QStringLiteral("frame");
    case QAccessible::StaticText:
        return QStringLiteral("label");
    case QAccessible::Button:
        return QStringLiteral("push button");
    case QAccessible::Notification:
        return QStringLiteral("notification");
    case QAccessible::Client:
        return QStringLiteral("filler");
    case QAccessible::Clock:
    case QAccessible::Indicator:
        return QStringLiteral("unknown");
    default:
        return QStringLiteral("(no row for Qt's role %1)").arg(int(role));
    }
}
