// SPDX-License-Identifier: GPL-3.0-or-later
#include "csettingsdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace Feeds;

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
        dialog.setFeeds(c, Secrets(), QStringLiteral("/x/y.secrets"));
        QVERIFY(dialog.feeds() == c);
    }

    // A stored secret is never shown; an empty field keeps it, a typed one
    // replaces it, and Forget removes it.
    void secrets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("forget");
        QTest::addColumn<QByteArray>("token");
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
        for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            QVERIFY(!edit->text().contains("old"));
            QVERIFY(!edit->placeholderText().contains("old"));
        }
        field->setText(typed);
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_forgetToken"))->setChecked(forget);
        const Secrets s = dialog.feedSecrets(stored);
        QCOMPARE(s.accessToken, token);
        QCOMPARE(s.mqttPassword, QByteArray("pw"));
    }

    // An address the web view cannot listen on keeps the dialog open on the
    // Feeds tab and says why there.
    void ipv6Address()
    {
        CSettingsDialog dialog(18153, 18150, true, QStringLiteral("127.0.0.1"));
        dialog.setFeeds(Config(), Secrets(), QStringLiteral("/x/y.secrets"));
        dialog.show();
        auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_webAddress"));
        QVERIFY(address);
        address->setText(QStringLiteral("::1"));
        QMetaObject::invokeMethod(&dialog, "on_buttonBox_accepted");
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("label_feedsMessage"));
        QVERIFY(message);
        QVERIFY2(message->text().contains(QLatin1String("IPv4 addresses only")),
                 qPrintable(message->text()));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QTabWidget *>()->currentWidget()->objectName(),
                 QStringLiteral("tabFeeds"));
    }
};

QTEST_MAIN(tst_FeedsTab)
#include "tst_feedstab.moc"
