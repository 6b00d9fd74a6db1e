// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shownrules.h"

#include <QString>

// The style sheet that shows a lamp lit or dark. Built once from the lamps'
// table, so the link-loss path and the signal redraw can never disagree
// about a lamp's image.
const QString &lampSheet(Shown::Lamp lamp, bool active);
