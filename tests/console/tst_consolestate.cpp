// SPDX-License-Identifier: GPL-3.0-or-later
#include "consolestate.h"

#include <QtTest>

#include <cstring>
#include <thread>

// Feeds ConsoleState hand-built binary messages and checks what each one changes. Bytes assembles
// a payload, ConsoleState::apply consumes it, and fields() turns the resulting snapshot into a
// map, so a table row names just the fields it expects to move while the rest are compared with a
// fresh state. Separate tests cover the time and count kept with the levels, what remains after
// levels and microphone are dropped, and a reader running against a writer on another thread. The
// metatype declaration lets Followup travel as a column of the test table.
Q_DECLARE_METATYPE(ConsoleState::Followup)

namespace {

// A payload as the library hands it over: packed little-endian fields.
struct Bytes
{
    QByteArray data;
    // The bytes are appended as they lie in memory, so the host's byte order becomes the
    // payload's. Returning the object lets calls be chained in the order the fields follow each
    // other.
    Bytes &i32(int32_t v)
    {
        data.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    Bytes &f32(float v)
    {
        data.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    Bytes &i8(int8_t v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &pad(int n)
    {
        data.append(QByteArray(n, '\0'));
        return *this;
    }
};

// An arithmetic series with the last value at first + step * (count - 1): int32s(8, 8, -1) gives 8
// down to 1, and int32s(8, 0, 2) gives 0 to 14.
Bytes int32s(int count, int32_t first, int32_t step = 1)
{
    Bytes b;
    for (int i = 0; i < count; ++i)
        b.i32(first + step * i);
    return b;
}

// A level report; the mono sums between are not the meters'.
Bytes levelBytes(float progLeft, float progRight, float crmLeft, float crmRight)
{
    // Six floats, 24 bytes. The -99 fillers are values no test expects, so reading a level from
    // the wrong position fails the comparison.
    return Bytes().f32(progLeft).f32(progRight).f32(-99).f32(-99).f32(crmLeft).f32(crmRight);
}

using Fields = QMap<QString, QVariant>;

QVariantList ints(const int32_t *values, size_t n)
{
    QVariantList l;
    for (size_t i = 0; i < n; ++i)
        l << values[i];
    return l;
}

// Every field of a snapshot by name, so that a row can say which fields a
// message changes and the test can see that no other one moved.
Fields fields(const ConsoleState::Snapshot &s)
{
    QVariantList colours;
    // The explicit QVariant keeps one nested list per module. Without it, << would append the
    // three numbers themselves and flatten the modules into one list.
    for (const auto &module : s.moduleColor)
        colours << QVariant(ints(module.data(), module.size()));
    QVariantList sources;
    for (bool b : s.sourceTypes)
        sources << b;
    QVariantList levels;
    for (double l : s.levels)
        levels << l;
    // The keys are the names the rows in apply_data use. A new snapshot field has to be added
    // here, or a message that changes it by mistake goes unnoticed.
    return {
        {"levels", levels},
        {"moduleOn", ints(s.moduleOn.data(), s.moduleOn.size())},
        {"moduleAlt", ints(s.moduleAlt.data(), s.moduleAlt.size())},
        {"moduleColor", colours},
        {"moduleVoicetrack", ints(s.moduleVoicetrack.data(), s.moduleVoicetrack.size())},
        {"sourceTypes", sources},
        {"silenceThreshold", int(s.silenceThreshold)},
        {"silenceChannel", s.silenceChannel},
        {"silenceEnabled", s.silenceEnabled},
        {"onAir1", s.onAir1},
        {"onAir2", s.onAir2},
        {"nonStop", s.nonStop},
        {"micOn", s.micOn},
        {"silenceAlarm", s.silenceAlarm},
        {"crmMute", s.crmMute},
        {"telRing", s.telRing},
    };
}

QVariantList list(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

} // namespace

class tst_ConsoleState : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void apply_data();
    void apply();
    void levelsKeepTheirTime();
    void lossDropsLevelsAndMicrophone();
    void levelsAreNeverTorn();
};

void tst_ConsoleState::initialState()
{
    const ConsoleState state;
    const Fields f = fields(state.snapshot());
    // The same floor of -50 that dropLevels restores later on.
    QCOMPARE(f.value("levels"), QVariant(list({-50.0, -50.0, -50.0, -50.0})));
    QCOMPARE(f.value("micOn"), QVariant(0));
    QCOMPARE(f.value("telRing"), QVariant(0));
    QCOMPARE(state.levelSeq(), 0u);
}

// A row lists only what differs from a fresh state; apply() fills in the rest.
void tst_ConsoleState::apply_data()
{
    QTest::addColumn<uint32_t>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<ConsoleState::Followup>("followup");
    QTest::addColumn<Fields>("changed");

    // The values must be streamed in the order and with the types of the addColumn calls above.
    const auto row = [](const char *name, uint32_t code, const Bytes &payload,
                        ConsoleState::Followup followup, const Fields &changed) {
        QTest::newRow(name) << code << payload.data << followup << changed;
    };
    // Module m gets 10m, 10m + 1 and 10m + 2, so module 3 gets 30, 31, 32. No value occurs twice,
    // so swapped modules or components show up.
    QVariantList colours;
    for (int m = 0; m < ORVANE_MODULE_COUNT; ++m)
        colours << QVariant(list({10 * m, 10 * m + 1, 10 * m + 2}));
    Bytes colourBytes;
    for (int m = 0; m < ORVANE_MODULE_COUNT; ++m)
        colourBytes.i32(10 * m).i32(10 * m + 1).i32(10 * m + 2);

    row("module colours", ORVANE_MSG_MODULE_COLOURS, colourBytes, ConsoleState::RedrawModules,
        {{"moduleColor", colours}});
    row("module on", ORVANE_MSG_MODULE_ON, int32s(8, 1), ConsoleState::RedrawModules,
        {{"moduleOn", list({1, 2, 3, 4, 5, 6, 7, 8})}});
    row("module alt", ORVANE_MSG_MODULE_ALT, int32s(8, 8, -1), ConsoleState::RedrawModules,
        {{"moduleAlt", list({8, 7, 6, 5, 4, 3, 2, 1})}});
    row("voice track", ORVANE_MSG_VOICETRACK, int32s(8, 0, 2), ConsoleState::VoicetrackFlags,
        {{"moduleVoicetrack", list({0, 2, 4, 6, 8, 10, 12, 14})}});
    row("source types, any non-zero is set", ORVANE_MSG_SOURCE_TYPES,
        Bytes().i32(1).i32(0).i32(-1).i32(0).i32(2).i32(0), ConsoleState::SourceCaptions,
        {{"sourceTypes", list({true, false, true, false, true, false})}});
    // The threshold is a single signed byte at offset 0; read as unsigned, -40 would come out as
    // 216. The padding is one byte short of the channel offset because that byte is already
    // written, so the channel lands exactly on its offset and the enabled flag four bytes after
    // it.
    row("silence config, negative threshold", ORVANE_MSG_SILENCE_CONFIG,
        Bytes().i8(-40).pad(ORVANE_SILENCE_CHANNEL_OFFSET - 1).i32(2).i32(1),
        ConsoleState::ConfigSilenceDetection,
        {{"silenceThreshold", -40}, {"silenceChannel", 2}, {"silenceEnabled", 1}});
    row("non-stop", ORVANE_MSG_NON_STOP, Bytes().i32(1), ConsoleState::RedrawSignals,
        {{"nonStop", 1}});
    row("microphone", ORVANE_MSG_MIC_ON, Bytes().i32(1),
        ConsoleState::HandleMicTimerAndRedrawSignals, {{"micOn", 1}});
    // Two different values, so that exchanged flags are noticed.
    row("on air, both flags", ORVANE_MSG_ON_AIR, Bytes().i32(1).i32(2), ConsoleState::RedrawSignals,
        {{"onAir1", 1}, {"onAir2", 2}});
    row("silence alarm", ORVANE_MSG_SILENCE_ALARM, Bytes().i32(1), ConsoleState::RedrawSignals,
        {{"silenceAlarm", 1}});
    row("control room mute, kept as sent", ORVANE_MSG_CRM_MUTE, Bytes().i32(7),
        ConsoleState::RedrawSignals, {{"crmMute", 7}});
    row("telephone", ORVANE_MSG_TEL_RING, Bytes().i32(1), ConsoleState::RedrawSignals,
        {{"telRing", 1}});
    // These values are exact in a float, so widening them to double loses nothing. The last one is
    // above zero and has to come through unclamped.
    row("levels", ORVANE_MSG_LEVELS, levelBytes(-3.5f, -4.25f, -20.0f, 4.0f),
        ConsoleState::LevelsReported, {{"levels", list({-3.5, -4.25, -20.0, 4.0})}});
    // No changed fields means the whole snapshot must equal that of a fresh state.
    row("unknown code", 99, Bytes().pad(64), ConsoleState::Nothing, {});
}

void tst_ConsoleState::apply()
{
    QFETCH(uint32_t, code);
    QFETCH(QByteArray, payload);
    QFETCH(ConsoleState::Followup, followup);
    QFETCH(Fields, changed);

    ConsoleState state;
    // The fresh snapshot is the baseline, and the row's changes are laid over it. Comparing the
    // complete maps afterwards also catches a field that moved without being listed.
    Fields expected = fields(state.snapshot());
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        // A misspelt key would otherwise be inserted by the assignment below and surface only as a
        // confusing difference between maps.
        QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
        expected[it.key()] = it.value();
    }
    // Exactly the payload's bytes on the heap: a read past them is the
    // sanitizers' to find.
    std::unique_ptr<char[]> exact(new char[size_t(payload.size())]);
    std::memcpy(exact.get(), payload.constData(), size_t(payload.size()));
    // The time 42 is not part of the compared fields; levelsKeepTheirTime checks times.
    QCOMPARE(state.apply(code, exact.get(), 42), followup);
    QCOMPARE(fields(state.snapshot()), expected);
    // Only a level report moves the levels' count on.
    QCOMPARE(state.levelSeq(), code == ORVANE_MSG_LEVELS ? 2u : 0u);
}

void tst_ConsoleState::levelsKeepTheirTime()
{
    ConsoleState state;
    const QByteArray first = levelBytes(-1, -2, -3, -4).data;
    const QByteArray second = levelBytes(-5, -6, -7, -8).data;
    state.apply(ORVANE_MSG_LEVELS, first.constData(), 1000);
    state.apply(ORVANE_MSG_LEVELS, second.constData(), 2500);
    // Levels, time and count come from one call and must all belong to the second report.
    const ConsoleState::Levels newest = state.newestLevels();
    QCOMPARE(newest.levels, (std::array<double, 4>{{-5, -6, -7, -8}}));
    QCOMPARE(newest.at, int64_t(2500));
    // Each report moves the count on by two, so two reports give 4.
    QCOMPARE(newest.seq, 4u);
    QCOMPARE(state.levelSeq(), 4u);
}

void tst_ConsoleState::lossDropsLevelsAndMicrophone()
{
    ConsoleState state;
    const QByteArray levels = levelBytes(-1, -2, -3, -4).data;
    const QByteArray on = Bytes().i32(1).data;
    // Everything is first set away from its starting value, so that the drops have something to
    // undo.
    state.apply(ORVANE_MSG_LEVELS, levels.constData(), 1000);
    state.apply(ORVANE_MSG_MIC_ON, on.constData());
    state.apply(ORVANE_MSG_TEL_RING, on.constData());

    state.dropLevels();
    state.dropMicrophone();
    const ConsoleState::Snapshot s = state.snapshot();
    QCOMPARE(s.levels, (std::array<double, 4>{{-50, -50, -50, -50}}));
    QCOMPARE(s.micOn, 0);
    // A caller may still be waiting.
    QCOMPARE(s.telRing, 1);
    // The floor is no report: its time and count stay the last report's.
    const ConsoleState::Levels newest = state.newestLevels();
    QCOMPARE(newest.at, int64_t(1000));
    QCOMPARE(newest.seq, 2u);
}

// A writer reports four equal levels with a matching time, over and over; a
// reader on another thread must never see a mix of two reports.
void tst_ConsoleState::levelsAreNeverTorn()
{
    ConsoleState state;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // i runs from 1 to 1000 and starts again: 999 % 1000 + 1 is 1000, and 1000 % 1000 + 1 is
        // 1.
        for (int i = 1; !stop; i = i % 1000 + 1) {
            // The level follows from the time alone, for example -3.5 at time 70, so the reader
            // can work out from a report's time what its levels must be.
            const float v = -float(i) / 20;
            const QByteArray p = levelBytes(v, v, v, v).data;
            state.apply(ORVANE_MSG_LEVELS, p.constData(), i);
        }
    });
    // Until the reader has seen the writer move on many thousand times,
    // however the two threads are scheduled.
    int torn = 0;
    int reports = 0;
    uint32_t last = 0;
    while (reports < 50000) {
        const ConsoleState::Levels l = state.newestLevels();
        // An unchanged count means no new report. As last starts at 0, the count of a fresh state,
        // the starting levels that no report wrote are skipped too.
        if (l.seq == last)
            continue;
        last = l.seq;
        ++reports;
        // The same float arithmetic as the writer's, widened only at the end, so that an exact
        // comparison is right.
        const double v = double(-float(l.at) / 20);
        if (l.levels[0] != v || l.levels[1] != v || l.levels[2] != v || l.levels[3] != v)
            ++torn;
    }
    // The writer ends only on this flag, so it must be set before the join. The check comes after
    // the join because a failing QCOMPARE returns at once, and destroying a thread that is still
    // joinable terminates the program.
    stop = true;
    writer.join();
    QCOMPARE(torn, 0);
}

QTEST_APPLESS_MAIN(tst_ConsoleState)
#include "tst_consolestate.moc"
