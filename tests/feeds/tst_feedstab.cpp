// SPDX-License-Identifier: GPL-3.0-or-later
#include "csettingsdialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Feeds;

// Each test builds its own dialog and reaches the fields by object name, so renaming a widget
// breaks the lookup here and not the build.
class tst_FeedsTab : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        Config c;
        c.webEnabled = true;
        c.webPort = 9000;
        c.mqttEnabled = true;
        c.mqttHost = QStringLiteral("broker.lan");
        c.mqttPrefix = QStringLiteral("studio/a");
        c.mqttLevelIntervalMs = 200;
        c.mqttDiscovery = true;
        dialog.setFeeds(c, Secrets(), QStringLiteral("/x/y.secrets"));
        // Compares the whole Config, so a setting the dialog drops is noticed only if it was given
        // a value above that differs from the dialog's fallback.
        QVERIFY(dialog.feeds() == c);
    }

    // A stored secret is never shown; an empty field keeps it, a typed one
    // replaces it, and Forget removes it.
    void secrets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("forget");
        QTest::addColumn<QByteArray>("token");
        // The token column is what feedSecrets must return when "old" is stored.
        QTest::newRow("untouched") << QString() << false << QByteArray("old");
        QTest::newRow("replaced") << QStringLiteral("new") << false << QByteArray("new");
        QTest::newRow("forgotten") << QString() << true << QByteArray();
    }

    void secrets()
    {
        QFETCH(QString, typed);
        QFETCH(bool, forget);
        QFETCH(QByteArray, token);
        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        const Secrets stored{"old", "pw"};
        dialog.setFeeds(Config(), stored, QStringLiteral("/x/y.secrets"));
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_webToken"));
        QVERIFY(field);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Walks every line edit in the dialog, so the token may not turn up in another field or as
        // a placeholder hint either.
        for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            QVERIFY(!edit->text().contains("old"));
            QVERIFY(!edit->placeholderText().contains("old"));
        }
        field->setText(typed);
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_forgetToken"))->setChecked(forget);
        // The dialog gets the stored secrets again to merge with what was typed: "new" replaces
        // "old", an empty field falls back to it, and Forget gives an empty token. The password
        // field is untouched, so "pw" comes back in all three rows, even when the token is
        // forgotten.
        const Secrets s = dialog.feedSecrets(stored);
        QCOMPARE(s.accessToken, token);
        QCOMPARE(s.mqttPassword, QByteArray("pw"));
    }

    // The tab reads and writes its own store and secrets file: nothing is
    // written for an unchanged tab, a changed setting lands in the store,
    // and a typed secret in a file that only its owner may read.
    void savesItsOwnSettings_data()
    {
        QTest::addColumn<bool>("webOn");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << false << QString() << false;
        QTest::newRow("web view switched on") << true << QString() << true;
        QTest::newRow("token typed") << false << QStringLiteral("sesame") << true;
    }
    void savesItsOwnSettings()
    {
        QFETCH(bool, webOn);
        QFETCH(QString, token);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("store.conf")), QSettings::IniFormat);
        Config stored;
        stored.mqttPrefix = QStringLiteral("studio/a");
        stored.save(store);
        // loadFeeds and saveFeeds get only the store, so this path has to match the one the dialog
        // derives from it: store.secrets beside store.conf.
        const QString secretsPath = dir.filePath(QStringLiteral("store.secrets"));
        QVERIFY(writeSecrets(secretsPath, {"old", "pw"}, nullptr));

        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        dialog.loadFeeds(store);
        QCOMPARE(dialog.feeds(), stored);
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_webEnabled"))->setChecked(webOn);
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_webToken"))->setText(token);
        // Taken before the save and followed by a short wait, so that a needless rewrite would get
        // a later time. Without the pause both writes could carry the same timestamp and the check
        // below would miss it.
        const QDateTime secretsWritten = QFileInfo(secretsPath).lastModified();
        QTest::qWait(20);
        QCOMPARE(dialog.saveFeeds(store), changed);

        // A second QSettings on the same file sees what the first one set, with no sync() needed
        // in between.
        QSettings reread(store.fileName(), QSettings::IniFormat);
        // Only webEnabled may differ from what was stored; the prefix "studio/a" has to survive
        // the save.
        Config expected = stored;
        expected.webEnabled = webOn;
        QCOMPARE(Config::load(reread), expected);
        Secrets secrets;
        QString error;
        QVERIFY2(readSecrets(secretsPath, &secrets, &error), qPrintable(error));
        // Typing "sesame" replaces "old" but must carry the password over, although both are in
        // the same file.
        QCOMPARE(secrets.accessToken, token.isEmpty() ? QByteArray("old") : token.toUtf8());
        QCOMPARE(secrets.mqttPassword, QByteArray("pw"));
        if (token.isEmpty())
            QCOMPARE(QFileInfo(secretsPath).lastModified(), secretsWritten);
        // Qt reports the owner's rights a second time as the current user's, so mode 0600 reads as
        // these four flags. Any group or other bit makes the comparison fail.
        QCOMPARE(QFileInfo(secretsPath).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // An address the web view cannot listen on keeps the dialog open on the
    // Feeds tab and says why there.
    void ipv6Address()
    {
        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        dialog.setFeeds(Config(), Secrets(), QStringLiteral("/x/y.secrets"));
        // Shown first, or the isVisible() check at the end could not tell a dialog that stayed
        // open from one never opened.
        dialog.show();
        auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_webAddress"));
        QVERIFY(address);
        address->setText(QStringLiteral("::1"));
        // Calls the slot by name, as accepting the button box would. It runs before the next line,
        // so the message can be read straight away.
        QMetaObject::invokeMethod(&dialog, "on_buttonBox_accepted");
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("label_feedsMessage"));
        QVERIFY(message);
        QVERIFY2(message->text().contains(QLatin1String("IPv4 addresses only")),
                 qPrintable(message->text()));
        QVERIFY(dialog.isVisible());
        // findChild without a name takes the first tab widget it finds; a second one in the dialog
        // could make this check look at the wrong one.
        QCOMPARE(dialog.findChild<QTabWidget *>()->currentWidget()->objectName(),
                 QStringLiteral("tabFeeds"));
    }

    // The names the web view answers to, as the operator lists them.
    void hostNamesField()
    {
        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        Config config;
        config.webHosts = QStringList{"studio.example", "wall"};
        dialog.setFeeds(config, Secrets(), QStringLiteral("/x/y.secrets"));
        auto *hosts = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_webHosts"));
        QVERIFY(hosts);
        QCOMPARE(hosts->text(), QStringLiteral("studio.example, wall"));
        // Reading back splits at the comma, drops the extra spaces and lowers the case, while the
        // order stays as typed: "Wall-Screen" comes first as "wall-screen".
        hosts->setText(QStringLiteral("Wall-Screen,  studio.example"));
        QCOMPARE(dialog.feeds().webHosts, (QStringList{"wall-screen", "studio.example"}));
    }
};

// The dialog is made of widgets, which need the QApplication this macro creates.
QTEST_MAIN(tst_FeedsTab)
#include "tst_feedstab.moc"
