// SPDX-License-Identifier: GPL-3.0-or-later
// The clock face's warning while the time cannot be trusted, and the
// end-time marker from the settings.
#include "kernelanswer.h"
#include "probe.h"
#include "translator.h"

#include "clockface.h"
#include "zelaccessible.h"
#include "zelanalogclock.h"
#include "zelclocksource.h"
#include "zeldigitalclock.h"

#include <QAccessible>
#include <QSettings>

#include <QtTest>

using P = MainWindowProbe;

namespace {

// Ten seconds before half past two, returned unchanged at each call. Two grabs of the window then
// show the same hands and digits, so a pixel that differs comes from what the test changed in
// between.
QDateTime fixedMoment()
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, 29, 50));
}

// The answer the query in makeWindow() hands out. That query captures nothing, so the answer lives
// at file level, where kernelSays() can replace it while the query stays installed.
KernelClock kernel;
// Counts the queries since makeWindow() last set it to zero. makeWindow() itself asks once through
// kernelSays(), so a test starts from 1.
int kernelAsked = 0;

// A wall clock the test sets.
QDateTime heldMoment;
// Reads heldMoment at the time of the call, so a test can move the time on without installing
// another function. heldMoment must be set before a window is made with it, since a default
// QDateTime is invalid.
QDateTime held()
{
    return heldMoment;
}

// The end time's red, as no other ink inside the dial is: the hour hand is
// half transparent, the microphone time stays hidden while offline.
bool endRed(QRgb p)
{
    // Full red (255, 0, 0) passes. Half blended it fails on either ground: (255, 128, 128) over
    // white has too much green and blue, (128, 0, 0) over black too little red. Softened letter
    // edges are thus left out, and a box around the matches can be slightly smaller than the
    // letters.
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

// An object without an accessible interface gives "(none)", so a comparison fails with a readable
// text instead of following a null pointer.
QString nameOf(QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

// Filled by countNameEvent(), which replaces the plain function pointer ZEL::tellNameChanged and
// so cannot capture a list of its own. The pointers are only compared, and the list outlives a
// test, so its user clears it first.
QList<QObject *> nameEvents;
void countNameEvent(QWidget *widget)
{
    nameEvents.append(widget);
}

} // namespace

using TestSupport::kernelClockAnswer;

// Each test or data row runs between init() and cleanup() and builds its own window. A test that
// needs another time or stored settings sets them before the window is constructed, unless the
// change itself is being tested.
class tst_ClockFace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void warningShowsAndGoes();
    void warningLettersScale_data();
    void warningLettersScale();
    void notAskedOnTheTick();
    void endTimeFromSettings_data();
    void endTimeFromSettings();
    void clockCoversItsArtwork_data();
    void clockCoversItsArtwork();
    void endTimeWritten_data();
    void endTimeWritten();
    void clockNames_data();
    void clockNames();
    void namesChangeOnlyBeyondTheSeconds();

private:
    void makeWindow(QSize size);
    // Stores the answer first, then makes the check ask at once, so a test can read the warning on
    // the next line without waiting. Needs a window in w.
    void kernelSays(const KernelClock &k)
    {
        kernel = k;
        w->clockFace().check().check();
    }

    // A member rather than a local, so that cleanup() destroys the window even when a failed check
    // has returned early from the test.
    std::unique_ptr<MainWindow> w;
};

void tst_ClockFace::initTestCase()
{
    // English with its plural forms: "1 hour left".
    installTranslators(*QCoreApplication::instance());
}

void tst_ClockFace::init()
{
    // The names choose the store a default QSettings opens, so they are set before it is cleared.
    // Tests write through the same default store, and clearing it keeps one row's end time out of
    // the next.
    OrvaneFake::reset();
    ZEL::currentDateTime = fixedMoment;
    QCoreApplication::setOrganizationName(QStringLiteral("Zelmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvix Meters"));
    QSettings().clear();
}

