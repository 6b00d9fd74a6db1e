// SPDX-License-Identifier: GPL-3.0-or-later
#include "busmarks.h"

#include "displaysettings.h"
#include "meterframes.h"
#include "zelaccessible.h"
#include "zelbadge.h"
#include "zelppmmeter.h"

#include <QEvent>

namespace {

const QColor readoutPlate(0, 0, 0, 200);
const QColor readoutInk(255, 255, 255);
const QColor overDarkPlate(70, 0, 0, 220);
const QColor overDarkInk(150, 90, 90);
const QColor overLitPlate(230, 0, 0);
const QColor overLitInk(255, 255, 255);

} // namespace

BusMarks::BusMarks(QWidget *parent, const std::array<ZELPPMMeter *, 4> &meters, QObject *owner)
    : QObject(owner), bars(meters)
{
    // In the scale between the two bars of each bus, below its +5 mark.
    const int busLeft[2] = {68, 224};
    for (int bus = 0; bus < 2; ++bus) {
        auto *readout = new ZELBadge(parent);
        readout->setGeometry(busLeft[bus], 82, 73, 20);
        readout->setPlateColor(readoutPlate);
        readout->setTextColor(readoutInk);
        readout->hide();
        readoutMarks[bus] = readout;

        auto *over = new ZELBadge(parent);
        over->setGeometry(busLeft[bus], 106, 73, 20);
        over->hide();
        overMarks[bus] = over;
    }
    readoutMarks[0]->setObjectName(QStringLiteral("peakReadoutProgramme"));
    readoutMarks[1]->setObjectName(QStringLiteral("peakReadoutControlRoom"));
    overMarks[0]->setObjectName(QStringLiteral("overProgramme"));
    overMarks[1]->setObjectName(QStringLiteral("overControlRoom"));

    for (ZELPPMMeter *meter : bars)
        meter->installEventFilter(this);
}

void BusMarks::apply(const DisplaySettings &settings)
{
    holding = settings.peakHold;
    readingOut = settings.peakReadout;
    markingOvers = settings.overMark;
    readoutResets = settings.peakReadoutResetSeconds > 0;
    for (PeakHold &hold : peakHolds) {
        hold.setHoldMs(qint64(settings.peakHoldSeconds * 1000.0 + 0.5));
        // The meters' own fall.
        hold.setFallPerSecond(MeterFrames::releaseStep * 1e9 / MeterFrames::releaseIntervalNs);
        hold.reset();
    }
    // The frames hand the meters their marks only while they hold: a hold
    // turned off would leave its last marks standing.
    if (!holding) {
        for (ZELPPMMeter *meter : bars)
            meter->setPeakHoldLevel(meter->getMindBPosition());
    }
    for (PeakReadout &readout : peakReadouts)
        readout.setResetAfterMs(qint64(settings.peakReadoutResetSeconds) * 1000);
    markReports.countOvers(settings.overMark, settings.overThresholdDb);
    // While no mark was shown no frame took the peaks: those of long ago
    // are no news.
    markReports.takePeaks();
    for (int bus = 0; bus < 2; ++bus) {
        readoutMarks[bus]->setVisible(readingOut);
        overMarks[bus]->setVisible(markingOvers);
        resetBus(bus);
    }
}

bool BusMarks::frame(int64_t nowNs, std::array<double, 4> &holdLevels)
{
    const MarkReports::Levels peaks = markReports.takePeaks();
    const qint64 now = qint64(nowNs / 1000000);
    bool changing = false;
    if (holding) {
        for (int i = 0; i < 4; ++i) {
            peakHolds[i].feed(peaks[i], now);
            const double level = peakHolds[i].level(now);
            holdLevels[size_t(i)] = level;
            // Held or falling until it rests on the floor.
            changing = changing || level > peakHolds[i].floorLevel();
        }
    }
    std::array<bool, 2> readoutsChanged{};
    std::array<bool, 2> oversChanged{};
    for (int bus = 0; bus < 2; ++bus) {
        if (readingOut) {
            readoutsChanged[bus] = peakReadouts[bus].feed(peaks[2 * bus], peaks[2 * bus + 1], now);
            // A readout that resets itself has a time to keep.
            changing = changing || (peakReadouts[bus].hasPeak() && readoutResets);
        }
        // Overs come only with reports, and every report is seen by a frame.
        oversChanged[bus] = markingOvers && markReports.overs(bus) != overCountsShown[bus];
    }
    show(readoutsChanged, oversChanged);
    return changing;
}

// The numbers of both buses first, then the badges: a frame that changes
// several marks formats its numbers, and then sets its badges, in one go.
void BusMarks::show(const std::array<bool, 2> &readouts, const std::array<bool, 2> &overs)
{
    std::array<QString, 2> peakTexts;
    for (int bus = 0; bus < 2; ++bus) {
        if (readouts[bus] && peakReadouts[bus].hasPeak())
            peakTexts[bus] = tr("%1 dB").arg(ZEL::decibelText(peakReadouts[bus].peak(), 1));
    }
    for (int bus = 0; bus < 2; ++bus) {
        if (readouts[bus]) {
            showPeakReadout(bus, peakTexts[bus]);
            if (readingOut)
                markReports.showReadout(bus, peakReadouts[bus].peak());
            else
                markReports.hideReadout(bus);
        }
        if (overs[bus])
            showOvers(bus);
    }
}

void BusMarks::showPeakReadout(int bus, const QString &peakText)
{
    const bool has = peakReadouts[bus].hasPeak();
    const QString text = has ? peakText : QStringLiteral("\u2014");
    readoutMarks[bus]->setText(text);
    const QString name = bus == 0 ? tr("Programme peak") : tr("Control room peak");
    readoutMarks[bus]->setAccessibleName(tr("%1, %2").arg(name, has ? text : tr("none")));
}

void BusMarks::showOvers(int bus)
{
    const int overs = markReports.overs(bus);
    overCountsShown[bus] = overs;
    ZELBadge *mark = overMarks[bus];
    mark->setText(overs > 0 ? tr("OVER %1").arg(overs) : tr("OVER"));
    mark->setPlateColor(overs > 0 ? overLitPlate : overDarkPlate);
    mark->setTextColor(overs > 0 ? overLitInk : overDarkInk);
    const QString name = bus == 0 ? tr("Programme over") : tr("Control room over");
    mark->setAccessibleName(overs > 0 ? tr("%1, lit, overs: %2").arg(name).arg(overs)
                                      : tr("%1, off").arg(name));
}

void BusMarks::resetBus(int bus)
{
    peakReadouts[bus].reset();
    // The mark goes dark at once, before the next report resets the count.
    markReports.resetOvers(bus);
    show({bus == 0, bus == 1}, {bus == 0, bus == 1});
}

bool BusMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == bars[0] || watched == bars[1])
            resetBus(0);
        else if (watched == bars[2] || watched == bars[3])
            resetBus(1);
    }
    return QObject::eventFilter(watched, event);
}
