// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QSettings;

// The names by which the settings store is found.
namespace StoreNames {
inline constexpr char organization[] = "Zelmark";
inline constexpr char application[] = "Talvix Meters";
} // namespace StoreNames

// A named set of settings with a settings file and a lock of its own, so that
// one machine can watch several consoles. The default profile is the store
// that the meter bridge has always used.
class Profile
{
public:
    static QString defaultName() { return QStringLiteral("default"); }

    // The name becomes part of a file name: letters, digits, '.', '_' and
    // '-', starting with a letter or a digit, at most 32 characters.
    static bool isValidName(const QString &name);

    // The default profile.
    Profile() = default;
    // A valid name (see isValidName); any other gives the default profile.
    explicit Profile(const QString &name);

    QString name() const { return profileName; }
    bool isDefault() const { return profileName == defaultName(); }

    // The application part of the store's name: "Talvix Meters", or
    // "Talvix Meters-NAME" for any other profile.
    QString storeName() const;
    std::unique_ptr<QSettings> openSettings() const;
    QString settingsFileName() const;
    // Beside the settings file. Not QSettings' own "<file>.lock", which it
    // takes for a moment at every write.
    QString lockFileName() const;

private:
    QString profileName = defaultName();
};
