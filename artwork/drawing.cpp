// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing.h"

#include "zeldin.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <QtMath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Artwork {

namespace {

// The pictures are committed, so regenerating them must give the same bytes:
// a fixed-seed generator of our own, not std:: distributions whose output
// differs between standard libraries.
class Xorshift
{
public:
    // The seed must not be zero: shifting and xoring zero gives zero again, so every later number
    // would be -1 and the grain would vanish.
    explicit Xorshift(std::uint32_t seed) : state(seed) {}
    double symmetric()
    {
        // The shifts rely on 32-bit unsigned wraparound, and changing a shift or its order changes
        // every later number. The state never becomes zero from a non-zero seed, so the result
        // lies above -1 and reaches at most 1, when all 32 bits are set.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2.0 - 1.0;
    }

private:
    std::uint32_t state;
};

// Straight interpolation per channel, alpha included: t = 0 gives a, t = 1 gives b. Nothing is
// clamped here, so t has to stay between 0 and 1 to keep the channels in the range fromRgbF
// accepts.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A factor below 1 darkens and the alpha is kept. A factor above 1 could push a channel past the
// 1.0 that fromRgbF accepts; the callers pass 0.68 to 0.78.
QColor shade(const QColor &c, double factor)
{
    return QColor::fromRgbF(c.redF() * factor, c.greenF() * factor, c.blueF() * factor, c.alphaF());
}

// The weights add up to 1, so black gives 0 and white gives 1. The stored channel values are used
// as they are, without undoing gamma, and the threshold in signalLamp is set against that scale.
double luminance(const QColor &c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the pixels that the drawing
    // leaves untouched would be random.
    image.fill(Qt::transparent);
    return image;
}

// A recess pressed into the panel: shadow on the upper edge, highlight on the
// lower one, then the floor of the recess.
void sunken(QPainter &p, const QRectF &r, qreal radius, const QColor &floor, qreal bevel = 2)
{
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, QColor(40, 41, 44));
    edge.setColorAt(1, QColor(236, 237, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    // The larger rectangle is painted first and the floor covers its middle, so just a rim of
    // bevel pixels stays visible, outside r. Neighbouring parts need that much room around the
    // area. Adding bevel to the radius keeps both corners concentric.
    p.drawRoundedRect(r.adjusted(-bevel, -bevel, bevel, bevel), radius + bevel, radius + bevel);
    p.setBrush(floor);
    p.drawRoundedRect(r, radius, radius);
}

void screw(QPainter &p, const QPointF &c)
{
    // The centre of the gradient sits up and to the left of the screw, which puts the bright spot
    // on that side of the head.
    QRadialGradient head(c - QPointF(2, 2), 8);
    head.setColorAt(0, QColor(232, 233, 236));
    head.setColorAt(1, QColor(120, 122, 126));
    p.setPen(QPen(QColor(70, 71, 74), 1));
    p.setBrush(head);
    p.drawEllipse(c, 6, 6);
    p.setPen(QPen(QColor(60, 61, 64), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-3.2, 3.2), c + QPointF(3.2, -3.2));
}

QPainterPath textPath(const QString &text, const QFont &font, const QPointF &centre)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Centres the ink of the glyphs, not their advance width or line height, so a digit or an
    // all-capitals legend looks centred whatever room the font reserves for descenders.
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

// A ring with a face, a cross bar and a stem made of meter segments: a "T"
// that reads as a level meter.
void emblem(QPainter &p, const QPointF &c, qreal r)
{
    // Callers go on drawing after the emblem, so the pen and brush changed here are put back by
    // the restore at the end.
    p.save();
    p.setPen(Qt::NoPen);
    QConicalGradient rim(c, 45);
    rim.setColorAt(0.00, QColor(238, 239, 242));
    rim.setColorAt(0.25, QColor(140, 142, 148));
    rim.setColorAt(0.50, QColor(228, 229, 233));
    rim.setColorAt(0.75, QColor(120, 122, 128));
    // The last stop repeats the first because the sweep ends where it began; different colours
    // would show as a hard seam at 45 degrees.
    rim.setColorAt(1.00, QColor(238, 239, 242));
    p.setBrush(rim);
    p.drawEllipse(c, r, r);

    QRadialGradient face(c - QPointF(0, r * 0.4), r * 1.2);
    face.setColorAt(0, QColor(58, 61, 68));
    face.setColorAt(1, QColor(18, 19, 22));
    p.setBrush(face);
    p.drawEllipse(c, r * 0.86, r * 0.86);

    const qreal barTop = c.y() - r * 0.56;
    const qreal barHeight = r * 0.17;
    p.setBrush(QColor(226, 229, 234));
    p.drawRoundedRect(QRectF(c.x() - r * 0.52, barTop, r * 1.04, barHeight), r * 0.03, r * 0.03);

    const QColor segments[] = {QColor(232, 44, 34), QColor(250, 182, 24), QColor(48, 206, 84),
                               QColor(48, 206, 84)};
    const qreal width = r * 0.26;
    const qreal gap = r * 0.07;
    const qreal height = r * 0.2;
    // In units of r, the first segment starts at -0.56 + 0.17 + 0.07 = -0.32 from the centre. Four
    // segments of 0.2 with three gaps of 0.07 end at 0.69, inside the face's radius of 0.86. A
    // fifth would end at 0.96 and run over the rim.
    qreal y = barTop + barHeight + gap;
    for (const QColor &segment : segments) {
        p.setBrush(segment);
        p.drawRoundedRect(QRectF(c.x() - width / 2, y, width, height), r * 0.03, r * 0.03);
        y += height + gap;
    }
    p.restore();
}

} // namespace

QFont legendFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's resolution, as one in points would, so the
    // text comes out equally large on each machine.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // QFont keeps the family that was asked for, while QFontInfo tells which one was matched.
    // Boldness is compared too, as the family can be installed without its bold face. A mismatch
    // ends the whole program with status 2.
    const QFontInfo info(font);
    if (info.family() != QLatin1String("DejaVu Sans") || info.bold() != bold) {
        std::fprintf(stderr, "talvix-artwork: font \"DejaVu Sans\"%s not available (got \"%s\")\n",
                     bold ? " Bold" : "", qPrintable(info.family()));
        std::exit(2);
    }
    return font;
}

