// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window, the settings dialog and the display widgets the way the
// meter bridge does, with the same translator, and prints every visible text
// as "<object name>\t<text>\t<needed width>\t<available width>" lines in
// UTF-8. The test runs it once per locale, since Qt reads the locale from the
// environment only once.
//
// "translationprobe dialog POINTS [icons]" instead shows only the settings
// dialog, laid out at that application font size (with the standard icons on
// its buttons, as some desktops show them), and reports what each text and
// button needs against what it got.
#include "csettingsdialog.h"
#include "mainwindow.h"
#include "translator.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include <cstdio>

namespace {

// Width in pixels that a text needs and that its widget has; 0 and 0 where
// the text has room to spare (window titles, group box titles).
void report(const QString &name, const QString &text, int needed = 0, int available = 0)
{
    const QByteArray line =
        QStringLiteral("%1\t%2\t%3\t%4\n").arg(name, text).arg(needed).arg(available).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

void reportTexts(const QWidget &top)
{
    report(top.objectName(), top.windowTitle());
    for (const QLabel *label : top.findChildren<QLabel *>()) {
        // A label that wraps its text has no width to run out of.
        if (!label->objectName().isEmpty() && !label->text().isEmpty() && !label->wordWrap())
            report(label->objectName(), label->text(),
                   label->fontMetrics().horizontalAdvance(label->text()),
                   label->contentsRect().width());
    }
    for (const QGroupBox *box : top.findChildren<QGroupBox *>())
        report(box->objectName(), box->title());
    for (const QCheckBox *box : top.findChildren<QCheckBox *>()) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect textRect =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        report(box->objectName(), box->text(), box->fontMetrics().horizontalAdvance(box->text()),
               textRect.width());
    }
}

// A tab page is laid out when it is first shown; each is shown once, so that
// every page's texts are measured in the room they get.
void layOutEveryTab(QWidget &dialog)
{
    for (QTabWidget *tabs : dialog.findChildren<QTabWidget *>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
        }
        tabs->setCurrentIndex(current);
        QApplication::processEvents();
    }
}

int reportDialogFit(int points, bool icons)
{
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, false,
                           QStringLiteral("127.0.0.1"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (icons) {
        buttons->button(QDialogButtonBox::Ok)
            ->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogOkButton));
        buttons->button(QDialogButtonBox::Cancel)
            ->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton));
    }
    dialog.show();
    QApplication::processEvents();
    layOutEveryTab(dialog);
    reportTexts(dialog);
    for (const QPushButton *button : buttons->findChildren<QPushButton *>())
        report(button->text(), button->text(), button->sizeHint().width(), button->width());
    for (const QTabWidget *tabs : dialog.findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            report(tabs->widget(i)->objectName(), tabs->tabText(i),
                   tabs->tabBar()->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                   tabs->tabBar()->tabRect(i).width());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "dialog") == 0) {
        installTranslators(app);
        return reportDialogFit(QByteArray(argv[2]).toInt(), argc >= 4);
    }
    // The offscreen platform's default font is 12 point, larger than Qt's
    // default on a desktop; the fixed layouts of the forms are measured at
    // the desktop size.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    installTranslators(app);

    MainWindow window;
    reportTexts(window);

    CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, false,
                           QStringLiteral("127.0.0.1"));
    // Laid out only once shown.
    dialog.show();
    QApplication::processEvents();
    layOutEveryTab(dialog);
    reportTexts(dialog);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    report(QStringLiteral("Ok"), buttons->button(QDialogButtonBox::Ok)->text());
    report(QStringLiteral("Cancel"), buttons->button(QDialogButtonBox::Cancel)->text());
    const auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i)
        report(tabs->widget(i)->objectName(), tabs->tabText(i));

    report(QStringLiteral("date"),
           QDate(2026, 12, 18).toString(ZELDigitalClock::translatedDateFormat()));

    const ZELPPMMeter meter;
    const ZELAnalogClock analogClock;
    const ZELDigitalClock digitalClock;
    for (const QWidget *widget :
         {static_cast<const QWidget *>(&meter), static_cast<const QWidget *>(&analogClock),
          static_cast<const QWidget *>(&digitalClock)})
        report(QLatin1String(widget->metaObject()->className()), widget->windowTitle());
    return 0;
}
