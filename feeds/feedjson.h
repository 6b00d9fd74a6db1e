// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feedstate.h"

#include <QByteArray>
#include <QJsonObject>

// The feeds' JSON documents; docs/feed.md describes them. The version goes up
// whenever a field changes meaning or goes away; new fields keep it.
namespace Feeds {

constexpr int schemaVersion = 1;

QJsonObject stateObject(const State &state, const Levels &levels);
// {"type":"state", "schema":1, "state":{...}}: the snapshot and every change.
QByteArray stateMessage(const State &state, const Levels &levels);
// {"type":"levels", "levels":[...], "time":ms}: one level report.
QByteArray levelsMessage(const Levels &levels, int64_t nowMs);
// The same four numbers as a JSON array, in dB with one decimal.
QByteArray levelsArray(const Levels &levels);

} // namespace Feeds
