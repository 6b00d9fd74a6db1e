// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion.h"

#include <algorithm>
#include <cmath>

namespace ConsoleSim {

namespace {

constexpr double Floor = -50;
constexpr double Ceiling = 5;
constexpr double SweepPeriod = 20; // seconds, up and down again

// Keeps a level within -50 to +5 dB: -63 becomes -50 and 7 becomes 5.
double clampLevel(double dB)
{
    return std::max(Floor, std::min(Ceiling, dB));
}

} // namespace

Motion::Motion(Kind kind, unsigned seed) : m_kind(kind), m_random(seed) {}

// Leaves *kind untouched when the name is unknown. "fixed" is not in the table, because that kind
// needs levels and is entered through setFixed.
bool Motion::parseKind(const std::string &name, Kind *kind)
{
    static const struct
    {
        const char *name;
        Kind kind;
    } kinds[] = {{"programme", Programme}, {"tone", Tone}, {"silence", Silence}, {"sweep", Sweep}};
    for (const auto &k : kinds) {
        if (name == k.name) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

const char *Motion::kindName(Kind kind)
{
    switch (kind) {
    case Programme:
        return "programme";
    case Tone:
        return "tone";
    case Silence:
        return "silence";
    case Sweep:
        return "sweep";
    case Fixed:
        return "fixed";
    }
    return "?";
}

// Restarting the clock makes a sweep begin at the floor again.
void Motion::setKind(Kind kind)
{
    m_kind = kind;
    m_time = 0;
}

void Motion::setFixed(const Levels &levels)
{
    m_fixed = levels;
    m_kind = Fixed;
}

double Motion::uniform(double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(m_random);
}

// Each step moves the state by dt, so the character of the motion hardly depends on the report
// rate. With dt = 0 the drifts and the envelope stand still, but the final jitter is still drawn
// anew.
Levels Motion::programme(double dt)
{
    m_phraseLeft -= dt;
    if (m_phraseLeft <= 0) {
        // About 12 % of phrases are quiet, 8 % loud and 80 % normal.
        const double pick = uniform(0, 1);
        if (pick < 0.12) {
            // A quiet passage: a pause, a soft intro, a fade.
            m_target = uniform(-42, -30);
            m_phraseLeft = uniform(1.5, 4);
        } else if (pick < 0.2) {
            m_target = uniform(-5, -2);
            m_phraseLeft = uniform(2, 5);
        } else {
            m_target = uniform(-16, -6);
            m_phraseLeft = uniform(2, 6);
        }
    }
    // At 25 reports per second dt is 0.04, so each step closes 0.04 / 0.6, about 7 %, of the gap.
    // The cap at 1 stops a long step from overshooting the target.
    m_loudness += (m_target - m_loudness) * std::min(1.0, dt / 0.6);

    // Syllables and beats: a quick attack to a random peak, then a decay.
    if (uniform(0, 1) < dt * 6)
        m_envelope = uniform(2, 9);
    else
        m_envelope *= std::exp(-dt / 0.12);
    double peak = m_loudness - 8 + m_envelope;
    if (m_loudness > -8 && uniform(0, 1) < dt * 0.15)
        peak = uniform(1, 3);

    // The balance is added left and subtracted right, so the channels drift apart symmetrically.
    m_balance += (uniform(-1.5, 1.5) - m_balance) * std::min(1.0, dt / 2.0);
    Levels l;
    l.progLeft = clampLevel(std::min(3.0, peak + m_balance + uniform(-1.2, 1.2)));
    l.progRight = clampLevel(std::min(3.0, peak - m_balance + uniform(-1.2, 1.2)));
    // The control room listens a few dB down and its meter lags a little
    // behind the programme's.
    const double follow = std::min(1.0, dt / 0.08);
    // The lagging value is kept unclamped and settles 6 dB below the programme; only the reported
    // copy is clamped.
    m_crmLeft += (l.progLeft - 6 - m_crmLeft) * follow;
    m_crmRight += (l.progRight - 6 - m_crmRight) * follow;
    l.crmLeft = clampLevel(m_crmLeft);
    l.crmRight = clampLevel(m_crmRight);
    return l;
}

Levels Motion::next(double dt)
{
    m_time += dt;
    Levels l;
    switch (m_kind) {
    case Programme:
        return programme(dt);
    case Tone:
        // Line-up tone at the alignment level; the control room a little down.
        l.progLeft = l.progRight = -9;
        l.crmLeft = l.crmRight = -15;
        return l;
    case Silence:
        return l;
    case Sweep: {
        const double phase = std::fmod(m_time, SweepPeriod) / SweepPeriod;
        // Folds the period into a triangle: at 5 s phase is 0.25, up is 0.5 and the level -50 + 55
        // * 0.5 = -22.5 dB; at 10 s it peaks at +5, and at 15 s it is back at -22.5.
        const double up = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
        l.progLeft = l.progRight = l.crmLeft = l.crmRight = Floor + (Ceiling - Floor) * up;
        return l;
    }
    case Fixed:
        return m_fixed;
    }
    return l;
}

} // namespace ConsoleSim