void tst_ClockFace::cleanup()
{
    // The window goes first, while the test's time is still installed. Settings it might write on
    // its way out are then removed by the clear below.
    w.reset();
    ZEL::currentDateTime = &QDateTime::currentDateTime;
    QSettings().clear();
}

// Leaves a shown window with a good kernel clock and its artwork scaled, ready to be grabbed.
// Settings and the time function have to be in place before the call if the window is to start
// with them.
void tst_ClockFace::makeWindow(QSize size)
{
    w = std::make_unique<MainWindow>();
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    P::stopTimers(*w);
    // Reset just before the counting query is installed, so that the first query counted is the
    // one kernelSays() causes below.
    kernelAsked = 0;
    w->clockFace().check().setQuery([] {
        ++kernelAsked;
        return kernel;
    });
    // The last argument is in microseconds: 2500000 is reported elsewhere as 2.5 s, so this is an
    // error of 5 ms, small enough for no warning.
    kernelSays(kernelClockAnswer(false, true, 5000));
    // The artwork is rescaled after the resize. A grab taken before that ends could differ from a
    // later one for reasons that have nothing to do with the test.
    QTRY_VERIFY(!w->backdrop().rescalePending());
}

void tst_ClockFace::warningShowsAndGoes()
{
    makeWindow(QSize(986, 650));
    ZELBadge *warning = w->clockFace().warning();
    QVERIFY(!warning->isVisible());
    // Places are recorded in the order findChildren() returns and compared by position later. The
    // list includes the hidden warning, so its geometry must be the same hidden and shown, and no
    // child may be added or removed.
    QList<QRect> form;
    for (QWidget *child : w->findChildren<QWidget *>())
        form << child->geometry();
    const QImage good = w->grab().toImage();

    // An unsynchronised clock is named as such, whatever its error. The second answer is
    // synchronised but 2.5 s out, and the same badge has to change its text while it is visible.
    kernelSays(kernelClockAnswer(true, false, 16000000));
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QStringLiteral("Clock not synchronised"));
    kernelSays(kernelClockAnswer(false, true, 2500000));
    QCOMPARE(warning->text(), QStringLiteral("Clock may be off by 2.5 s"));

    // Drawn on the clock face, above the digital time's letters.
    const QImage wrong = w->grab().toImage();
    QVERIFY(wrong != good);
    ZELDigitalClock *digital = P::form<ZELDigitalClock>(*w, "DigitalClock");
    const QFontMetrics time(digital->getTimeDisplayFont());
    // The time's line is centred in the upper half of the digital clock, and ascent less capital
    // height leads from the line's top to the top of the digits. With a height of 100, a line of
    // 30, an ascent of 24 and capitals of 18, that is (50 - 30) / 2 + 24 - 18 = 16 below the
    // clock's top edge.
    const int timeTop = digital->y() + (digital->height() / 2 - time.height()) / 2 + time.ascent() -
                        time.capHeight();
    QVERIFY2(warning->geometry().bottom() < timeTop,
             qPrintable(QStringLiteral("%1 / %2").arg(warning->geometry().bottom()).arg(timeTop)));
    QVERIFY(P::form<ZELAnalogClock>(*w, "AnalogClock")->geometry().contains(warning->geometry()));
    // Walks down the middle column of the badge. Each row must differ from the earlier grab, which
    // shows that the badge is painted over its full height and not just where its letters are.
    for (int y = warning->y(); y <= warning->geometry().bottom(); ++y)
        QVERIFY(wrong.pixel(warning->x() + warning->width() / 2, y) !=
                good.pixel(warning->x() + warning->width() / 2, y));

    // Nothing of the form moved for it.
    QList<QRect> after;
    for (QWidget *child : w->findChildren<QWidget *>())
        after << child->geometry();
    QCOMPARE(after, form);

    // Good again: gone without a trace.
    kernelSays(kernelClockAnswer(false, true, 5000));
    QVERIFY(!warning->isVisible());
    // An exact comparison is possible because the time stands still between the two grabs.
    QCOMPARE(w->grab().toImage(), good);
}