QImage brushedMetal(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The generator starts from the same seed on each call, so equal sizes give equal pictures.
    // The order of the draws counts as well: per row one for the row, width + 64 for the noise,
    // then one per pixel.
    Xorshift random(0x5eed1234u);
    const int streak = 64;
    // The extra entries let the averaging window run past the right edge: at the last pixel the
    // loop reads noise[width - 1 + 64], the final element.
    std::vector<double> noise(width + streak);
    double row = 0;
    for (int y = 0; y < height; ++y) {
        // Rows are loosely related so that the grain shows as fine lines, not
        // as a flicker from one row to the next.
        row = 0.55 * row + 0.45 * random.symmetric();
        for (double &n : noise)
            n = random.symmetric();
        // The sum covers the 64 entries starting at x. Moving one pixel adds the entry that comes
        // in and drops the one that leaves, so the cost per pixel does not grow with the streak
        // length.
        double sum = 0;
        for (int i = 0; i < streak; ++i)
            sum += noise[i];
        // One full cosine wave over the height: brightest, +7, at 30 percent from the top and
        // darkest, -7, at 80 percent.
        const double sheen = 7.0 * std::cos(2.0 * M_PI * (double(y) / height - 0.3));
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Dividing by the root of the count, 8, rather than by the count keeps the spread of a
            // single random value; a plain mean would leave the streaks eight times fainter.
            const double grain = sum / std::sqrt(double(streak));
            sum += noise[x + streak] - noise[x];
            const double v = 178.0 + sheen + 5.0 * row + 7.0 * grain + 2.0 * random.symmetric();
            // The upper bound is 252 because blue gets g + 3, which then just reaches 255;
            // anything higher would wrap round to a dark value.
            const int g = qBound(0, int(v + 0.5), 252);
            line[x] = qRgb(g, g + 1, g + 3);
        }
    }
    return image;
}

