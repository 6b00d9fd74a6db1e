// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "pointerhider.h"

namespace {
bool pointerShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return !cursor || cursor->shape() != Qt::BlankCursor;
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
        PointerHider hider(nullptr, 50);
        QTRY_VERIFY(!pointerShown());
        QVERIFY(hider.isHidden());

        QTest::mouseMove(kiosk.windowHandle(), QPoint(10, 10));
        QVERIFY(pointerShown());
        QTRY_VERIFY(!pointerShown());

        // Over any window of the program, not only the one in kiosk mode.
        QTest::mouseMove(dialog.windowHandle(), QPoint(20, 20));
        QVERIFY(pointerShown());
        QTRY_VERIFY(!pointerShown());
    }
    // Gone with the hider, and nothing of it left on the stack.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(tst_PointerHider)
#include "tst_pointerhider.moc"