void tst_ClockFace::clockCoversItsArtwork_data()
{
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, which the test takes to mean that the window keeps its first
    // size.
    QTest::addColumn<QSize>("resizedTo");
    QTest::addColumn<bool>("seeThrough");

    QTest::newRow("design size") << QSize(986, 650) << QSize() << false;
    QTest::newRow("full HD") << QSize(1920, 1080) << QSize() << false;
    // Only the width grows, so the window no longer has the proportions of the design size.
    QTest::newRow("resized, wider than the artwork")
        << QSize(986, 650) << QSize(1400, 650) << false;
    // The texture shows through the artwork: the clock gets a picture of
    // both of its own.
    QTest::newRow("artwork with alpha") << QSize(986, 650) << QSize() << true;
}

// The analog clock paints its own piece of the artwork beneath it, so that
// the window is not drawn again beneath it each second: the screen must show
// exactly what the window's artwork with the transparent face on it shows.
void tst_ClockFace::clockCoversItsArtwork()
{
    QFETCH(QSize, size);
    QFETCH(QSize, resizedTo);
    QFETCH(bool, seeThrough);

    makeWindow(size);
    if (resizedTo.isValid()) {
        w->resize(resizedTo);
        QTRY_VERIFY(!w->backdrop().rescalePending());
    }
    // Declared outside the branch because the directory is deleted with this object, and the
    // artwork file has to last through the grabs below.
    QTemporaryDir dir;
    if (seeThrough) {
        // Format_ARGB32 keeps four bytes a pixel and colours not multiplied by alpha. The rows can
        // therefore be read as QRgb, and the alpha replaced alone: 0xff204060 becomes 0x80204060,
        // about half transparent.
        QImage artwork = QImage(w->backdrop().artwork()).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < artwork.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(artwork.scanLine(y));
            for (int x = 0; x < artwork.width(); ++x)
                line[x] = (line[x] & 0x00ffffff) | 0x80000000;
        }
        QVERIFY(dir.isValid());
        // The path is set first and the picture saved to the path artwork() then reports. The file
        // is complete before update() asks for a repaint.
        w->backdrop().setArtwork(dir.filePath("see-through.png"));
        QVERIFY(artwork.save(w->backdrop().artwork(), "PNG"));
        w->update();
        QTRY_VERIFY(!w->backdrop().rescalePending());
    }
    ZELAnalogClock *clock = P::form<ZELAnalogClock>(*w, "AnalogClock");
    // With this attribute Qt does not draw what lies beneath the widget, so the clock has to fill
    // every pixel itself. The checks below rest on that.
    QVERIFY(clock->testAttribute(Qt::WA_OpaquePaintEvent));
    // Copies of a QPixmap share their data and their cacheKey() until one is changed, so equal
    // keys below mean that no second picture was made.
    const QPixmap backdrop = clock->getBackdrop();
    // The clock's whole area, placed at the origin, must lie inside the picture. A part outside it
    // would have no artwork to paint.
    QVERIFY(QRect(QPoint(), backdrop.size())
                .contains(QRect(clock->getBackdropOrigin(), clock->size())));
    // An opaque artwork is shared, not copied: a copy of the clock's size
    // would be 1.8 MB at 1920 x 1080.
    QCOMPARE(backdrop.cacheKey() == w->backdrop().scaledArtwork().cacheKey(), !seeThrough);
    // grab() takes window coordinates, while the clock's own position is relative to its parent.
    const QRect place(clock->mapTo(w.get(), QPoint()), clock->size());
    const QImage opaque = w->grab(place).toImage();

    // Without a picture of its own the clock is transparent again and the window is drawn beneath
    // it. This second way of painting gives the reference, and it must match the first grab
    // exactly.
    clock->setBackdrop(QPixmap());
    QVERIFY(!clock->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(w->grab(place).toImage(), opaque);
}

