// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "comparedrawing.h"
#include "mylabel.h"
#include "zelaccessible.h"

#include <QAccessible>
#include <QDialog>

// Sends made-up mouse, key and screen reader events to myLabel widgets and counts their clicked()
// signals, and compares their drawing of large text with a plain QLabel's. For the drawing tests,
// heading() and apply() bring two labels into the same state and drawn() turns each into an image.
// The keyboard tests share Panel, a window with one heading and two buttons, which has to be shown
// and active before focus can move. The metatype declarations let enum values be columns of the
// test tables.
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
    // Not a property of the label: apply() leaves it alone, and the test passes 2 instead of 1 to
    // drawn().
    Ratio
};

// A heading of a 4K window: its glyphs are filled as paths, past the
// painter's glyph cache.
void heading(QLabel &label)
{
    QFont font("DejaVu Sans");
    // Pixels and not points, so the glyph size does not follow the screen's resolution. The
    // drawing tests require a text picture at this size and fail if the label makes none.
    font.setPixelSize(70);
    label.setFont(font);
    label.resize(260, 100);
    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet("QLabel { color: rgb(255, 255, 255); }");
    label.setText("Master");
}

void apply(QLabel &label, Change change)
{
    // Each real change must differ visibly from what heading() sets, or largeTextFollowsChanges()
    // rejects it. There is no default branch, so a compiler can warn about a value that is not
    // handled.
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
    // The image is sized in device pixels while the label paints in its own units: 260 by 100 at
    // ratio 2 gives 520 by 200 pixels. The ratio must be set before rendering, or the label would
    // cover only a quarter of the image.
    QImage image(label.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so two drawings could differ where no text is.
    image.fill(QColor(20, 30, 40));
    // Empty flags leave out the window background that render() draws by default, so the dark
    // ground stays visible around the text.
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

// Has to stand outside the unnamed namespace, because the macro specialises a template of Qt's at
// global scope.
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
    void keysClickAButton_data();
    void keysClickAButton();
    void tabReachesButtonsOnly();
    void noButtonFocusedWhenWindowGetsKeyboard_data();
    void noButtonFocusedWhenWindowGetsKeyboard();
    void focusMarkOnlyWhileKeyboardUsed();
    void screenReaderPressesAButton();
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
    // The label is never shown, so it needs a size by hand: without a position QTest aims at the
    // middle of the widget.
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
    // A second button going down while the first is held is still only a press.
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
    // Events sent to the window need its native handle, which exists once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(label, &myLabel::clicked);
    QSignalSpy otherClicked(other, &myLabel::clicked);

    // Pressed within the first label, which spans 0 to 40, and released at x 120, within the
    // second, which spans 100 to 140.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(120, 20));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(otherClicked.count(), 0);

    // Released outside the window altogether.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, -30));
    // The spy was not cleared, so 2 means one more click since the check above.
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
    // Sent by hand so that the count can be checked between the second press and its release;
    // QTest::mouseDClick() would send the release as well. The double-click event takes the place
    // of the second press and must not click by itself.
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
    // The parent owns the label and deletes it at the end of the test.
    auto *label = new myLabel("3", &parent);
    QCOMPARE(label->text(), QString("3"));
    QCOMPARE(label->parentWidget(), &parent);
    QVERIFY(!label->isWindow());
}

void tst_myLabel::largeTextAsQLabelDrawsIt_data()
{
    QTest::addColumn<QString>("text");
    // An int, as QtTest insists that a value has exactly the type of its column; this is why the
    // flags below are converted.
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
    // heading() comes first and the row's values then replace parts of it, in the same order for
    // both labels, so that only the class differs. The cast gives the list one common pointer
    // type.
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
    // Asked after the drawing, since painting is what makes the picture. Without this check the
    // test would also pass if the label simply left the text to QLabel.
    QVERIFY2(!mine.textPicture().image().isNull(), "the text was not drawn from a picture");
}

void tst_myLabel::largeTextFollowsChanges_data()
{
    // Change::None has no row: the images before and after would be equal, and the check for a
    // visible change would fail.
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
    // This first paint makes the picture that might go stale; the next line confirms that there is
    // one.
    const QImage before = drawn(mine, 1);
    QVERIFY(!mine.textPicture().image().isNull());

    apply(mine, change);
    // Takes the same steps as the other label but is painted only in its new state, so nothing
    // older can show in the reference.
    QLabel fresh;
    heading(fresh);
    apply(fresh, change);
    const qreal ratio = change == Change::Ratio ? 2 : 1;
    const QImage after = drawn(fresh, ratio);
    QVERIFY2(!TestSupport::compareImages(after, before).withinTolerance(),
             "the change does not show, so a stale picture would pass");
    COMPARE_DRAWING(drawn(mine, ratio), after);
}

namespace {

// A window with a heading and two buttons, in the order Tab takes.
struct Panel
{
    Panel()
    {
        window.resize(300, 100);
        heading.setGeometry(0, 0, 100, 40);
        first.setGeometry(100, 0, 60, 60);
        second.setGeometry(200, 0, 60, 60);
        for (myLabel *button : {&first, &second}) {
            // The heading does not get this call, which is all that separates it from the two
            // buttons.
            button->setButton(true);
            button->setStyleSheet("background: rgb(40, 40, 40);");
        }
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        // False when the window does not become active in time. Callers must check it, since
        // without an active window no widget has the focus.
        return QTest::qWaitForWindowActive(&window);
    }
    // Must stay the first member. Members are destroyed in reverse order, so the labels leave
    // their parent before it goes; otherwise the window would delete children that were not made
    // with new. The order of the labels also sets the order Tab takes.
    QWidget window;
    myLabel heading{"Master", &window};
    myLabel first{QString(), &window};
    myLabel second{QString(), &window};
};

} // namespace

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

void tst_myLabel::keysClickAButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    // The exact flags type is needed here: a bare Qt::ControlModifier has another type and would
    // not match the column.
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("clicks");

    QTest::newRow("space") << Qt::Key_Space << Qt::KeyboardModifiers() << false << 1;
    QTest::newRow("return") << Qt::Key_Return << Qt::KeyboardModifiers() << false << 1;
    QTest::newRow("keypad enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << false << 1;
    // A key held down: the first press clicked, the repeats do not.
    QTest::newRow("held space") << Qt::Key_Space << Qt::KeyboardModifiers() << true << 0;
    QTest::newRow("ctrl+space") << Qt::Key_Space << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << false << 0;
    QTest::newRow("letter") << Qt::Key_A << Qt::KeyboardModifiers() << false << 0;
}

void tst_myLabel::keysClickAButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, clicks);

    Panel panel;
    QVERIFY(panel.show());
    QTest::keyClick(&panel.window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &panel.first);
    QSignalSpy spy(&panel.first, &myLabel::clicked);
    // Built by hand because QTest::keyClick() cannot mark a key as repeating. Only the press is
    // sent, so the click has to come from the press and not from the release.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&panel.first, &press);
    QCOMPARE(spy.count(), clicks);
    // Not a button: keys do nothing.
    QSignalSpy headingSpy(&panel.heading, &myLabel::clicked);
    // A new event, as handling the first may have changed its accepted state. It goes straight to
    // the heading, which Tab would never reach.
    QKeyEvent again(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&panel.heading, &again);
    QCOMPARE(headingSpy.count(), 0);
}

