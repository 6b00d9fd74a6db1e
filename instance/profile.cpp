// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile.h"

#include <QFileInfo>
#include <QSettings>

bool Profile::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A leading character other than a letter or digit could make "." or
        // "..", a hidden file, or a name that reads like an option.
        if (!alnum && (i == 0 || (c != '.' && c != '_' && c != '-')))
            return false;
    }
    return true;
}

Profile::Profile(const QString &name)
{
    if (isValidName(name))
        profileName = name;
}

QString Profile::storeName() const
{
    const QString application = QLatin1String(StoreNames::application);
    return isDefault() ? application : application + QLatin1Char('-') + profileName;
}

std::unique_ptr<QSettings> Profile::openSettings() const
{
    // The same store as QSettings() with the application's names, fallbacks
    // to the system-wide files included.
    return std::make_unique<QSettings>(QSettings::UserScope,
                                       QLatin1String(StoreNames::organization), storeName());
}

QString Profile::settingsFileName() const
{
    return openSettings()->fileName();
}

QString Profile::lockFileName() const
{
    const QFileInfo settings(settingsFileName());
    return settings.path() + QLatin1Char('/') + settings.completeBaseName() +
           QLatin1String(".instance.lock");
}