namespace {

// The panel's parts. Each draws into its area, in design coordinates.

// The edge of the panel, as if it were a folded sheet, and its four screws.
void edge(QPainter &p, const QRectF &area)
{
    const QRect r = area.toRect();
    p.fillRect(QRect(r.left(), r.top(), r.width(), 2), QColor(255, 255, 255, 90));
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), QColor(255, 255, 255, 60));
    // QRect::bottom() and right() name the last pixel inside, so starting one before them covers
    // the last two: rows 648 and 649 for a height of 650.
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), QColor(0, 0, 0, 90));
    p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), QColor(0, 0, 0, 70));
    const QRectF screws = area.adjusted(20, 20, -20, -20);
    for (const QPointF &c :
         {screws.topLeft(), screws.topRight(), screws.bottomLeft(), screws.bottomRight()})
        screw(p, c);
}

// Light at the ends, where the settings button sits on the right one, dark
// behind the title.
void titleBand(QPainter &p, const QRectF &area)
{
    const QRect band = area.toRect();
    // The gradient ends at right() + 1, the outer edge of the last pixel. The dark stretch from
    // 0.22 to 0.78 of the 904 pixels runs from about x = 239 to 745, and the light title text has
    // to fit within it.
    QLinearGradient across(band.left(), 0, band.right() + 1, 0);
    across.setColorAt(0.00, QColor(214, 216, 220));
    across.setColorAt(0.08, QColor(202, 204, 208));
    across.setColorAt(0.22, QColor(46, 48, 52));
    across.setColorAt(0.78, QColor(46, 48, 52));
    across.setColorAt(0.90, QColor(202, 204, 208));
    across.setColorAt(1.00, QColor(214, 216, 220));
    p.fillRect(band, across);
    QLinearGradient down(0, band.top(), 0, band.bottom() + 1);
    down.setColorAt(0.0, QColor(255, 255, 255, 60));
    down.setColorAt(0.45, QColor(255, 255, 255, 0));
    down.setColorAt(1.0, QColor(0, 0, 0, 50));
    p.fillRect(band, down);
    p.fillRect(QRect(band.left(), band.top(), band.width(), 1), QColor(255, 255, 255, 70));
    p.fillRect(QRect(band.left(), band.bottom(), band.width(), 1), QColor(0, 0, 0, 70));
}

// The product's name on the title band. A panel with a name of its own
// shows the band without it (Panel::band) and sets its name there instead.
void title(QPainter &p, const QRectF &area)
{
    QFont title = legendFont(17, true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(title);
    p.setPen(QColor(236, 237, 240));
    p.drawText(area.toRect(), Qt::AlignCenter, QStringLiteral("Talvix Meters"));
}

// The well of a meter pair with one column of marks between its two meters.
// The rows come from the meters' own formula, so the marks sit exactly at
// the top of a bar showing that level.
void meterScale(QPainter &p, const QRectF &area)
{
    // These rows are design coordinates of the whole panel, as are the channel letters at 61
    // further down. Just the horizontal positions follow the area, so moving the well up or down
    // means changing these numbers too.
    const int barBottom = 488;
    const int barHeight = 415;
    // The scale runs from -50 to 5 and each mark is placed relative to these two ends, so levels
    // outside them do not belong in the list.
    const double dinLow = ZEL::dinValue(-50);
    const double dinSpan = ZEL::dinValue(5) - dinLow;
    const int levels[] = {5, 0, -3, -6, -10, -15, -20, -25, -30, -40, -50};
    const QFont numbers = legendFont(12, true);
    const QFont channel = legendFont(10, true);
    const int leftMeter = int(area.left()) + 10;
    const int rightMeter = leftMeter + 89;
    sunken(p, area, 4, QColor(16, 16, 18));
    p.setFont(channel);
    p.setPen(QColor(176, 178, 182));
    p.drawText(QRectF(leftMeter, 61, 12, 11), Qt::AlignCenter, QStringLiteral("L"));
    p.drawText(QRectF(rightMeter, 61, 12, 11), Qt::AlignCenter, QStringLiteral("R"));
    p.setFont(numbers);
    // The columns headed L and R are 12 pixels wide, hence the 12. For the first well this is (54
    // + 143 + 12) / 2 = 104.5, the middle of an area that starts at 44 and is 121 wide.
    const qreal centre = (leftMeter + rightMeter + 12) / 2.0;
    for (const int db : levels) {
        const int row = barBottom - ZEL::dinHeight(db, dinLow, dinSpan, barHeight);
        const QColor ink = db >= 0 ? QColor(236, 48, 36) : QColor(236, 236, 238);
        // The ticks keep one pixel clear of either column: with the left one at 54 to 65 they
        // cover 67 to 75, and with the right one starting at 143 they cover 133 to 141.
        p.fillRect(QRect(leftMeter + 13, row - 1, 9, 2), ink);
        p.fillRect(QRect(rightMeter - 10, row - 1, 9, 2), ink);
        p.setPen(ink);
        // The sign is dropped, so -3 reads "3", and colour tells the sides apart: 5 and 0 are red,
        // the levels below zero are white.
        p.drawText(QRectF(centre - 28, row - 10.5, 56, 20), Qt::AlignCenter,
                   QString::number(std::abs(db)));
    }
}

// A chrome bezel around the black disc that the clock widget draws on.
void clockFace(QPainter &p, const QRectF &area)
{
    const QPointF clock = area.center();
    QConicalGradient chrome(clock, 60);
    chrome.setColorAt(0.00, QColor(240, 241, 244));
    chrome.setColorAt(0.20, QColor(150, 152, 158));
    chrome.setColorAt(0.45, QColor(226, 227, 231));
    chrome.setColorAt(0.70, QColor(118, 120, 126));
    chrome.setColorAt(1.00, QColor(240, 241, 244));
    p.setPen(QPen(QColor(80, 81, 86), 1));
    p.setBrush(chrome);
    p.drawEllipse(clock, area.width() / 2, area.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 35, 38));
    p.drawEllipse(clock, area.width() / 2 - 6, area.height() / 2 - 6);
    // The disc is inset by 9 on each side, so its radius is 213.5 - 9 = 204.5. The gradient uses
    // the same radius and reaches pure black exactly at the disc's edge.
    QRadialGradient disc(clock, area.width() / 2 - 9);
    disc.setColorAt(0, QColor(14, 14, 16));
    disc.setColorAt(1, QColor(0, 0, 0));
    p.setBrush(disc);
    p.drawEllipse(area.adjusted(9, 9, -9, -9));
}

