// SPDX-License-Identifier: GPL-3.0-or-later
// The "no console" state in the title band, as painted in the window.
#include "probe.h"

#include "config.h"
#include "csettingsdialog.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "mylabel.h"

#include <QLabel>
#include <QSettings>

#include <QtTest>

namespace {

using P = MainWindowProbe;

const QRect band(40, 27, 850, 27);

// Every pixel of a within tolerance of b, per channel.
bool sameImage(const QImage &a, const QImage &b, int tolerance, QString *difference)
{
    if (a.size() != b.size()) {
        *difference = QStringLiteral("sizes differ");
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) > tolerance || qAbs(p.green() - q.green()) > tolerance ||
                qAbs(p.blue() - q.blue()) > tolerance) {
                *difference =
                    QStringLiteral("%1,%2: %3 against %4").arg(x).arg(y).arg(p.name(), q.name());
                return false;
            }
        }
    }
    return true;
}

QMap<QString, QRect> childPlaces(const MainWindow &w)
{
    QMap<QString, QRect> places;
    int unnamed = 0;
    for (const QWidget *child : w.findChildren<QWidget *>()) {
        if (child->objectName() != QLatin1String("linkBanner"))
            places.insert(child->objectName().isEmpty() ? QString::number(unnamed++)
                                                        : child->objectName(),
                          child->geometry());
    }
    return places;
}

void goOnline(MainWindow &w)
{
    const std::vector<uint8_t> levels =
        OrvaneFake::Payload().f32(-20).f32(-20).zeros(8).f32(-20).f32(-20).bytes();
    QVERIFY(OrvaneFake::deliver(ORVANE_MSG_LEVELS, levels));
    QTRY_VERIFY(P::online(w));
    QTRY_VERIFY(!P::backgroundRescale(w));
}

} // namespace

class tst_LinkBanner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void onlineWindowUnchanged();
    void offlineStateScales_data();
    void offlineStateScales();
    void feedsOffBelowTheConsole();
};

void tst_LinkBanner::init()
{
    OrvaneFake::reset();
}

// Online, the title band is the artwork's own, before and after a loss, and
// the loss moved no widget.
void tst_LinkBanner::onlineWindowUnchanged()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // At the design size the artwork lands pixel for pixel.
    w.resize(986, 650);
    QCOMPARE(w.size(), QSize(986, 650));
    const QImage artwork =
        QImage(":/resources/png/background_online.png").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!artwork.isNull());
    goOnline(w);
    const QMap<QString, QRect> places = childPlaces(w);

    QString difference;
    const QImage online = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(sameImage(online.copy(band), artwork.copy(band), 2, &difference),
             qPrintable(difference));

    P::onKeepAliveTimeout(w);
    QTRY_VERIFY(!P::backgroundRescale(w));
    const QImage offline = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!sameImage(offline.copy(band), artwork.copy(band), 2, &difference));
    QCOMPARE(childPlaces(w), places);

    goOnline(w);
    const QImage again = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(sameImage(again.copy(band), artwork.copy(band), 2, &difference),
             qPrintable(difference));
    QCOMPARE(childPlaces(w), places);
}

void tst_LinkBanner::offlineStateScales_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::newRow("design size") << QSize(986, 650) << 1.0;
    QTest::newRow("one and a half") << QSize(1479, 975) << 1.5;
    QTest::newRow("double") << QSize(1972, 1300) << 2.0;
}

// Letters of at least 24 design pixels, in the band, whatever the size; the
// settings button stays clear of it.
void tst_LinkBanner::offlineStateScales()
{
    QFETCH(QSize, size);
    QFETCH(double, scale);

    OrvaneFake::setOpenFails(true);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(size);
    QTRY_VERIFY(!P::backgroundRescale(w));

    auto *banner = w.findChild<LinkBanner *>("linkBanner");
    QVERIFY(banner);
    QVERIFY(banner->isVisible());
    const QRect place = banner->geometry();
    QCOMPARE(place, QRect(int(band.x() * scale), int(band.y() * scale), int(band.width() * scale),
                          int(band.height() * scale)));
    QVERIFY(!place.intersects(w.lampColumn().settingsButton()->geometry()));
    QVERIFY2(banner->headingFont().pixelSize() >= int(24 * scale),
             qPrintable(QString::number(banner->headingFont().pixelSize())));

    // Drawn: the rows with the heading's red span the capitals' height
    // (about 0.73 of the letters' size in DejaVu Sans Bold).
    const QImage image = w.grab().toImage();
    int top = place.bottom();
    int bottom = place.top();
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x < place.left() + place.width() / 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 140 && c.blue() < 140) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    QVERIFY2(bottom - top + 1 >= int(0.65 * 24 * scale),
             qPrintable(QStringLiteral("%1 to %2").arg(top).arg(bottom)));
}

// A feed switched on that cannot run is said in the band while the console
// is there, in the Feeds tab, and gives way to NO CONSOLE.
void tst_LinkBanner::feedsOffBelowTheConsole()
{
    QSettings store(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
    store.setValue(QStringLiteral("feeds_web_enabled"), true);
    store.sync();
    const QString secrets = Feeds::Config::load(store).secretsPath(store);
    const auto restore = qScopeGuard([&] {
        QFile::remove(secrets);
        store.clear();
        store.sync();
    });
    QFile file(secrets);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("access_token=t\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The feeds stay off: ")));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *banner = w.findChild<LinkBanner *>("linkBanner");
    QVERIFY(banner);
    QCOMPARE(banner->heading(), QStringLiteral("NO CONSOLE"));

    goOnline(w);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->heading(), QStringLiteral("FEEDS OFF"));
    QCOMPARE(banner->detail(),
             QStringLiteral("The feeds stay off: The secrets file %1 is open to other users; it "
                            "is not used until only its owner may read it (chmod 600).")
                 .arg(secrets));

    QString shownInTab;
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = w.findChild<CSettingsDialog *>();
        QVERIFY(dialog);
        shownInTab = dialog->findChild<QLabel *>(QStringLiteral("label_feedsMessage"))->text();
        dialog->reject();
    });
    P::openSettings(w);
    QCOMPARE(shownInTab, banner->detail());

    P::onKeepAliveTimeout(w);
    QTRY_COMPARE(banner->heading(), QStringLiteral("NO CONSOLE"));
}

QTEST_MAIN(tst_LinkBanner)
#include "tst_linkbanner.moc"