void tst_ClockFace::warningLettersScale_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::newRow("design size") << QSize(986, 650) << 1.0;
    // Both edges are exactly twice the design size, so the expected geometry is too: 368, 214,
    // 370, 40 becomes 736, 428, 740, 80.
    QTest::newRow("double") << QSize(1972, 1300) << 2.0;
}

void tst_ClockFace::warningLettersScale()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    makeWindow(window);
    kernelSays(kernelClockAnswer(true, false, 16000000));
    ZELBadge *warning = w->clockFace().warning();
    QFont font(QStringLiteral("DejaVu Sans"));
    // QFontInfo tells which family was really found. With a substitute font the measurements below
    // would say nothing about the letters meant.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The size comes from the badge, so the metrics follow what it uses at this window size.
    font.setPixelSize(warning->textPixelSize());
    const QFontMetrics letters(font);
    // Capitals at least 16 design pixels high, and the whole text inside.
    QVERIFY2(letters.capHeight() >= 16 * scale, qPrintable(QString::number(letters.capHeight())));
    QVERIFY(letters.horizontalAdvance(warning->text()) < warning->width());
    QCOMPARE(warning->geometry(),
             QRect(int(368 * scale), int(214 * scale), int(370 * scale), int(40 * scale)));
}

void tst_ClockFace::notAskedOnTheTick()
{
    makeWindow(QSize(986, 650));
    // Runs the frames by hand. The single query expected afterwards is the one from makeWindow(),
    // so none may come from a frame.
    for (int i = 0; i < 500; ++i)
        w->frames().frame();
    QCOMPARE(kernelAsked, 1);
}

void tst_ClockFace::endTimeFromSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");

    // Where no end time is shown, the three numbers are placeholders that the test does not
    // compare.
    QTest::newRow("off by default") << QVariantMap() << false << 0 << 0 << 0;
    QTest::newRow("daily") << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "14:30:15"}}
                           << true << 14 << 30 << 15;
    // In hourly mode the clock reports hour 24, which no time of day has, so it cannot be mistaken
    // for a daily end at that hour.
    QTest::newRow("news every hour at :00")
        << QVariantMap{{"end_time_mode", "hourly"}, {"end_minute", 0}} << true << 24 << 0 << 0;
    QTest::newRow("every hour at :30")
        << QVariantMap{{"end_time_mode", "hourly"}, {"end_minute", 30}} << true << 24 << 30 << 0;
    QTest::newRow("unknown mode is off")
        << QVariantMap{{"end_time_mode", "weekly"}, {"end_time", "10:00:00"}} << false << 0 << 0
        << 0;
}

void tst_ClockFace::endTimeFromSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(bool, shown);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    {
        // Written before makeWindow(), because this test applies no settings afterwards: the
        // window has to pick them up by itself when it is made.
        QSettings store;
        for (auto it = settings.begin(); it != settings.end(); ++it)
            store.setValue(it.key(), it.value());
    }
    makeWindow(QSize(986, 650));
    ZELAnalogClock *clock = P::form<ZELAnalogClock>(*w, "AnalogClock");
    QCOMPARE(clock->getEndTime(), shown);
    if (shown) {
        QCOMPARE(clock->getEndTimeHour(), hour);
        QCOMPARE(clock->getEndTimeMinute(), minute);
        QCOMPARE(clock->getEndTimeSecond(), second);
    }
    // The count-down arc from 12 o'clock stays unused.
    QCOMPARE(clock->getCountDownTime(), 0.0f);
}

