// SPDX-License-Identifier: GPL-3.0-or-later
#include "titleband.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {
const char *const bandFile = ":/resources/png/title_band.png";
// The title's colour in the artwork.
const QColor titleColor(236, 237, 240);
// The band is dark only between these shares of its width; light letters
// beyond them would not read on its light ends.
const double darkFrom = 0.22;
const double darkTo = 0.78;
} // namespace

TitleBand::TitleBand(QWidget *parent) : QWidget(parent)
{
    letters.setFamily(QStringLiteral("DejaVu Sans"));
    letters.setBold(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks go to the window beneath, as on the bare artwork.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TitleBand::setName(const QString &name)
{
    if (name == nameText)
        return;
    nameText = name;
    setAccessibleName(nameText);
    scaleBand();
    layoutName();
    setVisible(!nameText.isEmpty());
    update();
}

void TitleBand::resizeEvent(QResizeEvent *)
{
    scaledBand = QPixmap();
    scaleBand();
    layoutName();
}

void TitleBand::scaleBand()
{
    // The product's own panel never reads it.
    if (nameText.isEmpty()) {
        scaledBand = QPixmap();
    } else if (scaledBand.isNull() && !size().isEmpty()) {
        scaledBand = QPixmap::fromImage(
            QImage(QString::fromLatin1(bandFile))
                .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void TitleBand::layoutName()
{
    // As the artwork sets its title, in proportion to the band's height, but
    // smaller where a long name would reach the band's light ends.
    const double scale = double(height()) / designHeight;
    letters.setPixelSize(qMax(1, qRound(designLetters * scale)));
    letters.setLetterSpacing(QFont::AbsoluteSpacing, 2 * scale);
    const int room = int(width() * (darkTo - darkFrom));
    const int wide = QFontMetrics(letters).horizontalAdvance(nameText);
    if (wide > room && wide > 0) {
        letters.setPixelSize(qMax(1, letters.pixelSize() * room / wide));
        letters.setLetterSpacing(QFont::AbsoluteSpacing, 2 * scale * room / wide);
    }
}

void TitleBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (scaledBand.isNull())
        painter.fillRect(rect(), QColor(46, 48, 52));
    else
        painter.drawPixmap(0, 0, scaledBand);
    painter.setFont(letters);
    painter.setPen(titleColor);
    painter.drawText(rect(), Qt::AlignCenter, nameText);
}