void tst_myLabel::tabReachesButtonsOnly()
{
    Panel panel;
    QVERIFY(panel.show());
    QTest::keyClick(&panel.window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &panel.first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &panel.second);
    // Round again, past the heading.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &panel.first);
    // Backwards from the first button leads round to the second, again past the heading.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), &panel.second);
    QCOMPARE(panel.heading.focusPolicy(), Qt::NoFocus);
    // A click gives no focus.
    QTest::mouseClick(&panel.first, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), &panel.second);
}

void tst_myLabel::noButtonFocusedWhenWindowGetsKeyboard_data()
{
    QTest::addColumn<int>("tabs");
    QTest::newRow("at the start") << 0;
    QTest::newRow("first button had it") << 1;
    QTest::newRow("second button had it") << 2;
}

// A dialog over the window, closed again: the window gets the keyboard back,
// and a stray Space clicks nothing.
void tst_myLabel::noButtonFocusedWhenWindowGetsKeyboard()
{
    QFETCH(int, tabs);
    Panel panel;
    QVERIFY(panel.show());
    // Each Tab goes to the widget that has the focus by then, or to the window while none has it:
    // two rounds end on the second button.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &panel.window,
                        Qt::Key_Tab);
    // With no Tab pressed, the newly shown window itself is the case under test, so no dialog is
    // needed.
    if (tabs > 0) {
        QDialog dialog(&panel.window);
        dialog.show();
        dialog.activateWindow();
        // Window systems activate windows with a delay, so this polls instead of checking once.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        dialog.accept();
        panel.window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &panel.window);
    }
    // The focus must rest on the window itself. Space and Return are then sent there, and neither
    // may reach a button.
    QCOMPARE(QApplication::focusWidget(), &panel.window);
    QSignalSpy first(&panel.first, &myLabel::clicked);
    QSignalSpy second(&panel.second, &myLabel::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(first.count() + second.count(), 0);
    // Tab starts from the first button again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &panel.first);
}

