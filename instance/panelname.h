// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Profile;
class QSettings;

// The name a panel is known by: drawn in its title band, in the title of its
// settings dialog, and given to the feeds' peers as the device's name, so
// that two studios side by side never look alike.
namespace PanelName {
inline constexpr char key[] = "panel_name";
constexpr int maxLength = 32;

// The operator's name for the panel (its white space made single spaces, at
// most maxLength characters), else the name of a profile other than the
// default. Empty for the default profile without a name: that panel shows
// the product's name, as it always has.
QString shown(const QString &stored, const Profile &profile);
// The same, from the profile's settings.
QString shown(const QSettings &settings, const Profile &profile);
} // namespace PanelName
