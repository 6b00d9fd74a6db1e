// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenreadertexts.h"

#include "zelannouncer.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Marks a widget that draws its text itself, which Qt would hand a screen
// reader as a "filler" it passes over.
const char *const readAsLabel = "talvixReadAsLabel";

QAccessibleInterface *labelInterface(const QString &, QObject *object)
{
    if (object->isWidgetType() && object->property(readAsLabel).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    return nullptr;
}

const QString linkTopic = QStringLiteral("link");
const QString micTopic = QStringLiteral("microphone");
const QString endTopic = QStringLiteral("end time");

void setName(QWidget *widget, const QString &name)
{
    // Setting a name tells a running screen reader; only a change is news.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

} // namespace

ScreenReaderTexts::ScreenReaderTexts(QWidget *window, QWidget *announcerParent, const Lamps &lamps,
                                     const Modules &modules, QWidget *linkBanner, QObject *parent)
    : QObject(parent), window(window), lamps(lamps), modules(modules), linkBanner(linkBanner)
{
    // The banner's heading and reason are read as the label they are drawn as.
    static const bool installed = [] {
        QAccessible::installFactory(labelInterface);
        return true;
    }();
    Q_UNUSED(installed)
    linkBanner->setProperty(readAsLabel, true);
    teller = new ZELAnnouncer(announcerParent);
    teller->setObjectName(QStringLiteral("announcer"));
}

void ScreenReaderTexts::tell(const ShownState &shown)
{
    for (int i = 0; i < Shown::LampCount; ++i) {
        const QString name = tr(Shown::lampFacts(Shown::Lamp(i)).name);
        setName(lamps[i], (shown.lamps[i] ? tr("%1, lit") : tr("%1, off")).arg(name));
    }

    // The states a button's colour and flash show, not the flash's phase.
    for (size_t i = 0; i < modules.size(); ++i) {
        const ShownModule &m = shown.modules[i];
        QString state = !m.on ? tr("off") : m.second ? tr("on, second state") : tr("on");
        // Off, a voice-tracked button shows its off colour steadily.
        if (m.voicetrack && m.on)
            state = tr("%1, voice track").arg(state);
        setName(modules[i], tr("Module %1, %2, %3").arg(i + 1).arg(state, m.caption));
    }

    // The banner's heading and why, as it is drawn.
    setName(linkBanner, shown.online ? QString() : tr("No console: %1").arg(shown.linkReason));

    const QString link = shown.online ? tr("Console connected") : tr("No console");
    if (window->accessibleDescription() != link)
        window->setAccessibleDescription(link);
    announceLink(shown.online);
}

void ScreenReaderTexts::announceLink(bool online)
{
    if (online != announcedOnline) {
        announcedOnline = online;
        teller->announce(linkTopic, online ? tr("Console connected") : tr("Console link lost"));
    }
}

void ScreenReaderTexts::micWarningChanged(bool warning)
{
    if (warning != announcedMicWarning) {
        announcedMicWarning = warning;
        if (warning)
            teller->announce(micTopic, tr("Microphone on too long"));
        else
            teller->withdraw(micTopic);
    }
}

void ScreenReaderTexts::endTimeReached()
{
    teller->announce(endTopic, tr("End time reached"));
}
