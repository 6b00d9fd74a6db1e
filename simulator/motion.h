// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The levels the simulated console reports, one step per level report.

#include "consolestate.h"

#include <random>
#include <string>

namespace ConsoleSim {

class Motion
{
public:
    enum Kind
    {
        Programme,
        Tone,
        Silence,
        Sweep,
        Fixed
    };

    explicit Motion(Kind kind = Programme, unsigned seed = 1);

    static bool parseKind(const std::string &name, Kind *kind);
    static const char *kindName(Kind kind);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void setFixed(const Levels &levels);

    // Advances by dt seconds and returns the levels to report.
    Levels next(double dt);

private:
    Levels programme(double dt);
    double uniform(double low, double high);

    Kind m_kind;
    std::mt19937 m_random;
    Levels m_fixed;
    double m_time = 0;
    // Programme material: a loudness that drifts from phrase to phrase, a
    // peak envelope over it and a slow stereo balance.
    double m_loudness = -12;
    double m_target = -12;
    double m_phraseLeft = 0;
    double m_envelope = 0;
    double m_balance = 0;
    double m_crmLeft = -50, m_crmRight = -50;
};

} // namespace ConsoleSim