void tst_ClockFace::endTimeWritten_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("text");

    const QVariantMap at1741{{"end_time_mode", "daily"}, {"end_time", "17:41:00"}};
    const QSize design(986, 650);
    // One and a half times the design size. The scaled coordinates are then not all whole numbers,
    // which tests the rounding too.
    const QSize scaled(1479, 975);
    // From 15:39 to 17:41 is 2 hours 2 minutes. The marker alone would look the same as for an end
    // in two minutes, which is why the hour is written out.
    QTest::newRow("two hours ahead") << design << at1741 << QTime(15, 39) << "END 17:41";
    QTest::newRow("two hours ahead, scaled") << scaled << at1741 << QTime(15, 39) << "END 17:41";
    // The end is less than an hour away, so the marker is unambiguous and nothing is written.
    QTest::newRow("two minutes ahead")
        << design << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "15:41:00"}}
        << QTime(15, 39) << "";
    QTest::newRow("no end time") << design << QVariantMap() << QTime(15, 39) << "";
    QTest::newRow("no end time, scaled") << scaled << QVariantMap() << QTime(15, 39) << "";
    // Exactly an hour ahead, the marker stands under the minute hand as an
    // end now would.
    QTest::newRow("an hour ahead")
        << design << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "16:39:00"}}
        << QTime(15, 39) << "END 16:39";
    // Seconds are written only when they are not zero: 16:39:01 here, but 16:39 in the row above.
    QTest::newRow("a second past the hour")
        << scaled << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "16:39:01"}}
        << QTime(15, 39) << "END 16:39:01";
    // 59 minutes 59 seconds ahead is the longest whole-second distance that still goes unwritten.
    QTest::newRow("a second within the hour")
        << design << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "16:38:59"}}
        << QTime(15, 39) << "";
    QTest::newRow("passed today") << design
                                  << QVariantMap{{"end_time_mode", "daily"},
                                                 {"end_time", "15:30:00"}}
                                  << QTime(15, 39) << "";
    // An hourly end is at most an hour away, here 51 minutes from 15:39 to 16:30.
    QTest::newRow("every hour") << design
                                << QVariantMap{{"end_time_mode", "hourly"}, {"end_minute", 30}}
                                << QTime(15, 39) << "";
}

// Written under the date where the marker alone cannot say which hour it
// means; nothing else of the window changes for it.
void tst_ClockFace::endTimeWritten()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, settings);
    QFETCH(QTime, now);
    QFETCH(QString, text);

    // The time is held before the window is made, and the settings are still empty then. The first
    // grab thus shows this very window without an end time.
    heldMoment = QDateTime(QDate(2026, 12, 19), now);
    ZEL::currentDateTime = held;
    makeWindow(size);
    QList<QRect> form;
    for (QWidget *child : w->findChildren<QWidget *>())
        form << child->geometry();
    const QImage without = w->grab().toImage();
    {
        QSettings store;
        for (auto it = settings.begin(); it != settings.end(); ++it)
            store.setValue(it.key(), it.value());
    }
    // The new settings go to the window already open, so both grabs come from the same widgets and
    // can be compared pixel by pixel.
    P::applyDisplaySettings(*w, DisplaySettings::read(QSettings()));
    QTRY_VERIFY(!w->backdrop().rescalePending());
    const QImage with = w->grab().toImage();

    // The place under the date, scaled as the window's widgets are; the rest
    // of the dial's middle is compared whole.
    const double s = size.width() / 986.0;
    // Rounded down from design coordinates: at 1.5 the box is 679, 549, 300, 36.
    const QRect box(int(453 * s), int(366 * s), int(200 * s), int(24 * s));
    // Encloses the box on all sides. The end marker on the dial has to stay outside this area,
    // since a changed pixel here is allowed only within the box.
    const QRect middle(int(448 * s), int(180 * s), int(210 * s), int(230 * s));
    // Starts as a null rectangle, which unites with the first red pixel to just that pixel. It
    // stays null if there is none.
    QRect ink;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            if (endRed(with.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
            if (!box.contains(x, y))
                QCOMPARE(with.pixel(x, y), without.pixel(x, y));
        }
    }
    auto *written = w->findChild<ZELBadge *>(QStringLiteral("endTimeText"));
    QVERIFY(written);
    // The badge exists in either case and is merely hidden when there is nothing to write.
    QCOMPARE(written->isVisible(), !text.isEmpty());
    if (text.isEmpty()) {
        QVERIFY2(ink.isNull(),
                 qPrintable(QStringLiteral("red at %1,%2").arg(ink.x()).arg(ink.y())));
        QCOMPARE(with.copy(box), without.copy(box));
    } else {
        QCOMPARE(written->text(), text);
        // Letters of at least 12 design pixels, centred under the date.
        QVERIFY(box.contains(ink));
        // Capitals are lower than the font's pixel size, so the height asked for is 9 and not 12
        // design pixels.
        QVERIFY2(ink.height() >= 9 * s && ink.width() >= 60 * s,
                 qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
        // 553 is the middle of the box, 453 + 200 / 2, with three design pixels allowed to either
        // side.
        QVERIFY(qAbs(ink.center().x() - 553 * s) <= 3 * s);
        // mid(4) drops "END ", so "END 17:41" must be read out as "End time 17:41".
        QCOMPARE(nameOf(written), QStringLiteral("End time ") + text.mid(4));
    }
    QList<QRect> after;
    for (QWidget *child : w->findChildren<QWidget *>())
        after << child->geometry();
    QCOMPARE(after, form);
}