void signalColumn(QPainter &p, const QRectF &area)
{
    sunken(p, area, 4, QColor(16, 16, 18));
}

void badge(QPainter &p, const QRectF &area)
{
    emblem(p, area.center(), area.width() / 2);
}

// The maker's name, engraved.
void wordmark(QPainter &p, const QRectF &area)
{
    QFont font = legendFont(12, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(font);
    // A pale copy one pixel lower goes first and the dark letters cover most of it. What remains
    // is a light lower edge, which makes the letters look cut into the metal.
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(area.translated(0, 1), Qt::AlignCenter, QStringLiteral("TALVIX"));
    p.setPen(QColor(48, 50, 54));
    p.drawText(area, Qt::AlignCenter, QStringLiteral("TALVIX"));
}

// Shared by the well and by the offline picture in panel(), so that both give the unlit lamp the
// same colour.
const QColor linkLightOff(22, 44, 26);

void linkLightWell(QPainter &p, const QRectF &area)
{
    sunken(p, area, 0, linkLightOff);
}

void headingBand(QPainter &p, const QRectF &area)
{
    const QRect headings = area.toRect();
    sunken(p, area, 0, QColor(0, 0, 0), 1);
    QLinearGradient headingShade(0, headings.top(), 0, headings.bottom() + 1);
    headingShade.setColorAt(0, QColor(50, 51, 55));
    headingShade.setColorAt(1, QColor(26, 27, 29));
    // Covers the black floor just painted by sunken with a gradient and leaves its one pixel bevel
    // visible around it.
    p.fillRect(headings, headingShade);
}

// The frames of the module buttons are open, so their captions stand on this
// dark ground.
void moduleFloor(QPainter &p, const QRectF &area)
{
    sunken(p, area, 7, QColor(22, 22, 24));
}

// The one part that differs between the two pictures.
const QRect linkLight(821, 148, 117, 5);
// No other part reaches into it, so the band without the title is these
// pixels of the panel before the title is set.
const QRect titleArea(40, 27, 904, 27);

// panel() paints these in list order over the metal, so a later part covers an earlier one where
// they overlap. Areas are pixels of the 986 x 650 panel, and for recessed parts they give the
// floor, with the bevel lying outside.
const struct
{
    const char *name;
    QRectF area;
    void (*draw)(QPainter &, const QRectF &);
} panelParts[] = {
    {"edge", QRectF(0, 0, 986, 650), edge},
    {"title band", QRectF(titleArea), titleBand},
    {"programme meter scale", QRectF(44, 59, 121, 442), meterScale},
    {"control-room meter scale", QRectF(200, 59, 121, 442), meterScale},
    {"clock face", QRectF(339, 77, 427, 427), clockFace},
    {"signal column", QRectF(815, 160, 131, 341), signalColumn},
    {"emblem", QRectF(850.5, 62, 60, 60), badge},
    {"wordmark", QRectF(820, 126, 121, 15), wordmark},
    {"link light", QRectF(linkLight), linkLightWell},
    {"heading band", QRectF(40, 506, 903, 27), headingBand},
    {"module 1 floor", QRectF(53, 546, 61, 61), moduleFloor},
    {"module 2 floor", QRectF(217, 546, 61, 61), moduleFloor},
    {"module 3 floor", QRectF(381, 546, 61, 61), moduleFloor},
    {"module 4 floor", QRectF(545, 546, 61, 61), moduleFloor},
    {"module 5 floor", QRectF(709, 546, 61, 61), moduleFloor},
    {"module 6 floor", QRectF(873, 546, 61, 61), moduleFloor},
};

} // namespace

