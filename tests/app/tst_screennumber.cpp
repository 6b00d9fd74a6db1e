// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "screennumber.h"

// A table test of screenNumberFor(), which gets a window's left edge, whether it is maximized, and
// the screens' areas, and returns an index into those areas. The rows expect the first screen
// whose right edge lies beyond the window's left edge, and 0 where there is none. The function
// works on plain numbers and rectangles, so the test runs without an application object.
class tst_ScreenNumber : public QObject
{
    Q_OBJECT

private slots:
    void screenNumberFor_data();
    void screenNumberFor();
};

void tst_ScreenNumber::screenNumberFor_data()
{
    QTest::addColumn<QVector<QRect>>("areas");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("screen");

    // Two screens side by side; the taskbar takes the bottom of each, which
    // must not matter.
    const QVector<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1040)};
    QTest::newRow("normal, left screen near its edge") << two << 1900 << false << 0;
    QTest::newRow("normal, first pixel of right screen") << two << 1920 << false << 1;
    QTest::newRow("normal, partly left of the first screen") << two << -200 << false << 0;
    QTest::newRow("maximized on left screen, frame outside") << two << -8 << true << 0;
    // This row and the next pin an allowance of 8 pixels for a maximized window, whose frame lies
    // outside the screen: 1911 + 8 = 1919 is still the left screen's last column, while 1912 + 8 =
    // 1920 is the right screen's first.
    QTest::newRow("maximized, 9 pixels before the edge") << two << 1911 << true << 0;
    QTest::newRow("maximized, 8 pixels before the edge") << two << 1912 << true << 1;
    // The right screen ends at column 3839, so 4000 matches nothing and falls back to 0, not to
    // the nearest screen.
    QTest::newRow("beyond every screen") << two << 4000 << false << 0;
    QTest::newRow("maximized beyond every screen") << two << 4000 << true << 0;

    // Only the right edges count: the vertical position plays no part.
    const QVector<QRect> stacked{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)};
    QTest::newRow("stacked screens") << stacked << 100 << false << 0;

    const QVector<QRect> three{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080),
                               QRect(3200, 0, 1280, 1024)};
    // The third screen starts at 1280 + 1920 = 3200, so 3300 gives index 2.
    QTest::newRow("three screens, third") << three << 3300 << false << 2;

    QTest::newRow("one screen, far right")
        << QVector<QRect>{QRect(0, 0, 1920, 1080)} << 5000 << false << 0;
    QTest::newRow("one screen, maximized")
        << QVector<QRect>{QRect(0, 0, 1920, 1080)} << -8 << true << 0;
    QTest::newRow("no screen") << QVector<QRect>{} << 100 << false << 0;
}

void tst_ScreenNumber::screenNumberFor()
{
    QFETCH(QVector<QRect>, areas);
    QFETCH(int, x);
    QFETCH(bool, maximized);
    QFETCH(int, screen);

    QCOMPARE(::screenNumberFor(x, maximized, areas), screen);
}

QTEST_APPLESS_MAIN(tst_ScreenNumber)
#include "tst_screennumber.moc"