void tst_ClockFace::clockNames_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("studioClock");
    QTest::addColumn<QString>("time");

    const QString date = "Saturday, 19 December 2026";
    QTest::newRow("no end time") << "en_GB" << QVariantMap() << QTime(15, 31, 38)
                                 << "Studio clock, " + date + ", 15:31:38"
                                 << "Time, " + date + ", 15:31:38";
    // Only the date follows the locale. The words around it come from the installed translation
    // and stay English.
    QTest::newRow("German date") << "de_DE" << QVariantMap() << QTime(15, 31, 38)
                                 << "Studio clock, Samstag, 19. Dezember 2026, 15:31:38"
                                 << "Time, Samstag, 19. Dezember 2026, 15:31:38";
    const QVariantMap at1741{{"end_time_mode", "daily"}, {"end_time", "17:41:00"}};
    QTest::newRow("hours and minutes left")
        << "en_GB" << at1741 << QTime(15, 39)
        << "Studio clock, " + date + ", 15:39:00, End time 17:41, 2 hours 2 minutes left"
        << "Time, " + date + ", 15:39:00";
    // Counted up to the whole minute: never "0 minutes" before the end.
    QTest::newRow("a minute, counted up")
        << "en_GB" << at1741 << QTime(17, 39, 30)
        << "Studio clock, " + date + ", 17:39:30, End time 17:41, 2 minutes left"
        << "Time, " + date + ", 17:39:30";
    // Exactly sixty minutes are said as one hour, with no minutes after it.
    QTest::newRow("one hour") << "en_GB" << at1741 << QTime(16, 41)
                              << "Studio clock, " + date + ", 16:41:00, End time 17:41, 1 hour left"
                              << "Time, " + date + ", 16:41:00";
    // Below a minute the name counts seconds instead of rounding up to "1 minute".
    QTest::newRow("the last seconds")
        << "en_GB" << at1741 << QTime(17, 40, 59)
        << "Studio clock, " + date + ", 17:40:59, End time 17:41, 1 second left"
        << "Time, " + date + ", 17:40:59";
    QTest::newRow("passed") << "en_GB" << at1741 << QTime(17, 41, 1)
                            << "Studio clock, " + date + ", 17:41:01"
                            << "Time, " + date + ", 17:41:01";
    // An end within the hour is named here too, although endTimeWritten() expects no text on the
    // dial for it. From 15:39 to 16:00 are 21 minutes.
    QTest::newRow("every hour") << "en_GB"
                                << QVariantMap{{"end_time_mode", "hourly"}, {"end_minute", 0}}
                                << QTime(15, 39)
                                << "Studio clock, " + date +
                                       ", 15:39:00, End time 16:00, 21 minutes left"
                                << "Time, " + date + ", 15:39:00";
}

