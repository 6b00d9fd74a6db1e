// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "pointerhider.h"

namespace {
// Checks that the pointer over a kiosk window disappears at rest, comes back on motion over that
// window or over a second one, and is given back when the hider is deleted. pointerShown() looks
// at the application-wide override cursor as well as the window's own cursor, so hiding by an
// override would fail the checks on the dialog.
bool pointerShown(const QWidget &window)
{
    return !QGuiApplication::overrideCursor() && window.cursor().shape() != Qt::BlankCursor;
}
} // namespace

class tst_PointerHider : public QObject
{
    Q_OBJECT

private slots:
    void hidesAtRestShowsOnMotion();
};

void tst_PointerHider::hidesAtRestShowsOnMotion()
{
    QWidget kiosk;
    QWidget dialog;
    kiosk.show();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kiosk));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    {
        auto *hider = new PointerHider(&kiosk, 50);
        QTRY_VERIFY(!pointerShown(kiosk));
        QVERIFY(hider->isHidden());
        // The settings dialog above the kiosk window keeps its pointer.
        QVERIFY(pointerShown(dialog));

        // Showing is checked without a retry: the pointer has to be back once mouseMove() returns,
        // while hiding takes a period of rest.
        QTest::mouseMove(kiosk.windowHandle(), QPoint(10, 10));
        QVERIFY(pointerShown(kiosk));
        QTRY_VERIFY(!pointerShown(kiosk));

        // Motion over the dialog is motion too.
        QTest::mouseMove(dialog.windowHandle(), QPoint(20, 20));
        QVERIFY(pointerShown(kiosk));
        QVERIFY(pointerShown(dialog));
        QTRY_VERIFY(!pointerShown(kiosk));
        QVERIFY(pointerShown(dialog));
        delete hider;
    }
    // Gone with the hider.
    QVERIFY(pointerShown(kiosk));
}

QTEST_MAIN(tst_PointerHider)
#include "tst_pointerhider.moc"
