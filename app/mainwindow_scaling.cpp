// SPDX-License-Identifier: GPL-3.0-or-later
// Proportional scaling: the artwork and every widget of the form follow the
// window's size, and the window paints the scaled artwork beneath them.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "backdrop.h"
#include "clockface.h"
#include "lampcolumn.h"
#include "linkbanner.h"
#include "modulestrip.h"
#include "mylabel.h"
#include "titleband.h"
#include "zelanalogclock.h"
#include "zelbadge.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

// Uses windowBackdrop unchecked, as does paintEvent, so createBackdrop has to run before the first
// resize or paint event is delivered.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The event carries the new size; only the size is handed on here, and the drawing is left to
    // paintEvent.
    windowBackdrop->resized(event->size());
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // Qt allows painting on a widget only inside its paint event, so the painter is opened here
    // and lent to the backdrop for this one call.
    QPainter painter(this);
    windowBackdrop->paint(painter);
}

// Reads linkBanner, lampsShown, modules, clock and marks, so all of these must be set up first;
// only titleBand is made here, ahead of the list that includes it.
void MainWindow::createBackdrop()
{
    // Over the artwork's own title, beneath the banner and the settings
    // button; shown only for a panel with a name of its own.
    titleBand = new TitleBand(this);
    titleBand->setObjectName(QStringLiteral("titleBand"));
    titleBand->setGeometry(40, 27, 904, 27);
    // A new child lies on top of its siblings, so without this the band would cover the banner.
    titleBand->stackUnder(linkBanner);

    Backdrop::Parts parts;
    parts.placed = {ui->ProgLeft,
                    ui->ProgRight,
                    ui->CrmLeft,
                    ui->CrmRight,
                    ui->AnalogClock,
                    ui->DigitalClock,
                    ui->proglabel,
                    ui->crmlabel,
                    ui->timelabel,
                    ui->signalslabel,
                    ui->footerlabel,
                    lampsShown->settingsButton(),
                    modules->button(0),
                    modules->button(1),
                    modules->button(2),
                    modules->button(3),
                    modules->button(4),
                    modules->button(5),
                    ui->label_src_1,
                    ui->label_src_2,
                    ui->label_src_3,
                    ui->label_src_4,
                    ui->label_src_5,
                    ui->label_src_6,
                    ui->label_telring,
                    ui->label_onair1,
                    ui->label_onair2,
                    lampsShown->nonStopButton(),
                    ui->label_silence,
                    ui->label_micon,
                    ui->label_crmmute,
                    ui->label_mictime,
                    clock->warning(),
                    marks->peakReadoutMark(0),
                    marks->peakReadoutMark(1),
                    marks->overMark(0),
                    marks->overMark(1),
                    linkBanner,
                    clock->endTimeText(),
                    titleBand};
    // Each entry pairs a group of labels with one point size: the four headings share 15, the six
    // source captions 10.
    parts.letters = {
        {{ui->proglabel, ui->crmlabel, ui->timelabel, ui->signalslabel}, 15},
        {{ui->footerlabel}, 10},
        {{ui->label_src_1, ui->label_src_2, ui->label_src_3, ui->label_src_4, ui->label_src_5,
          ui->label_src_6},
         10},
        {{ui->label_mictime}, 12},
    };
    // The digital clock has separate fonts for time and date, so it gets two sizes of its own
    // instead of an entry in letters.
    parts.digitalClock = ui->DigitalClock;
    parts.timePointSize = 40;
    parts.datePointSize = 24;
    parts.meters = {ui->ProgLeft, ui->ProgRight, ui->CrmLeft, ui->CrmRight};
    parts.analogClock = ui->AnalogClock;
    // The parts are moved away here, so every field must be filled before this line.
    windowBackdrop = new Backdrop(this, std::move(parts));
    windowBackdrop->setTexture(QStringLiteral(":/resources/png/VelmoraBackgroundEmpty.png"));
}

// Needs the titleBand that createBackdrop makes. The name goes to both widgets as it is, even when
// empty.
void MainWindow::showPanelName(const QString &name)
{
    titleBand->setName(name);
    linkBanner->setName(name);
}
