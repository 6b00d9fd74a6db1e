// SPDX-License-Identifier: GPL-3.0-or-later
#include "panelname.h"

#include <QSettings>

#include "profile.h"

QString PanelName::shown(const QString &stored, const Profile &profile)
{
    // A line break or a tab from a hand-edited file would break the band's
    // one line; a longer name would run under the settings button.
    const QString name = stored.simplified().left(maxLength).trimmed();
    if (!name.isEmpty())
        return name;
    return profile.isDefault() ? QString() : profile.name();
}

QString PanelName::shown(const QSettings &settings, const Profile &profile)
{
    return shown(settings.value(QLatin1String(key)).toString(), profile);
}
