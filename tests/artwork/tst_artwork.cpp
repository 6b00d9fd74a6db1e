// SPDX-License-Identifier: GPL-3.0-or-later
#include "zeldin.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <cmath>

namespace {

// Checks the pictures in the program's resources against the positions, sizes and brightness that
// drawing on top of them depends on. Most tests load a picture through load(), which brings it to
// one pixel format, and then sample fixed pixels or areas with the small colour helpers. The
// helpers use thresholds, so shading and soft edges are tolerated, while comparisons between two
// pictures are exact. scaleMarks() takes its rows from the ZEL functions, which ties the printed
// scale to the computed bar height.
const QString png = QStringLiteral(":/resources/png/");
const QString sunken = png + QStringLiteral("OrvaneMeterIcons2/sunken/");
const QString signalFolder = png + QStringLiteral("OrvaneMeterIcons2/signals/");
// Each name stands for two files, one ending in "-active.png" and one in "-inactive.png".
const char *const signalNames[] = {"phone",   "onair1", "onair2", "nonstop",
                                   "silence", "micon",  "crmmute"};
const char *const frameColors[] = {"red", "green", "grey"};
// The only area in which the two background pictures may differ: columns 821 to 937, rows 148 to
// 152.
const QRect linkLight(821, 148, 117, 5);

// One common format makes pixels and whole images comparable however the files store them. A
// picture that does not load is returned null, without a conversion.
QImage load(const QString &path)
{
    QImage image(path);
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// Green and blue both have to stay below 100, so white and light grey are not taken for red.
bool isRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 100 && qBlue(c) < 100;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 190 && qGreen(c) > 190 && qBlue(c) > 190;
}

// Takes the largest channel and not the grey value, so a strong colour cannot pass as dark: pure
// blue gives 255 here but only 39 from qGray().
int brightest(QRgb c)
{
    return qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
}

// The area must lie inside the image and must not be empty, since the sum is divided by its size.
// QRect's bottom() and right() are the last row and column inside it, hence the <= in both loops.
double meanGray(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return sum / (area.width() * area.height());
}

} // namespace

class tst_Artwork : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void windowIconLoads();
    void artworksDifferOnlyInLinkLight();
    void scaleMarks_data();
    void scaleMarks();
    void darkAreas_data();
    void darkAreas();
    void titleBand();
    void bandWithoutTitle();
    void moduleFrames_data();
    void moduleFrames();
    void moduleNumbersDiffer();
    void signalLamps_data();
    void signalLamps();
    void settingsGearIsDark();
};

void tst_Artwork::sizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("offline") << png + "background_offline.png" << QSize(986, 650);
    QTest::newRow("online") << png + "background_online.png" << QSize(986, 650);
    QTest::newRow("title band") << png + "title_band.png" << QSize(904, 27);
    QTest::newRow("texture") << png + "VelmoraBackgroundEmpty.png" << QSize(1024, 580);
    QTest::newRow("settings") << png + "Settings.png" << QSize(256, 256);
    QTest::newRow("about") << png + "about.png" << QSize(322, 262);
    QTest::newRow("icon") << QStringLiteral(":/resources/ico/VelmoraIcon256x256Border.ico")
                          << QSize(256, 256);
    // Six numbers in three colours make 18 files; the seven signals below add 14 more.
    for (int n = 1; n <= 6; ++n) {
        for (const char *color : frameColors) {
            const QString name = QStringLiteral("%1-%2.png").arg(n).arg(color);
            QTest::newRow(qPrintable(name)) << sunken + name << QSize(256, 256);
        }
    }
    for (const char *signal : signalNames) {
        for (const char *state : {"active", "inactive"}) {
            const QString name = QStringLiteral("%1-%2.png").arg(signal, state);
            QTest::newRow(qPrintable(name)) << signalFolder + name << QSize(544, 156);
        }
    }
}

void tst_Artwork::sizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void tst_Artwork::windowIconLoads()
{
    const QString path = QStringLiteral(":/resources/ico/VelmoraIcon256x256Border.ico");
    const QPixmap pixmap(path);
    QCOMPARE(pixmap.size(), QSize(256, 256));
    // The icon is loaded a second time through QIcon, which has to offer the full size and also be
    // able to supply a small one.
    const QIcon icon(path);
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    QVERIFY(!icon.pixmap(32, 32).isNull());

    // A border: the outer ring is opaque and differs from the middle.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(image.pixel(128, 8)), 255);
    // The corner is transparent, so the ring does not fill the square.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // Column 128 is sampled at row 8, on the ring, and at row 24, inside it. The absolute
    // difference accepts a light ring on a dark middle as well as the reverse.
    QVERIFY(qAbs(qGray(image.pixel(128, 8)) - qGray(image.pixel(128, 24))) > 60);
}

