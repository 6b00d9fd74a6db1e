// SPDX-License-Identifier: GPL-3.0-or-later
// The "no console" state in the title band, as painted in the window.
#include "probe.h"

#include "config.h"
#include "csettingsdialog.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "mylabel.h"
#include "panelname.h"
#include "titleband.h"

#include <QLabel>
#include <QLineEdit>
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
    QTRY_VERIFY(w.link().isOnline());
    QTRY_VERIFY(!w.backdrop().rescalePending());
}

// Where the light letters lie in a part of a picture: the box of its pixels
// lighter than any of the band's own.
QRect lightLetters(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The dark middle of the title band, where its title is printed.
QRect bandMiddle(double scale)
{
    return QRect(int(260 * scale), int(30 * scale), int(460 * scale), int(21 * scale));
}

// The columns of light letters right of the heading's red ones, in groups
// that gaps of at least minGap columns part.
QVector<QPair<int, int>> letterGroups(const QImage &image, const QRect &area, int minGap)
{
    int right = area.left();
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 140 && c.blue() < 140)
                right = x;
        }
    }
    QVector<QPair<int, int>> groups;
    int gap = minGap;
    for (int x = right + 1; x <= area.right(); ++x) {
        bool light = false;
        for (int y = area.top(); y <= area.bottom() && !light; ++y) {
            const QColor c = image.pixelColor(x, y);
            light = c.red() > 150 && c.green() > 150 && c.blue() > 150;
        }
        if (!light) {
            ++gap;
            continue;
        }
        if (gap >= minGap)
            groups.append({x, x});
        groups.last().second = x;
        gap = 0;
    }
    return groups;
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
    void panelNameInTheBand_data();
    void panelNameInTheBand();
    void panelNamedInTheDialog();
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

    w.link().expire();
    QTRY_VERIFY(!w.backdrop().rescalePending());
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
    QTRY_VERIFY(!w.backdrop().rescalePending());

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

    w.link().expire();
    QTRY_COMPARE(banner->heading(), QStringLiteral("NO CONSOLE"));
}

void tst_LinkBanner::panelNameInTheBand_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("scale");
    QTest::newRow("default profile") << "default" << QString() << QString() << 1.0;
    QTest::newRow("default profile, double") << "default" << QString() << QString() << 2.0;
    QTest::newRow("second profile") << "studio2" << QString() << "studio2" << 1.0;
    QTest::newRow("second profile, one and a half") << "studio2" << QString() << "studio2" << 1.5;
    QTest::newRow("named panel, double") << "default"
                                         << "Studio 2"
                                         << "Studio 2" << 2.0;
}

