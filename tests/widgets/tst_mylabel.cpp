// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "comparedrawing.h"
#include "mylabel.h"

Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// What may change between two paints of a heading.
enum class Change
{
    None,
    Text,
    Size,
    Font,
    Colour,
    Alignment,
    Ratio
};

// A heading of a 4K window: its glyphs are filled as paths, past the
// painter's glyph cache.
void heading(QLabel &label)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(70);
    label.setFont(font);
    label.resize(260, 100);
    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet("QLabel { color: rgb(255, 255, 255); }");
    label.setText("Master");
}

void apply(QLabel &label, Change change)
{
    switch (change) {
    case Change::None:
    case Change::Ratio:
        break;
    case Change::Text:
        label.setText("CRM");
        break;
    case Change::Size:
        label.resize(300, 140);
        break;
    case Change::Font: {
        QFont font = label.font();
        font.setPixelSize(80);
        font.setBold(true);
        label.setFont(font);
        break;
    }
    case Change::Colour:
        label.setStyleSheet("QLabel { color: rgb(255, 200, 0); }");
        break;
    case Change::Alignment:
        label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
        break;
    }
}

// The label alone on a dark ground, at a pixel ratio.
QImage drawn(QLabel &label, qreal ratio)
{
    QImage image(label.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(20, 30, 40));
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Change)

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
    void largeTextAsQLabelDrawsIt_data();
    void largeTextAsQLabelDrawsIt();
    void largeTextFollowsChanges_data();
    void largeTextFollowsChanges();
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

void tst_myLabel::largeTextAsQLabelDrawsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qreal>("ratio");

    const int centre = Qt::AlignCenter;
    QTest::newRow("heading") << "Master" << centre << false << 0 << true << 1.0;
    QTest::newRow("right to left")
        << "\u05e9\u05dc\u05d5\u05dd 12" << int(Qt::AlignLeft) << false << 0 << true << 1.0;
    QTest::newRow("wrapped") << "System Time" << centre << true << 0 << true << 1.0;
    QTest::newRow("margin, top left")
        << "CRM" << int(Qt::AlignTop | Qt::AlignLeft) << false << 9 << true << 1.0;
    QTest::newRow("disabled") << "Signals" << centre << false << 0 << false << 1.0;
    QTest::newRow("pixel ratio 2") << "Master" << centre << false << 0 << true << 2.0;
}

// Past the painter's glyph cache the label draws its text from a picture; it
// must show as QLabel itself draws it.
void tst_myLabel::largeTextAsQLabelDrawsIt()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(int, margin);
    QFETCH(bool, enabled);
    QFETCH(qreal, ratio);

    myLabel mine(nullptr);
    QLabel plain;
    for (QLabel *label : {static_cast<QLabel *>(&mine), &plain}) {
        heading(*label);
        label->setText(text);
        label->setAlignment(Qt::Alignment(alignment));
        label->setWordWrap(wrap);
        label->setMargin(margin);
        label->setEnabled(enabled);
        // Room for the wrapped line.
        label->resize(260, wrap ? 190 : 100);
    }
    COMPARE_DRAWING(drawn(mine, ratio), drawn(plain, ratio));
    QVERIFY2(!mine.textPicture().image().isNull(), "the text was not drawn from a picture");
}

void tst_myLabel::largeTextFollowsChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("text") << Change::Text;
    QTest::newRow("size") << Change::Size;
    QTest::newRow("font") << Change::Font;
    QTest::newRow("colour from the style sheet") << Change::Colour;
    QTest::newRow("alignment") << Change::Alignment;
    QTest::newRow("pixel ratio") << Change::Ratio;
}

// The picture of the text made for one paint must never show at the next
// once anything it depends on changed: the label then looks as a label made
// afresh in the new state.
void tst_myLabel::largeTextFollowsChanges()
{
    QFETCH(Change, change);

    myLabel mine(nullptr);
    heading(mine);
    const QImage before = drawn(mine, 1);
    QVERIFY(!mine.textPicture().image().isNull());

    apply(mine, change);
    QLabel fresh;
    heading(fresh);
    apply(fresh, change);
    const qreal ratio = change == Change::Ratio ? 2 : 1;
    const QImage after = drawn(fresh, ratio);
    QVERIFY2(!TestSupport::compareImages(after, before).withinTolerance(),
             "the change does not show, so a stale picture would pass");
    COMPARE_DRAWING(drawn(mine, ratio), after);
}

QTEST_MAIN(tst_myLabel)
#include "tst_mylabel.moc"
