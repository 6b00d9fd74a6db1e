// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Feeds;

// Checks the text of the levels message byte for byte against what Qt's own JSON writer makes of
// the same values. levels_data() pairs raw levels with the numbers expected, and levels() compares
// both the whole message and the bare array. The declaration lets Levels serve as a test column.
Q_DECLARE_METATYPE(Feeds::Levels)

class tst_FeedJson : public QObject
{
    Q_OBJECT

private slots:
    void levels_data()
    {
        QTest::addColumn<Levels>("levels");
        QTest::addColumn<QJsonArray>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("programme")
            << Levels{-12.5, -13.1, -20.0, -20.4} << QJsonArray{-12.5, -13.1, -20, -20.4};
        // To the nearest tenth: -12.46 is -124.6 tenths, so -125 and -12.5.
        QTest::newRow("rounded to a tenth")
            << Levels{-12.46, -13.149, 4.96, 0.04} << QJsonArray{-12.5, -13.1, 5, 0};
        // -0.04 must come out as 0, not as "-0".
        QTest::newRow("just below zero")
            << Levels{-0.04, -0.06, -0.3, -0.96} << QJsonArray{0, -0.1, -0.3, -1};
        QTest::newRow("floor and top")
            << Levels{-50, -49.9, 5, 5.5} << QJsonArray{-50, -49.9, 5, 5.5};
        // Only NaN and the infinities fall to -50; 1e300 is finite and stays.
        QTest::newRow("garbled") << Levels{nan, inf, -inf, 1e300}
                                 << QJsonArray{-50, -50, -50, 1e300};
        QTest::newRow("far out") << Levels{123456.7, -999999.9, 1234567.8, -3e7}
                                 << QJsonArray{123456.7, -999999.9, 1234567.8, -3e7};
    }

    // The levels go to every client for every report: each level to a tenth
    // of a dB, and a garbled one on the floor rather than text no parser
    // reads.
    void levels()
    {
        QFETCH(Levels, levels);
        QFETCH(QJsonArray, expected);
        const qint64 now = 1797621690123;
        const QByteArray message = levelsMessage(levels, now);
        // QJsonObject writes its keys sorted, so the message must have levels, time, type in that
        // order.
        const QJsonObject reference{{QStringLiteral("type"), QStringLiteral("levels")},
                                    {QStringLiteral("levels"), expected},
                                    {QStringLiteral("time"), double(now)}};
        QCOMPARE(message, QJsonDocument(reference).toJson(QJsonDocument::Compact));
        QCOMPARE(levelsArray(levels), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(tst_FeedJson)
#include "tst_feedjson.moc"