// The mark shows after Tab and goes once the mouse is used; the label draws
// as before otherwise.
void tst_myLabel::focusMarkOnlyWhileKeyboardUsed()
{
    Panel panel;
    QVERIFY(panel.show());
    // Taken before any key is used; the later images without a mark must match it exactly.
    const QImage plain = panel.first.grab().toImage();
    QTest::keyClick(&panel.window, Qt::Key_Tab);
    QVERIFY(panel.first.focusMarkShown());
    const QImage marked = panel.first.grab().toImage();
    // The rim carries the mark, in the style's highlight colour; the middle
    // is as before.
    const QColor highlight = panel.first.palette().color(QPalette::Highlight);
    // The second row from the top, halfway across. The differences of the three channels are added
    // up and must stay below 30: 8 in each makes 24 and passes, 10 in each makes 30 and fails.
    const QColor rim = marked.pixelColor(marked.width() / 2, 1);
    QVERIFY2(qAbs(rim.red() - highlight.red()) + qAbs(rim.green() - highlight.green()) +
                     qAbs(rim.blue() - highlight.blue()) <
                 30,
             qPrintable(rim.name()));
    QCOMPARE(marked.pixelColor(30, 30), plain.pixelColor(30, 30));

    // The click hides the mark but leaves the focus on the button, so the Space below can bring
    // the mark back without another Tab.
    QTest::mouseClick(&panel.first, Qt::LeftButton);
    QVERIFY(!panel.first.focusMarkShown());
    QCOMPARE(panel.first.grab().toImage(), plain);
    // The keyboard again.
    QTest::keyClick(&panel.first, Qt::Key_Space);
    QVERIFY(panel.first.focusMarkShown());
    // This Tab moves the focus on to the second button, so the first loses its mark although the
    // keyboard is still in use.
    QTest::keyClick(&panel.first, Qt::Key_Tab);
    QVERIFY(!panel.first.focusMarkShown());
    QCOMPARE(panel.first.grab().toImage(), plain);
}

void tst_myLabel::screenReaderPressesAButton()
{
    // Has to come before the first query, because Qt keeps the interface it once made for an
    // object and would go on returning the plain one.
    ZEL::installAccessibleInterfaces();
    Panel panel;
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(&panel.first);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QVERIFY(button->state().focusable);
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    QSignalSpy spy(&panel.first, &myLabel::clicked);
    // Acts through the interface alone: the panel is never shown, and no mouse or key event is
    // sent.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 1);
    // A heading stays a label.
    QCOMPARE(QAccessible::queryAccessibleInterface(&panel.heading)->role(),
             QAccessible::StaticText);
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(tst_myLabel)
#include "tst_mylabel.moc"
