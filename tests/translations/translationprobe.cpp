// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window, the settings dialog and the display widgets the way the
// meter bridge does, with the same translator, and prints every visible text
// as "<object name>\t<text>\t<needed width>\t<available width>" lines in
// UTF-8. The test runs it once per locale, since Qt reads the locale from the
// environment only once.
#include "csettingsdialog.h"
#include "mainwindow.h"
#include "translator.h"
#include "zelanalogclock.h"
#include "zeldigitalclock.h"
#include "zelppmmeter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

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
        if (!label->objectName().isEmpty() && !label->text().isEmpty())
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The offscreen platform's default font is 12 point, larger than Qt's
    // default on a desktop; the fixed layouts of the forms are measured at
    // the desktop size.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    installTranslators(app);

    MainWindow window;
    reportTexts(window);

    CSettingsDialog dialog(18153, 18150, false, QStringLiteral("127.0.0.1"));
    reportTexts(dialog);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    report(QStringLiteral("Ok"), buttons->button(QDialogButtonBox::Ok)->text());
    report(QStringLiteral("Cancel"), buttons->button(QDialogButtonBox::Cancel)->text());

    const ZELPPMMeter meter;
    const ZELAnalogClock analogClock;
    const ZELDigitalClock digitalClock;
    for (const QWidget *widget :
         {static_cast<const QWidget *>(&meter), static_cast<const QWidget *>(&analogClock),
          static_cast<const QWidget *>(&digitalClock)})
        report(QLatin1String(widget->metaObject()->className()), widget->windowTitle());
    return 0;
}
