// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeltypes.h"

#include <QMetaType>

// Registers each alias under its own name; the three double aliases all resolve to one type.
void registerZELTypes()
{
    qRegisterMetaType<double>("double_position");
    qRegisterMetaType<double>("double_db");
    qRegisterMetaType<double>("double_phase");
    qRegisterMetaType<int>("int_number");
    qRegisterMetaType<char>("char_none");
}
