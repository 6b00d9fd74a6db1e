// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagecompare.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QtTest>

using TestSupport::compareImages;

namespace {

// Each value names one alteration that frame() makes to the same drawing; None leaves it as the
// reference the others are compared with.
enum class Change
{
    None,
    OneLevelOnEdges,
    MovedByOnePixel,
    WrongColour,
    MissingLegend
};

// A module frame in small: a rounded, antialiased frame around a legend.
QImage frame(Change change)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; without this fill two identical drawings could
    // differ outside the frame.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shift = change == Change::MovedByOnePixel ? 1 : 0;
    painter.setPen(
        QPen(change == Change::WrongColour ? QColor(40, 160, 60) : QColor(200, 30, 40), 3));
    painter.setBrush(QColor(30, 30, 34));
    // The 3 pixel pen centred on 4.5 covers 3 to 6, so the straight sides fill whole pixels and
    // only the rounded corners are partly covered. Moved by one, the frame still ends at 62,
    // inside the 64.
    painter.drawRoundedRect(QRectF(4.5 + shift, 4.5, 55, 55), 9, 9);
    if (change != Change::MissingLegend) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(4, 4, 56, 56), Qt::AlignCenter, QStringLiteral("4"));
    }
    // The painter has to let go of the image before its pixels are rewritten below.
    painter.end();
    if (change == Change::OneLevelOnEdges) {
        // What another machine's rasterizer does: a level up or down on the
        // partly covered pixels only.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qAlpha(c) > 0 && qAlpha(c) < 255)
                    image.setPixel(
                        x, y,
                        qRgba(qMin(qRed(c) + 1, 255), qGreen(c), qMax(qBlue(c) - 1, 0), qAlpha(c)));
            }
        }
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class tst_ImageCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changes_data();
    void changes();
    void transparentPixelsHaveNoColour();
    void faintPixelsCountAsTheyShow();
    void sizesMustMatch();
};

void tst_ImageCompare::initTestCase()
{
    // Qt silently substitutes another family for a missing font, so the family really used is
    // checked. A failure here keeps the other tests from running.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QString("DejaVu Sans"));
}

void tst_ImageCompare::changes_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("tolerated");
    QTest::newRow("the same drawing") << Change::None << true;
    QTest::newRow("a level off on the edges") << Change::OneLevelOnEdges << true;
    QTest::newRow("frame moved by one pixel") << Change::MovedByOnePixel << false;
    QTest::newRow("wrong colour") << Change::WrongColour << false;
    QTest::newRow("missing legend") << Change::MissingLegend << false;
}

void tst_ImageCompare::changes()
{
    QFETCH(Change, change);
    QFETCH(bool, tolerated);
    const TestSupport::ImageDifference d = compareImages(frame(change), frame(Change::None));
    QVERIFY2(d.withinTolerance() == tolerated, qPrintable(d.describe()));
    if (change == Change::OneLevelOnEdges) {
        // Shows that the alteration reached enough pixels for the tolerated result to mean
        // something.
        QVERIFY(d.differing > 20);
        QCOMPARE(d.maxChannel, 1);
    }
    // A real change must miss by a wide margin, not just pass the default tolerance of 4.
    if (!tolerated)
        QVERIFY2(d.beyondTolerance > 20 && d.maxChannel > 40, qPrintable(d.describe()));
}

void tst_ImageCompare::transparentPixelsHaveNoColour()
{
    QImage a(4, 4, QImage::Format_ARGB32);
    QImage b(4, 4, QImage::Format_ARGB32);
    a.fill(qRgba(255, 0, 0, 0));
    b.fill(qRgba(0, 0, 255, 0));
    QCOMPARE(compareImages(a, b, 0).differing, 0);
    // Alpha 1 against 0 gives 1 * 255, which is one level; with a tolerance of 0 this pixel alone
    // counts.
    b.setPixel(2, 1, qRgba(0, 0, 255, 1));
    const TestSupport::ImageDifference d = compareImages(a, b, 0);
    QCOMPARE(d.differing, 1);
    QCOMPARE(d.worst, QPoint(2, 1));
}

// A pixel of alpha 10 whose colour moved from 100 to 125 shows one level
// darker or lighter, and must be read as that.
void tst_ImageCompare::faintPixelsCountAsTheyShow()
{
    QImage a(1, 1, QImage::Format_ARGB32);
    QImage b(1, 1, QImage::Format_ARGB32);
    a.fill(qRgba(100, 100, 100, 10));
    b.fill(qRgba(125, 100, 100, 10));
    // Red differs by |100 * 10 - 125 * 10| = 250, and (250 + 254) / 255 rounds that up to 1.
    QCOMPARE(compareImages(a, b).maxChannel, 1);
    b.fill(qRgba(100, 100, 100, 250));
    // Here alpha decides: 250 - 10 = 240 levels, while the weighted colours differ by only 95.
    QCOMPARE(compareImages(a, b).maxChannel, 240);
}

void tst_ImageCompare::sizesMustMatch()
{
    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::black);
    QVERIFY(!compareImages(a, a.copy(0, 0, 4, 3)).withinTolerance());
    // Two null images have equal sizes, yet must not pass as a match.
    QVERIFY(!compareImages(QImage(), QImage()).withinTolerance());
}

QTEST_MAIN(tst_ImageCompare)
#include "tst_imagecompare.moc"
