// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scale of the levels the console reports, in dB, from the floor to the
// ceiling of the meters. The floor is also the rest value of every level,
// and every level's while no console is heard; below it nothing shows.
namespace LevelScale {

constexpr double floor = -50.0;
constexpr double ceiling = 5.0;

} // namespace LevelScale
