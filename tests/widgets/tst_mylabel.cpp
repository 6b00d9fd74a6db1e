// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "mylabel.h"

Q_DECLARE_METATYPE(Qt::MouseButton)

class tst_myLabel : public QObject
{
    Q_OBJECT

private slots:
    void releaseClicks_data();
    void releaseClicks();
    void pressAloneDoesNotClick();
    void releaseOutsideStillClicks();
    void doubleClickClicksTwice();
    void keepsItsText();
};

void tst_myLabel::releaseClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void tst_myLabel::releaseClicks()
{
    QFETCH(Qt::MouseButton, button);
    myLabel label(QString(), nullptr);
    label.resize(40, 40);
    QSignalSpy clicked(&label, &myLabel::clicked);

    QTest::mousePress(&label, button);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&label, button);
    QCOMPARE(clicked.count(), 1);
}

void tst_myLabel::pressAloneDoesNotClick()
{
    myLabel label(QString(), nullptr);
    label.resize(40, 40);
    QSignalSpy clicked(&label, &myLabel::clicked);

    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mousePress(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
}

// The release goes to the widget that received the press, wherever the
// pointer is then: the events come in through the window, as a mouse's do,
// and the release lands on a second label.
void tst_myLabel::releaseOutsideStillClicks()
{
    QWidget window;
    window.resize(200, 100);
    auto *label = new myLabel(QString(), &window);
    label->setGeometry(0, 0, 40, 40);
    auto *other = new myLabel(QString(), &window);
    other->setGeometry(100, 0, 40, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(label, &myLabel::clicked);
    QSignalSpy otherClicked(other, &myLabel::clicked);

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(120, 20));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(otherClicked.count(), 0);

    // Released outside the window altogether.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, -30));
    QCOMPARE(clicked.count(), 2);
}

void tst_myLabel::doubleClickClicksTwice()
{
    myLabel label(QString(), nullptr);
    label.resize(40, 40);
    QSignalSpy clicked(&label, &myLabel::clicked);

    // What a mouse sends: press, release, double-click press, release.
    const QPoint inside(20, 20);
    QTest::mousePress(&label, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, inside);
    QMouseEvent second(QEvent::MouseButtonDblClick, inside, label.mapToGlobal(inside),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &second);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.count(), 2);
}

void tst_myLabel::keepsItsText()
{
    QWidget parent;
    auto *label = new myLabel("3", &parent);
    QCOMPARE(label->text(), QString("3"));
    QCOMPARE(label->parentWidget(), &parent);
    QVERIFY(!label->isWindow());
}

QTEST_MAIN(tst_myLabel)
#include "tst_mylabel.moc"