void tst_Artwork::artworksDifferOnlyInLinkLight()
{
    const QImage offline = load(png + "background_offline.png");
    const QImage online = load(png + "background_online.png");
    QCOMPARE(offline.size(), online.size());
    // Differences are counted over the whole picture, so a failure tells how many pixels are wrong
    // and not just that one is.
    int differentOutside = 0;
    int greenOffline = 0;
    for (int y = 0; y < online.height(); ++y) {
        for (int x = 0; x < online.width(); ++x) {
            if (linkLight.contains(x, y)) {
                // qRgb() sets alpha to 255, so the light must be opaque as well as pure green.
                QCOMPARE(online.pixel(x, y), qRgb(0, 255, 0));
                if (offline.pixel(x, y) == qRgb(0, 255, 0))
                    ++greenOffline;
            } else if (online.pixel(x, y) != offline.pixel(x, y)) {
                ++differentOutside;
            }
        }
    }
    QCOMPARE(differentOutside, 0);
    QCOMPARE(greenOffline, 0);
}

void tst_Artwork::scaleMarks_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<bool>("red");
    const struct
    {
        const char *name;
        double db;
    } levels[] = {{"+5", 5},    {"0", 0},     {"-3", -3},   {"-6", -6},
                  {"-10", -10}, {"-15", -15}, {"-20", -20}, {"-25", -25},
                  {"-30", -30}, {"-40", -40}, {"-50", -50}};
    // Marks from 0 dB up are expected in red, so "+5" and "0"; the nine below are expected in
    // white.
    for (const auto &level : levels)
        QTest::newRow(level.name) << level.db << (level.db >= 0);
}

// Each mark stands where the meter beside it puts the top of a bar of that
// level, on both pictures and beside both meters of both pairs.
void tst_Artwork::scaleMarks()
{
    QFETCH(double, db);
    QFETCH(bool, red);
    const double low = ZEL::dinValue(-50);
    // The meter is 415 rows high and starts at row 73. A bar of height 0 would put the mark at row
    // 488, one of the full 415 at row 73. The scale runs from -50 to +5 dB, measured in dinValue()
    // units and not in dB.
    const int row = 73 + 415 - ZEL::dinHeight(db, low, ZEL::dinValue(5) - low, 415);
    for (const QString name : {"background_offline.png", "background_online.png"}) {
        const QImage image = load(png + name);
        for (const int leftMeter : {54, 210}) {
            // The right meter of a pair starts 89 columns after the left one. For the first pair
            // that is 143, so the tick columns tested are 54 + 14 = 68 and 143 - 3 = 140.
            const int rightMeter = leftMeter + 89;
            // The tick columns just inside each meter of the pair.
            for (const int x : {leftMeter + 14, rightMeter - 3}) {
                bool inked = false;
                // A mark may sit one row above or below the computed one; a single pixel of the
                // right colour in these three rows is enough. The darkness checks further down
                // sample rows outside this span.
                for (int y = row - 1; y <= row + 1; ++y) {
                    const QRgb c = image.pixel(x, y);
                    inked |= red ? isRed(c) : isWhite(c);
                }
                QVERIFY2(inked, qPrintable(QStringLiteral("%1: no mark at x %2 near row %3")
                                               .arg(name)
                                               .arg(x)
                                               .arg(row)));
                // A short mark, not a line running down the scale.
                QVERIFY(brightest(image.pixel(x, row - 4)) < 80);
                QVERIFY(brightest(image.pixel(x, row + 3)) < 80);
            }
        }
    }
}

void tst_Artwork::darkAreas_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("offline") << QStringLiteral("background_offline.png");
    QTest::newRow("online") << QStringLiteral("background_online.png");
}

