// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedjson.h"
#include "levelreports.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Feeds {

// Goes from the console's code to a colour and from there to its word.
const char *colourName(int32_t code)
{
    return Shown::colourWord(Shown::colourOf(code));
}

// Picks one of the module's three codes by its on and second states; colourName makes the word of
// it.
const char *steadyColour(const Module &module)
{
    return colourName(Shown::steadyCode(module.on, module.second, module.colours));
}

const char *lampKey(Lamp lamp)
{
    return Shown::lampFacts(lamp).key;
}

namespace {

// A tenth of a dB is finer than any meter shows; NaN and infinities from a
// garbled report would make the document invalid JSON, so they rest on the floor.
double tenth(double db)
{
    if (!std::isfinite(db))
        return levelFloor;
    // Rounds to the nearest tenth, halves away from zero: -12.34 gives -12.3 and -12.25 also
    // -12.3.
    return std::round(db * 10.0) / 10.0;
}

// Keeps the order of Levels, since readers tell the four numbers apart by position alone.
QJsonArray levelValues(const Levels &levels)
{
    QJsonArray a;
    for (double db : levels)
        a.append(tenth(db));
    return a;
}

} // namespace

// Builds the whole state each time, never a difference, so a reader can replace what it had.
QJsonObject stateObject(const State &state, const Levels &levels)
{
    QJsonObject signalsObject;
    // Walks the lamps by number, so their values must run from 0 to LampCount - 1 without a gap;
    // they index state.lamps as well.
    for (int i = 0; i < LampCount; ++i)
        signalsObject.insert(QLatin1String(lampKey(Lamp(i))), state.lamps[i]);

    QJsonArray modules;
    for (size_t i = 0; i < state.modules.size(); ++i) {
        const Module &m = state.modules[i];
        // Modules count from 1 for readers: index 0 is number 1.
        modules.append(QJsonObject{
            {QStringLiteral("number"), int(i + 1)},
            {QStringLiteral("on"), m.on},
            {QStringLiteral("second"), m.second},
            {QStringLiteral("colour"), QLatin1String(steadyColour(m))},
            {QStringLiteral("offColour"), QLatin1String(colourName(m.colours[2]))},
            {QStringLiteral("colourCodes"),
             QJsonArray{int(m.colours[0]), int(m.colours[1]), int(m.colours[2])}},
            {QStringLiteral("voicetrack"), m.voicetrack},
            {QStringLiteral("caption"), m.caption},
        });
    }

    QJsonObject mic{{QStringLiteral("on"), state.micSince != 0}};
    // The field is present even with no microphone on, and is null then. JSON numbers are doubles
    // here, which hold milliseconds since the epoch exactly up to 2^53.
    mic.insert(QStringLiteral("since"),
               state.micSince ? QJsonValue(double(state.micSince)) : QJsonValue());

    return QJsonObject{
        {QStringLiteral("schema"), schemaVersion},
        {QStringLiteral("online"), state.online},
        {QStringLiteral("levels"), levelValues(levels)},
        {QStringLiteral("signals"), signalsObject},
        {QStringLiteral("modules"), modules},
        {QStringLiteral("mic"), mic},
        {QStringLiteral("silence"),
         QJsonObject{{QStringLiteral("threshold"), tenth(state.silenceThreshold)},
                     {QStringLiteral("left"), state.silenceLeft},
                     {QStringLiteral("right"), state.silenceRight}}},
    };
}

QByteArray stateMessage(const State &state, const Levels &levels)
{
    // The schema stands both in the envelope and in the state, so a state object sent on its own
    // still carries it.
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("state")},
                              {QStringLiteral("schema"), schemaVersion},
                              {QStringLiteral("state"), stateObject(state, levels)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// The time is the caller's and goes out unchanged; the levels are rounded as in the state.
QByteArray levelsMessage(const Levels &levels, int64_t nowMs)
{
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("levels")},
                              {QStringLiteral("levels"), levelValues(levels)},
                              {QStringLiteral("time"), double(nowMs)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// A bare array without type or time, such as [-20.5,-21,-50,-50].
QByteArray levelsArray(const Levels &levels)
{
    return QJsonDocument(levelValues(levels)).toJson(QJsonDocument::Compact);
}

} // namespace Feeds