// The clocks say the date in the locale's long form, the studio clock its
// end and the time left, in the role a Linux screen reader gets as a label.
void tst_ClockFace::clockNames()
{
    QFETCH(QString, locale);
    QFETCH(QVariantMap, settings);
    QFETCH(QTime, now);
    QFETCH(QString, studioClock);
    QFETCH(QString, time);

    // A default QLocale copies the current default, which is put back after the names are read and
    // before they are compared. A failed comparison leaves the test at once and would otherwise
    // pass the row's locale on to later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    heldMoment = QDateTime(QDate(2026, 12, 19), now);
    ZEL::currentDateTime = held;
    {
        QSettings store;
        for (auto it = settings.begin(); it != settings.end(); ++it)
            store.setValue(it.key(), it.value());
    }
    // Made without makeWindow(): the names are asked for directly, so the window need not be shown
    // or scaled.
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
    const QString analog = nameOf(P::form<ZELAnalogClock>(*w, "AnalogClock"));
    const QString digital = nameOf(P::form<ZELDigitalClock>(*w, "DigitalClock"));
    QLocale::setDefault(before);
    QCOMPARE(analog, studioClock);
    QCOMPARE(digital, time);
    for (QWidget *clock : {static_cast<QWidget *>(P::form<ZELAnalogClock>(*w, "AnalogClock")),
                           static_cast<QWidget *>(P::form<ZELDigitalClock>(*w, "DigitalClock"))}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(clock);
        QCOMPARE(face->role(), QAccessible::StaticText);
        // Without a value interface, the time reaches a screen reader only as part of the name.
        QVERIFY(!face->valueInterface());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(w->clockFace().endTimeText())->role(),
             QAccessible::StaticText);
}

// A screen reader hears of a new day or a new end, never of a second or of a
// minute less left.
void tst_ClockFace::namesChangeOnlyBeyondTheSeconds()
{
    heldMoment = QDateTime(QDate(2026, 12, 19), QTime(23, 58, 0));
    ZEL::currentDateTime = held;
    {
        QSettings store;
        store.setValue("end_time_mode", "daily");
        store.setValue("end_time", "23:59:30");
    }
    w = std::make_unique<MainWindow>();
    P::stopTimers(*w);
    ZELAnalogClock *analog = P::form<ZELAnalogClock>(*w, "AnalogClock");
    ZELDigitalClock *digital = P::form<ZELDigitalClock>(*w, "DigitalClock");
    QList<QObject *> &events = nameEvents;
    events.clear();
    // Installed after the window is made, so that name changes during its construction are not
    // counted.
    void (*tellBefore)(QWidget *) = ZEL::tellNameChanged;
    ZEL::tellNameChanged = countNameEvent;
    // Moves the time a second at a time and lets both clocks look at each one, as a jump could
    // skip the moment a name changes.
    const auto step = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            heldMoment = heldMoment.addSecs(1);
            analog->checkTime();
            digital->checkTime();
        }
    };
    // 23:58:00 to 23:59:29: the seconds and the minutes left run.
    step(89);
    // No event may have come by now. The number is kept so that the later ones can be cut from the
    // same list.
    const int running = events.size();
    // The end reached and passed: the studio clock's name loses it.
    step(2);
    // Two seconds lead from 23:59:29 to 23:59:31, just past the end at 23:59:30. Only the analog
    // clock names the end, so it alone reports a change.
    const QList<QObject *> passed = events.mid(running);
    // Midnight: both names say the new day.
    step(30);
    // Thirty seconds more lead to 00:00:01 on 20 December.
    const QList<QObject *> midnight = events.mid(running + passed.size());
    // Put back before the comparisons, since a failing one returns and would leave the counting
    // function installed for later tests.
    ZEL::tellNameChanged = tellBefore;
    QCOMPARE(running, 0);
    QCOMPARE(passed, QList<QObject *>{analog});
    // One event from each clock, in either order.
    QCOMPARE(midnight.size(), 2);
    QVERIFY(midnight.contains(analog) && midnight.contains(digital));
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// a source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(tst_ClockFace)
#include "tst_clockface.moc"