void tst_Artwork::darkAreas()
{
    QFETCH(QString, name);
    const QImage image = load(png + name);

    // The clock disc, columns 348 to 756 and rows 86 to 494: black all over,
    // up to a pixel from its edge.
    const QPointF centre(552.5, 290.5);
    for (int y = 86; y <= 494; ++y) {
        for (int x = 348; x <= 756; ++x) {
            // The disc is 409 pixels across, so its radius is 204.5, and 203.5 leaves out the last
            // pixel at the edge. Adding 0.5 measures from the middle of each pixel: at column 348,
            // row 290 the distance is 204, so that pixel is skipped, while column 349 is tested.
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > 203.5)
                continue;
            if (brightest(image.pixel(x, y)) > 30)
                QFAIL(qPrintable(QStringLiteral("disc not black at %1, %2").arg(x).arg(y)));
        }
    }
    // Just outside the disc the picture is no longer the disc.
    QVERIFY(brightest(image.pixel(552, 79)) > 60);

    // The band under the white headings, x 40 to 942, rows 506 to 532.
    for (int y = 506; y <= 532; ++y) {
        for (int x = 40; x <= 942; ++x) {
            if (brightest(image.pixel(x, y)) > 90)
                QFAIL(qPrintable(QStringLiteral("heading band bright at %1, %2").arg(x).arg(y)));
        }
    }
    // Below the band the picture has to be bright again, or one that is dark throughout would pass
    // the loop above.
    QVERIFY(brightest(image.pixel(491, 540)) > 120);
}

void tst_Artwork::titleBand()
{
    const QImage image = load(png + "background_offline.png");
    // The band is light at both ends, sampled at columns 41 to 60 and 923 to 942, and dark on
    // either side of the title.
    QVERIFY(meanGray(image, QRect(41, 30, 20, 21)) > 150);
    QVERIFY(meanGray(image, QRect(923, 30, 20, 21)) > 150);
    QVERIFY(meanGray(image, QRect(260, 30, 40, 21)) < 90);
    QVERIFY(meanGray(image, QRect(680, 30, 40, 21)) < 90);

    // The title is printed in the dark middle.
    int light = 0;
    for (int y = 30; y <= 50; ++y) {
        // Each comparison adds 1 or 0, so this counts light pixels. The title needs more than 100
        // of the 181 x 21 examined.
        for (int x = 400; x <= 580; ++x)
            light += qGray(image.pixel(x, y)) > 200;
    }
    QVERIFY(light > 100);

    // The settings button's spot on the right end carries nothing: a dark
    // gear must not land on printing.
    const QRect gear(900, 28, 25, 25);
    for (int y = gear.top(); y <= gear.bottom(); ++y) {
        for (int x = gear.left(); x <= gear.right(); ++x)
            QVERIFY(qGray(image.pixel(x, y)) > 130);
    }
}

// The band a panel with a name of its own shows: the artwork's band, pixel
// for pixel, where the title does not cover it, and no title.
void tst_Artwork::bandWithoutTitle()
{
    const QImage band = load(png + "title_band.png");
    // The band's top left corner within the background picture; band pixel (0, 0) is compared with
    // panel pixel (40, 27).
    const QPoint at(40, 27);
    for (const char *file : {"background_offline.png", "background_online.png"}) {
        const QImage panel = load(png + QLatin1String(file));
        int covered = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int x = 0; x < band.width(); ++x) {
                const QRgb own = band.pixel(x, y);
                const QRgb titled = panel.pixel(at + QPoint(x, y));
                if (own == titled)
                    continue;
                // Only the light letters differ, and only in the dark middle.
                QVERIFY2(qGray(titled) > qGray(own) && x > 199 && x < 705,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(file).arg(x).arg(y)));
                ++covered;
            }
        }
        // Without enough covered pixels the comparison would prove little: a background that had
        // lost its title would match the band everywhere.
        QVERIFY(covered > 100);
    }
    int light = 0;
    // The same area titleBand() searches for the title, moved by the band's position: columns 400
    // to 580 become 360 to 540, rows 30 to 50 become 3 to 23.
    for (int y = 3; y <= 23; ++y) {
        for (int x = 360; x <= 540; ++x)
            light += qGray(band.pixel(x, y)) > 200;
    }
    QCOMPARE(light, 0);
}

void tst_Artwork::moduleFrames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("color");
    for (int n = 1; n <= 6; ++n) {
        for (const char *color : frameColors) {
            const QString name = QStringLiteral("%1-%2.png").arg(n).arg(color);
            QTest::newRow(qPrintable(name)) << sunken + name << QString::fromLatin1(color);
        }
    }
}

