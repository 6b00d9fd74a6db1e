// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>
#include <QtTest>

#include "comparedrawing.h"
#include "zelbadge.h"

namespace {

// What may change between two paints of a badge.
enum class Change
{
    None,
    Text,
    Size,
    TextColour,
    Ratio
};

const QColor ground(20, 30, 40);

// The badge alone on a dark ground, at a pixel ratio.
QImage drawn(ZELBadge &badge, qreal ratio)
{
    QImage image(badge.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    badge.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// What a badge should show: its plate, and its text centred on it in bold
// DejaVu Sans of the badge's measure.
QImage expected(const ZELBadge &badge, qreal ratio)
{
    QImage image(badge.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge.plateColor());
    const qreal radius = badge.height() * 0.25;
    painter.drawRoundedRect(QRectF(badge.rect()), radius, radius);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(badge.textPixelSize());
    painter.setFont(font);
    painter.setPen(badge.textColor());
    painter.drawText(badge.rect(), Qt::AlignCenter, badge.text());
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class tst_ZELBadge : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsDrawn_data();
    void drawsAsDrawn();
};

void tst_ZELBadge::drawsAsDrawn_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<Change>("change");

    // The clock warning at 1920x1080 draws its letters from the glyph cache,
    // at 3840x2160 it fills them as paths.
    QTest::newRow("full HD") << 66 << Change::None;
    QTest::newRow("4K") << 132 << Change::None;
    QTest::newRow("4K, new text") << 132 << Change::Text;
    QTest::newRow("4K, new size") << 132 << Change::Size;
    QTest::newRow("4K, new text colour") << 132 << Change::TextColour;
    QTest::newRow("full HD at pixel ratio 2") << 66 << Change::Ratio;
}

// Each paint shows the badge as it is then, also after a paint of an
// earlier state.
void tst_ZELBadge::drawsAsDrawn()
{
    QFETCH(int, height);
    QFETCH(Change, change);

    ZELBadge badge;
    badge.resize(height * 370 / 40, height);
    badge.setPlateColor(QColor(170, 0, 0, 230));
    badge.setText("Clock not synchronised");
    COMPARE_DRAWING(drawn(badge, 1), expected(badge, 1));
    const QImage before = drawn(badge, 1);

    qreal ratio = 1;
    switch (change) {
    case Change::None:
        return;
    case Change::Text:
        badge.setText("Clock unchecked");
        break;
    case Change::Size:
        badge.resize(badge.width() + 40, height + 30);
        break;
    case Change::TextColour:
        badge.setTextColor(QColor(255, 220, 0));
        break;
    case Change::Ratio:
        ratio = 2;
        break;
    }
    const QImage after = expected(badge, ratio);
    QVERIFY2(!TestSupport::compareImages(after, before).withinTolerance(),
             "the change does not show, so a stale picture would pass");
    COMPARE_DRAWING(drawn(badge, ratio), after);
}

QTEST_MAIN(tst_ZELBadge)
#include "tst_zelbadge.moc"