Panel panel()
{
    QImage base = brushedMetal(986, 650);
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto &part : panelParts)
        part.draw(p, part.area);
    Panel result;
    // Has to come after the parts and before title(): earlier the band would be missing, later the
    // name would be in the copy.
    result.band = base.copy(titleArea);
    title(p, QRectF(titleArea));
    // Painting on base must be finished before the two pictures are taken from it, so that they
    // start from the same pixels.
    p.end();

    result.offline = base;
    // Exact pixels, no antialiasing: the two pictures must differ here only.
    result.online = base.copy();
    QPainter online(&result.online);
    online.fillRect(linkLight, QColor(0, 255, 0));
    online.end();
    QPainter offline(&result.offline);
    offline.fillRect(linkLight, linkLightOff);
    offline.end();
    return result;
}

QImage moduleFrame(int number, FrameColor color)
{
    // The switch has no default, so a new FrameColor needs its own case; otherwise base would stay
    // an invalid colour.
    QColor base;
    switch (color) {
    case FrameColor::Red:
        base = QColor(214, 34, 28);
        break;
    case FrameColor::Green:
        base = QColor(30, 178, 58);
        break;
    case FrameColor::Grey:
        base = QColor(112, 114, 118);
        break;
    }

    QImage image = transparentImage(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Seen at a quarter of this size on screen: the frame is kept thick enough
    // to stay a clear band of colour there.
    QPainterPath ring;
    // With odd-even filling the inner rectangle becomes a hole. The band is 26 - 6 = 20 pixels
    // thick, which leaves 5 at a quarter of the size.
    ring.addRoundedRect(QRectF(6, 6, 244, 244), 34, 34);
    ring.addRoundedRect(QRectF(26, 26, 204, 204), 14, 14);
    ring.setFillRule(Qt::OddEvenFill);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(6, 6, 98, 98), 30, 30);
    // Joining the corner badge and the ring into one outline lets the gradient and the dark stroke
    // treat them as one shape, with no line where they overlap.
    const QPainterPath shape = ring.united(badge);

    QLinearGradient light(0, 6, 0, 250);
    light.setColorAt(0, mix(base, Qt::white, 0.2));
    light.setColorAt(0.5, base);
    light.setColorAt(1, shade(base, 0.68));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(shape);
    p.strokePath(shape, QPen(QColor(0, 0, 0, 170), 4));
    QPainterPath rim;
    rim.addRoundedRect(QRectF(11, 11, 234, 234), 29, 29);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), 3));
    // The intersection is an area of its own, so the pale stroke follows the inset outer edge and
    // also the inner edge of the ring and badge.
    p.drawPath(rim.intersected(shape));

    // The badge spans 6 to 104 both ways, so its middle is at 55. The shadow goes first, 3 pixels
    // down and right, and the digit covers most of it.
    const QPainterPath digit =
        textPath(QString::number(number), legendFont(76, true), QPointF(55, 55));
    p.fillPath(digit.translated(3, 3), QColor(0, 0, 0, 120));
    p.fillPath(digit, QColor(248, 248, 250));
    p.end();
    return image;
}