// The panel's own name stands in the title band in place of the product's,
// online as large as the product's name, and under NO CONSOLE in the banner.
// The product's panel keeps its band as the artwork has it.
void tst_LinkBanner::panelNameInTheBand()
{
    QFETCH(QString, profile);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(double, scale);

    StartOptions options;
    options.profile = Profile(profile);
    const std::unique_ptr<QSettings> store = options.profile.openSettings();
    const auto restore = qScopeGuard([&] {
        store->clear();
        store->sync();
    });
    if (!stored.isEmpty()) {
        store->setValue(QLatin1String(PanelName::key), stored);
        store->sync();
    }

    // The product's title, as the artwork prints it: its letters' box.
    const QImage artwork =
        QImage(":/resources/png/background_online.png").convertToFormat(QImage::Format_RGB32);
    const QRect title = lightLetters(artwork, bandMiddle(1.0));
    QVERIFY(title.width() > 120);

    MainWindow w(options);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize size(int(986 * scale), int(650 * scale));
    w.resize(size);
    QCOMPARE(w.size(), size);
    goOnline(w);

    auto *titleBand = w.findChild<TitleBand *>("titleBand");
    QVERIFY(titleBand);
    const QImage online = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect letters = lightLetters(online, bandMiddle(scale));
    if (name.isEmpty()) {
        // Where the artwork lands pixel for pixel, the band beside the
        // settings button is its own.
        if (scale == 1.0) {
            QString difference;
            QVERIFY2(sameImage(online.copy(band), artwork.copy(band), 2, &difference),
                     qPrintable(difference));
        }
        QVERIFY2(qAbs(letters.left() - title.left() * scale) <= 2 * scale &&
                     qAbs(letters.right() - title.right() * scale) <= 2 * scale,
                 qPrintable(QStringLiteral("%1 to %2").arg(letters.left()).arg(letters.right())));
    } else {
        QCOMPARE(QFontInfo(titleBand->nameFont()).family(), QStringLiteral("DejaVu Sans"));
        // Not the product's name: nothing light where its first and last
        // letters stood, and the name much narrower than it, centred in the
        // band and as tall as the product's name at this size.
        QVERIFY2(!letters.isEmpty() && letters.left() > (title.left() + 8) * scale &&
                     letters.right() < (title.right() - 8) * scale,
                 qPrintable(QStringLiteral("%1 to %2").arg(letters.left()).arg(letters.right())));
        QVERIFY(qAbs(letters.center().x() - 492 * scale) <= 3 * scale);
        QVERIFY2(letters.height() >= int((title.height() - 1) * scale),
                 qPrintable(QString::number(letters.height())));
    }

    // Offline the banner covers the band; the name follows its heading.
    w.link().expire();
    QTRY_VERIFY(!w.backdrop().rescalePending());
    auto *banner = w.findChild<LinkBanner *>("linkBanner");
    QVERIFY(banner->isVisible());
    const QImage offline = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QVector<QPair<int, int>> groups =
        letterGroups(offline, banner->geometry(), banner->height() * 3 / 4);
    QVERIFY(!groups.isEmpty());
    const int firstWidth = groups.first().second - groups.first().first + 1;
    if (name.isEmpty()) {
        // The reason comes at once, one run of words to the banner's end.
        QVERIFY2(groups.size() == 1, qPrintable(QString::number(groups.size())));
    } else {
        // The name first, in bold letters of the detail's size, then the reason.
        QFont bold(QStringLiteral("DejaVu Sans"));
        bold.setBold(true);
        bold.setPixelSize(int(banner->height() * 18.0 / 27.0));
        const int expected = QFontMetrics(bold).boundingRect(name).width();
        QVERIFY2(groups.size() == 2 && qAbs(firstWidth - expected) <= 2 + int(scale),
                 qPrintable(QStringLiteral("%1 groups, the first %2 wide, %3 expected")
                                .arg(groups.size())
                                .arg(firstWidth)
                                .arg(expected)));
    }
}

// A name given in the settings dialog replaces the product's at once, and
// one taken away gives the artwork's band back.
void tst_LinkBanner::panelNamedInTheDialog()
{
    QSettings store(QStringLiteral("Zelmark"), QStringLiteral("Talvix Meters"));
    const auto restore = qScopeGuard([&] {
        store.clear();
        store.sync();
    });
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(986, 650);
    goOnline(w);
    const auto nameInDialog = [&w](const QString &name) {
        QTimer::singleShot(0, &w, [&w, name] {
            auto *dialog = w.findChild<CSettingsDialog *>();
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_panelName"))->setText(name);
            dialog->accept();
        });
        P::openSettings(w);
    };
    auto *titleBand = w.findChild<TitleBand *>("titleBand");
    const QImage artwork =
        QImage(":/resources/png/background_online.png").convertToFormat(QImage::Format_RGB32);

    nameInDialog(QStringLiteral("  Studio   2 "));
    store.sync();
    QCOMPARE(store.value(QLatin1String(PanelName::key)).toString(), QStringLiteral("Studio 2"));
    QCOMPARE(titleBand->name(), QStringLiteral("Studio 2"));
    QTRY_VERIFY(!w.backdrop().rescalePending());
    QString difference;
    QVERIFY(!sameImage(w.grab(band).toImage().convertToFormat(QImage::Format_RGB32),
                       artwork.copy(band), 2, &difference));

    nameInDialog(QString());
    store.sync();
    QVERIFY(!store.contains(QLatin1String(PanelName::key)));
    QTRY_VERIFY(!w.backdrop().rescalePending());
    QVERIFY2(sameImage(w.grab(band).toImage().convertToFormat(QImage::Format_RGB32),
                       artwork.copy(band), 2, &difference),
             qPrintable(difference));
}

QTEST_MAIN(tst_LinkBanner)
#include "tst_linkbanner.moc"
