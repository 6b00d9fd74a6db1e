// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QSettings>
#include <QTemporaryDir>

#include "panelname.h"
#include "profile.h"

// Checks what PanelName::shown() returns for a stored name and a profile. shown_data() lists the
// cases and shown() runs each through the overload taking a string, while readFromSettings() uses
// the one taking QSettings. The rule behind the rows: a stored name wins, a profile other than the
// default falls back to its own name, and the default profile with nothing stored gives an empty
// string.
class tst_PanelName : public QObject
{
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
    void readFromSettings();
};

void tst_PanelName::shown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("name");

    QTest::newRow("default profile, no name") << QString() << "default" << QString();
    // Blanks alone count as no name: with the white space gone nothing is left, so the fallback
    // applies.
    QTest::newRow("default profile, blank name") << "   "
                                                 << "default" << QString();
    QTest::newRow("default profile, named") << "Studio 2"
                                            << "default"
                                            << "Studio 2";
    QTest::newRow("other profile, no name") << QString() << "studio2"
                                            << "studio2";
    QTest::newRow("other profile, named") << "Studio 2"
                                          << "studio2"
                                          << "Studio 2";
    QTest::newRow("white space made single spaces") << "  On\tAir\n  Studio  "
                                                    << "default"
                                                    << "On Air Studio";
    QTest::newRow("32 characters kept") << QString(32, 'x') << "default" << QString(32, 'x');
    QTest::newRow("longer cut to 32") << QString(40, 'y') << "default" << QString(32, 'y');
    // 31 + 5 = 36 characters are cut to 32, which leaves the space last; it goes too, so 31
    // remain.
    QTest::newRow("cut leaves no space at the end") << QString(31, 'z') + " tail"
                                                    << "default" << QString(31, 'z');
}

void tst_PanelName::shown()
{
    QFETCH(QString, stored);
    QFETCH(QString, profile);
    QFETCH(QString, name);
    QCOMPARE(PanelName::shown(stored, Profile(profile)), name);
}

void tst_PanelName::readFromSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings settings(dir.filePath("store.conf"), QSettings::IniFormat);
    QCOMPARE(PanelName::shown(settings, Profile("studio2")), QStringLiteral("studio2"));
    QCOMPARE(PanelName::shown(settings, Profile()), QString());
    // Written only now, since the two checks above need a store without the key.
    settings.setValue(PanelName::key, "Studio 2");
    QCOMPARE(PanelName::shown(settings, Profile()), QStringLiteral("Studio 2"));
}

QTEST_GUILESS_MAIN(tst_PanelName)
#include "tst_panelname.moc"