// The names become parts of file names in main(), so they must be unique and valid there. The
// legends are what gets painted, and a longer one can shrink the text on all the lamps.
QVector<Signal> signalList()
{
    const QColor onAir(230, 24, 20);
    return {
        {QStringLiteral("phone"), QStringLiteral("PHONE"), QColor(255, 170, 0)},
        {QStringLiteral("onair1"), QStringLiteral("ON AIR 1"), onAir},
        {QStringLiteral("onair2"), QStringLiteral("ON AIR 2"), onAir},
        {QStringLiteral("nonstop"), QStringLiteral("NON STOP"), QColor(28, 116, 255)},
        {QStringLiteral("silence"), QStringLiteral("SILENCE"), QColor(255, 218, 0)},
        {QStringLiteral("micon"), QStringLiteral("MIC ON"), QColor(222, 30, 24)},
        {QStringLiteral("crmmute"), QStringLiteral("CRM MUTE"), QColor(255, 112, 0)},
    };
}

namespace {

// One size for every legend, the largest at which the widest one still fits,
// so the column reads evenly.
int legendPixelSize()
{
    const QFont probe = legendFont(100, true);
    qreal widest = 0;
    for (const Signal &s : signalList()) {
        QPainterPath path;
        path.addText(0, 0, probe, s.legend);
        widest = qMax(widest, path.boundingRect().width());
    }
    // Width grows in step with font size, so one measurement at 100 pixels is enough. A widest
    // legend of 550 gives 100 * 440 / 550 = 80; one of 500 would give 88 and is held at 84.
    // Truncation errs on the small side. The list needs at least one visible legend, because
    // widest is the divisor.
    return qMin(84, int(100 * 440 / widest));
}

} // namespace

