// SPDX-License-Identifier: GPL-3.0-or-later
// The clock face's warning while the time cannot be trusted, and the
// end-time marker from the settings.
#include "kernelanswer.h"
#include "probe.h"

#include "zelanalogclock.h"
#include "zelclocksource.h"
#include "zeldigitalclock.h"

#include <QSettings>

#include <QtTest>

using P = MainWindowProbe;

namespace {

QDateTime fixedMoment()
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, 29, 50));
}

KernelClock kernel;
int kernelAsked = 0;

} // namespace

using TestSupport::kernelClockAnswer;

class tst_ClockFace : public QObject
{
    Q_OBJECT

private slots:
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

private:
    void makeWindow(QSize size);
    void kernelSays(const KernelClock &k)
    {
        kernel = k;
        P::clockCheck(*w)->check();
    }

    std::unique_ptr<MainWindow> w;
};

void tst_ClockFace::init()
{
    OrvaneFake::reset();
    ZEL::currentDateTime = fixedMoment;
    QCoreApplication::setOrganizationName(QStringLiteral("Zelmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvix Meters"));
    QSettings().clear();
}

void tst_ClockFace::cleanup()
{
    w.reset();
    ZEL::currentDateTime = &QDateTime::currentDateTime;
    QSettings().clear();
}

void tst_ClockFace::makeWindow(QSize size)
{
    w = std::make_unique<MainWindow>();
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    P::stopTimers(*w);
    kernelAsked = 0;
    P::clockCheck(*w)->setQuery([] {
        ++kernelAsked;
        return kernel;
    });
    kernelSays(kernelClockAnswer(false, true, 5000));
    QTRY_VERIFY(!P::backgroundRescale(*w));
}

void tst_ClockFace::warningShowsAndGoes()
{
    makeWindow(QSize(986, 650));
    ZELBadge *warning = P::clockWarning(*w);
    QVERIFY(!warning->isVisible());
    QList<QRect> form;
    for (QWidget *child : w->findChildren<QWidget *>())
        form << child->geometry();
    const QImage good = w->grab().toImage();

    kernelSays(kernelClockAnswer(true, false, 16000000));
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QStringLiteral("Clock not synchronised"));
    kernelSays(kernelClockAnswer(false, true, 2500000));
    QCOMPARE(warning->text(), QStringLiteral("Clock may be off by 2.5 s"));

    // Drawn on the clock face, above the digital time's letters.
    const QImage wrong = w->grab().toImage();
    QVERIFY(wrong != good);
    ZELDigitalClock *digital = P::ui(*w)->DigitalClock;
    const QFontMetrics time(digital->getTimeDisplayFont());
    const int timeTop = digital->y() + (digital->height() / 2 - time.height()) / 2 + time.ascent() -
                        time.capHeight();
    QVERIFY2(warning->geometry().bottom() < timeTop,
             qPrintable(QStringLiteral("%1 / %2").arg(warning->geometry().bottom()).arg(timeTop)));
    QVERIFY(P::ui(*w)->AnalogClock->geometry().contains(warning->geometry()));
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
    QCOMPARE(w->grab().toImage(), good);
}

void tst_ClockFace::clockCoversItsArtwork_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resizedTo");
    QTest::addColumn<bool>("seeThrough");

    QTest::newRow("design size") << QSize(986, 650) << QSize() << false;
    QTest::newRow("full HD") << QSize(1920, 1080) << QSize() << false;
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
        QTRY_VERIFY(!P::backgroundRescale(*w));
    }
    QTemporaryDir dir;
    if (seeThrough) {
        QImage artwork = QImage(P::artworkFile(*w)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < artwork.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(artwork.scanLine(y));
            for (int x = 0; x < artwork.width(); ++x)
                line[x] = (line[x] & 0x00ffffff) | 0x80000000;
        }
        QVERIFY(dir.isValid());
        P::artworkFile(*w) = dir.filePath("see-through.png");
        QVERIFY(artwork.save(P::artworkFile(*w), "PNG"));
        P::backgroundRescale(*w) = true;
        w->update();
        QTRY_VERIFY(!P::backgroundRescale(*w));
    }
    ZELAnalogClock *clock = P::ui(*w)->AnalogClock;
    QVERIFY(clock->testAttribute(Qt::WA_OpaquePaintEvent));
    const QPixmap backdrop = clock->getBackdrop();
    QVERIFY(QRect(QPoint(), backdrop.size())
                .contains(QRect(clock->getBackdropOrigin(), clock->size())));
    // An opaque artwork is shared, not copied: a copy of the clock's size
    // would be 1.8 MB at 1920 x 1080.
    QCOMPARE(backdrop.cacheKey() == P::scaledBackground(*w).cacheKey(), !seeThrough);
    const QRect place(clock->mapTo(w.get(), QPoint()), clock->size());
    const QImage opaque = w->grab(place).toImage();

    clock->setBackdrop(QPixmap());
    QVERIFY(!clock->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(w->grab(place).toImage(), opaque);
}

void tst_ClockFace::warningLettersScale_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::newRow("design size") << QSize(986, 650) << 1.0;
    QTest::newRow("double") << QSize(1972, 1300) << 2.0;
}

void tst_ClockFace::warningLettersScale()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    makeWindow(window);
    kernelSays(kernelClockAnswer(true, false, 16000000));
    ZELBadge *warning = P::clockWarning(*w);
    QFont font(QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    font.setBold(true);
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

    QTest::newRow("off by default") << QVariantMap() << false << 0 << 0 << 0;
    QTest::newRow("daily") << QVariantMap{{"end_time_mode", "daily"}, {"end_time", "14:30:15"}}
                           << true << 14 << 30 << 15;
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
        QSettings store;
        for (auto it = settings.begin(); it != settings.end(); ++it)
            store.setValue(it.key(), it.value());
    }
    makeWindow(QSize(986, 650));
    ZELAnalogClock *clock = P::ui(*w)->AnalogClock;
    QCOMPARE(clock->getEndTime(), shown);
    if (shown) {
        QCOMPARE(clock->getEndTimeHour(), hour);
        QCOMPARE(clock->getEndTimeMinute(), minute);
        QCOMPARE(clock->getEndTimeSecond(), second);
    }
    // The count-down arc from 12 o'clock stays unused.
    QCOMPARE(clock->getCountDownTime(), 0.0f);
}

QTEST_MAIN(tst_ClockFace)
#include "tst_clockface.moc"
