// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Alias names of plain types. They exist so that a slot's meta-object
// signature can say what a value means (setdBPosition(double_db)), while
// callers still pass ordinary doubles and ints.
typedef double double_position;
typedef double double_db;
typedef double double_phase;
typedef int int_number;
typedef char char_none;

// Makes the alias names known to the meta-type system, for code that looks
// types up by name.
void registerZELTypes();