QImage signalLamp(const Signal &signal, bool active)
{
    QImage image = transparentImage(544, 156);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const QRectF body(4, 4, 536, 148);
    QLinearGradient bezel(body.topLeft(), body.bottomLeft());
    bezel.setColorAt(0, QColor(96, 98, 104));
    bezel.setColorAt(1, QColor(22, 22, 24));
    p.setBrush(bezel);
    p.drawRoundedRect(body, 24, 24);

    const QRectF face = body.adjusted(11, 11, -11, -11);
    if (active) {
        // The radius is 0.55 * 514 = 283 pixels and the face reaches 257 to either side, so the
        // darkest stop lies just beyond the left and right edges. The pure signal colour appears
        // about 155 pixels from the centre.
        QRadialGradient glow(face.center(), face.width() * 0.55);
        glow.setColorAt(0.0, mix(signal.lit, Qt::white, 0.55));
        glow.setColorAt(0.55, signal.lit);
        glow.setColorAt(1.0, shade(signal.lit, 0.78));
        p.setBrush(glow);
    } else {
        QLinearGradient dark(face.topLeft(), face.bottomLeft());
        // A trace of the signal's colour stays in the dark lamp: for PHONE, 20 + (255 - 20) * 0.16
        // gives a red of about 58 where plain dark has 20.
        const QColor unlit = mix(QColor(20, 20, 22), signal.lit, 0.16);
        dark.setColorAt(0, mix(unlit, Qt::white, 0.06));
        dark.setColorAt(1, shade(unlit, 0.7));
        p.setBrush(dark);
    }
    p.drawRoundedRect(face, 16, 16);

    // The glass: a highlight across the upper half, shade below.
    QLinearGradient glass(face.topLeft(), face.bottomLeft());
    glass.setColorAt(0.0, QColor(255, 255, 255, active ? 90 : 34));
    glass.setColorAt(0.45, QColor(255, 255, 255, 0));
    glass.setColorAt(1.0, QColor(0, 0, 0, active ? 50 : 30));
    p.setBrush(glass);
    p.drawRoundedRect(face, 16, 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 170), 3));
    p.drawRoundedRect(face, 16, 16);

    const QPainterPath legend =
        textPath(signal.legend, legendFont(legendPixelSize(), true), face.center());
    if (active) {
        // Bright lamps get dark letters, the others white ones. PHONE comes to about 0.69 and CRM
        // MUTE to 0.53, so both are dark; NON STOP, at 0.42, is the closest below the limit and
        // gets white.
        if (luminance(signal.lit) > 0.45) {
            p.fillPath(legend, QColor(44, 26, 0));
        } else {
            // Light spilling round the letters, fading outwards.
            QColor halo = mix(signal.lit, Qt::white, 0.6);
            halo.setAlpha(34);
            // The strokes overlap, so the glow builds up towards the letters: one layer covers 13
            // percent, two 25 and all three 35. They reach 10, 6.5 and 3.5 pixels out. The letters
            // are filled last to cover the inner half.
            for (const qreal width : {20.0, 13.0, 7.0})
                p.strokePath(legend, QPen(halo, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.fillPath(legend, QColor(255, 255, 255));
        }
    } else {
        p.fillPath(legend, mix(QColor(150, 151, 154), signal.lit, 0.22));
    }
    p.end();
    return image;
}

QImage settingsGear()
{
    QImage image = transparentImage(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Few, broad teeth: the wheel is shown at 25 pixels.
    QPainterPath wheel;
    wheel.addEllipse(QPointF(128, 128), 88, 88);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // Built pointing up from the origin, from 70 to 120 pixels out. The wheel's radius is 88,
        // so each tooth sinks 18 pixels into it and the union leaves no gap.
        tooth.addRoundedRect(QRectF(-23, -120, 46, 50), 6, 6);
        QTransform turn;
        // The calls apply to points in reverse order: the tooth is first turned about the origin,
        // then moved to the centre. Swapped, the teeth would swing around the image's corner.
        turn.translate(128, 128);
        turn.rotate(i * 45.0);
        wheel = wheel.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(128, 128), 38, 38);
    wheel = wheel.subtracted(hole);

    QLinearGradient metal(0, 8, 0, 248);
    metal.setColorAt(0, QColor(86, 88, 94));
    metal.setColorAt(1, QColor(30, 31, 34));
    p.setPen(QPen(QColor(10, 10, 12, 220), 4));
    p.setBrush(metal);
    p.drawPath(wheel);
    p.setPen(QPen(QColor(255, 255, 255, 40), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(128, 128), 64, 64);
    p.end();
    return image;
}

QImage aboutLogo()
{
    QImage image = transparentImage(322, 262);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate(4, 4, 314, 254);
    QLinearGradient back(plate.topLeft(), plate.bottomLeft());
    back.setColorAt(0, QColor(58, 60, 66));
    back.setColorAt(1, QColor(22, 23, 26));
    p.setPen(QPen(QColor(190, 192, 198), 3));
    p.setBrush(back);
    p.drawRoundedRect(plate, 18, 18);
    // The emblem spans y from 32 to 176, which leaves 10 pixels before the text box at 186.
    // Changing its radius means moving one of the two.
    emblem(p, QPointF(161, 104), 72);
    p.setFont(legendFont(28, true));
    p.setPen(QColor(238, 239, 242));
    p.drawText(QRectF(4, 186, 314, 50), Qt::AlignCenter, QStringLiteral("Talvix Meters"));
    p.end();
    return image;
}

QImage windowIcon(int size)
{
    QImage image = transparentImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are for a 256 pixel icon and are scaled while drawing, pen widths
    // included. At 32 pixels the factor is 0.125 and the emblem's radius of 92 becomes 11.5.
    p.scale(size / 256.0, size / 256.0);
    const QRectF outer(2, 2, 252, 252);
    QLinearGradient border(outer.topLeft(), outer.bottomRight());
    border.setColorAt(0, QColor(236, 237, 240));
    border.setColorAt(0.5, QColor(150, 152, 158));
    border.setColorAt(1, QColor(210, 212, 216));
    p.setPen(QPen(QColor(40, 41, 44), 3));
    p.setBrush(border);
    p.drawRoundedRect(outer, 46, 46);
    const QRectF inner = outer.adjusted(16, 16, -16, -16);
    QLinearGradient back(inner.topLeft(), inner.bottomLeft());
    back.setColorAt(0, QColor(56, 58, 64));
    back.setColorAt(1, QColor(18, 19, 22));
    p.setPen(QPen(QColor(20, 20, 22), 2));
    p.setBrush(back);
    p.drawRoundedRect(inner, 32, 32);
    emblem(p, QPointF(128, 128), 92);
    p.end();
    return image;
}

} // namespace Artwork