// Samples five points in the middle, which must be fully transparent, and one point on each side
// of the frame, which must be opaque and of the colour in the file's name.
void tst_Artwork::moduleFrames()
{
    QFETCH(QString, path);
    QFETCH(QString, color);
    const QImage image = load(path);

    // The caption label stands in the lower half, right of the centre: it
    // must show through.
    for (const QPoint inside :
         {QPoint(128, 128), QPoint(150, 190), QPoint(200, 210), QPoint(110, 160), QPoint(60, 200)})
        QCOMPARE(qAlpha(image.pixel(inside)), 0);

    for (const QPoint frame :
         {QPoint(128, 17), QPoint(128, 239), QPoint(17, 160), QPoint(239, 128)}) {
        const QRgb c = image.pixel(frame);
        QCOMPARE(qAlpha(c), 255);
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // The named colour has to lead both other channels by more than 60: (200, 120, 110) passes
        // as red with a lead of 80. Grey instead needs channels within 20 of each other and a
        // brightest one between 60 and 200, which excludes black and white.
        if (color == QLatin1String("red"))
            QVERIFY2(r - qMax(g, b) > 60, qPrintable(QColor(c).name()));
        else if (color == QLatin1String("green"))
            QVERIFY2(g - qMax(r, b) > 60, qPrintable(QColor(c).name()));
        else
            QVERIFY2(qMax(r, qMax(g, b)) - qMin(r, qMin(g, b)) < 20 && r > 60 && r < 200,
                     qPrintable(QColor(c).name()));
    }
}

void tst_Artwork::moduleNumbersDiffer()
{
    for (const char *color : frameColors) {
        QVector<QImage> frames;
        for (int n = 1; n <= 6; ++n)
            frames << load(sunken + QStringLiteral("%1-%2.png").arg(n).arg(color));
        // Finds one number's picture stored under another number's name. Starting b after a
        // compares each of the 15 pairs once.
        for (int a = 0; a < frames.size(); ++a) {
            for (int b = a + 1; b < frames.size(); ++b)
                QVERIFY(frames.at(a) != frames.at(b));
        }
    }
}

void tst_Artwork::signalLamps_data()
{
    QTest::addColumn<QString>("name");
    for (const char *signal : signalNames)
        QTest::newRow(signal) << QString::fromLatin1(signal);
}

void tst_Artwork::signalLamps()
{
    QFETCH(QString, name);
    const QImage active = load(signalFolder + name + "-active.png");
    const QImage inactive = load(signalFolder + name + "-inactive.png");
    // Leaves out a margin of 20 pixels on every side of the 544 x 156 lamp.
    const QRect face(20, 20, 504, 116);
    const double lit = meanGray(active, face);
    const double dark = meanGray(inactive, face);
    // Two conditions are needed: the lit lamp must stand well above the unlit one, and the unlit
    // one must be dark in itself, not merely darker.
    QVERIFY2(lit > dark + 60, qPrintable(QStringLiteral("lit %1, unlit %2").arg(lit).arg(dark)));
    QVERIFY(dark < 70);

    // The legend stays readable when unlit: it stands out of the dark face.
    int legend = 0;
    // The mean of this face is below 70, so pixels above 110 stand out from it. More than 2000 of
    // its 58464 pixels have to do so.
    for (int y = face.top(); y <= face.bottom(); ++y) {
        for (int x = face.left(); x <= face.right(); ++x)
            legend += qGray(inactive.pixel(x, y)) > 110;
    }
    QVERIFY(legend > 2000);
}

void tst_Artwork::settingsGearIsDark()
{
    const QImage gear = load(png + "Settings.png");
    QCOMPARE(qAlpha(gear.pixel(0, 0)), 0);
    // The middle of the gear is a hole through which the background shows.
    QCOMPARE(qAlpha(gear.pixel(128, 128)), 0);
    double sum = 0;
    int opaque = 0;
    for (int y = 0; y < gear.height(); ++y) {
        for (int x = 0; x < gear.width(); ++x) {
            const QRgb c = gear.pixel(x, y);
            // Half-transparent pixels at the edges are left out, so that only the gear's solid
            // surface is averaged.
            if (qAlpha(c) == 255) {
                sum += qGray(c);
                ++opaque;
            }
        }
    }
    // A quarter of the picture, 16384 pixels, has to be solid. A failing QVERIFY leaves the
    // function, so the division below never meets a count of zero.
    QVERIFY(opaque > 256 * 256 / 4);
    QVERIFY(sum / opaque < 90);
}

// QPixmap and QIcon need a GUI application, which this macro creates.
QTEST_MAIN(tst_Artwork)
#include "tst_artwork.moc"
