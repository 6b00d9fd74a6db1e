// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <memory>

#include "csettingsdialog.h"
#include "fakehostlookup.h"
#include "orvane.h"
#include "orvane_protocol.h"
#include "orvanefake.h"
#include "profile.h"

namespace {
// Debug messages of the current test, in order. init() empties it, so a test sees only what its
// own dialog logged.
QStringList debugLog;
// The handler that was active before initTestCase(). recordDebug() calls it without a check, so
// recordDebug() may be installed only together with setting this pointer.
QtMessageHandler previousHandler = nullptr;

void recordDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Warnings and worse are left out of the list, so a check that debugLog is empty speaks of
    // debug lines alone.
    if (type == QtDebugMsg)
        debugLog.append(message);
    // Every message goes on to the former handler, so the test log stays complete and a fatal
    // message still has its usual effect.
    previousHandler(type, context, message);
}

// Tests match on the beginning only, because the rest of a line, such as the address after
// "QHostInfo: ", varies with the answer.
bool hasLogStartingWith(const QString &prefix)
{
    // qAsConst keeps the range loop from detaching the shared list.
    for (const QString &line : qAsConst(debugLog)) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// The dialog's widgets by object name, as the user sees them.
struct DialogFixture
{
    // findChild() gives null for a name that is not in the form. The constructor does not report
    // that; a test calls complete() before it uses the pointers.
    explicit DialogFixture(CSettingsDialog &dialog)
        : host(dialog.findChild<QLineEdit *>("UdpHostEdit")),
          send(dialog.findChild<QLineEdit *>("UdpSendPortEdit")),
          recv(dialog.findChild<QLineEdit *>("UdpRecvPortEdit")),
          useDefaults(dialog.findChild<QCheckBox *>("checkBox_use_defaults")),
          buttons(dialog.findChild<QDialogButtonBox *>("buttonBox")),
          version(dialog.findChild<QLabel *>("label_libversion")),
          message(dialog.findChild<QLabel *>("label_message")),
          tabs(dialog.findChild<QTabWidget *>("tabWidget")),
          connectionTab(dialog.findChild<QWidget *>("tabConnection"))
    {
    }
    // Wrapped in QVERIFY, which leaves the test function on failure, this keeps a renamed widget
    // from ending in a null pointer access.
    bool complete() const
    {
        return host && send && recv && useDefaults && buttons && version && message && tabs &&
               connectionTab;
    }
    // click() runs the connected slots before it returns, so a test can check the outcome on the
    // next line. A disabled button would ignore it.
    void clickOk() const { buttons->button(QDialogButtonBox::Ok)->click(); }
    void clickCancel() const { buttons->button(QDialogButtonBox::Cancel)->click(); }

    // The dialog owns all of these widgets; the pointers are valid only as long as it lives.
    QLineEdit *host;
    QLineEdit *send;
    QLineEdit *recv;
    QCheckBox *useDefaults;
    QDialogButtonBox *buttons;
    QLabel *version;
    QLabel *message;
    QTabWidget *tabs;
    QWidget *connectionTab;
};

// A dialog opened as the window opens it, with spies on what it hands on.
struct OpenDialog
{
    // The initialisers follow the order of the members: the dialog has to exist before its widgets
    // are looked up and the spies are connected.
    OpenDialog(short sendPort, short recvPort, bool useDefaults, const QString &host)
        : dialog(sendPort, recvPort, useDefaults, host, nullptr), ui(dialog),
          emitted(&dialog, &CSettingsDialog::setUdpPorts), finished(&dialog, &QDialog::finished),
          accepted(&dialog, &QDialog::accepted)
    {
        // Opened last, with the spies already listening. open() returns at once, unlike exec(), so
        // the test itself can drive the dialog.
        dialog.open();
    }

    // Tests unpack this struct with structured bindings in the order dialog, ui, emitted,
    // finished, accepted. Reordering or adding a member breaks every one of them. The dialog also
    // has to stay first so that it is destroyed last.
    CSettingsDialog dialog;
    DialogFixture ui;
    // Each setUdpPorts record holds the transmit port, the receive port, the use-defaults flag and
    // the host, at positions 0 to 3.
    QSignalSpy emitted;
    // Counts every way of closing, accepted or rejected; zero means the dialog is still waiting
    // for the user.
    QSignalSpy finished;
    QSignalSpy accepted;
};
} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of its _data partner. Look-ups go to a FakeHostLookup where a test creates one, so the test
// decides when and how each answer arrives.
class tst_CSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every data row too, not just once for each test function.
    void init();
    void cleanupTestCase();

    void form();
    void constructor_data();
    void constructor();
    void uncheckingKeepsDefaultPorts();
    void portValidator_data();
    void portValidator();
    void refusedKeySaysRange_data();
    void refusedKeySaysRange();
    void messageGoesWithCorrection_data();
    void messageGoesWithCorrection();
    void topicPrefixHintNamesProfile_data();
    void topicPrefixHintNamesProfile();
    void panelName_data();
    void panelName();
    void acceptedLookupEmits_data();
    void acceptedLookupEmits();
    void failedLookupKeepsDialogOpen();
    void cancelAfterFailedLookup();
    void refusedPorts_data();
    void refusedPorts();
    void lookupFailureSaysWhy_data();
    void lookupFailureSaysWhy();
    void successWithoutAddressIsFailure();
    void answerAfterCloseIsIgnored_data();
    void answerAfterCloseIsIgnored();
    void versionLabelIsLibraryText();
    void logoAndVersionArePainted();
    void displayTabRoundTrip();
    void displayFieldsNamed_data();
    void displayFieldsNamed();
    void endTimeComboLabelled();
};

void tst_CSettingsDialog::initTestCase()
{
    // Installing returns the handler replaced, which recordDebug() needs for passing messages on.
    previousHandler = qInstallMessageHandler(recordDebug);
}

void tst_CSettingsDialog::init()
{
    debugLog.clear();
}

void tst_CSettingsDialog::cleanupTestCase()
{
    // Puts the former handler back, so messages at shutdown no longer go into the list.
    qInstallMessageHandler(previousHandler);
}

void tst_CSettingsDialog::form()
{
    CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, false, "127.0.0.1",
                           nullptr);
    DialogFixture ui(dialog);
    // Checks the object names once for the whole fixture. The other tests repeat it so that each
    // can be run alone.
    QVERIFY(ui.complete());

    QCOMPARE(dialog.objectName(), QStringLiteral("CSettingsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    // Sized by its layout to what its texts need, as far as the screen
    // allows, and resizable.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A dialog of fixed size has equal minimum and maximum sizes.
    QVERIFY(dialog.minimumSize() != dialog.maximumSize());
    QVERIFY(dialog.size().width() >= dialog.sizeHint().width());
    // frameGeometry() includes the title bar and borders, and availableGeometry() leaves out
    // panels, so the whole window has to fit the usable screen.
    QVERIFY(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));

    // The connection form is the first tab; the edits sit inside the two
    // group boxes, the transmit port above the receive port.
    QCOMPARE(ui.tabs->indexOf(ui.connectionTab), 0);
    QCOMPARE(ui.tabs->currentWidget(), ui.connectionTab);
    QCOMPARE(ui.tabs->tabText(0), QStringLiteral("Connection"));
    QCOMPARE(ui.host->parentWidget()->objectName(), QStringLiteral("groupBox"));
    QCOMPARE(ui.send->parentWidget()->objectName(), QStringLiteral("groupBox_2"));
    // y() is relative to the parent widget, so these comparisons hold a meaning only while the
    // fields share one group box.
    QVERIFY(ui.send->y() < ui.recv->y());
    QVERIFY(ui.useDefaults->y() < ui.send->y());
    QVERIFY(ui.message->text().isEmpty());
    QCOMPARE(ui.buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(ui.version->alignment(), Qt::AlignCenter);

    // Cancel reaches the slot by name: no hand-made connection does it.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ui.clickCancel();
    // Exactly one rejection: a second connection from the button to the same slot would count two.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_CSettingsDialog::constructor_data()
{
    QTest::addColumn<short>("sendPort");
    QTest::addColumn<short>("recvPort");
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<QString>("sendText");
    QTest::addColumn<QString>("recvText");

    // With the defaults in use the ports handed in are ignored: 1000 and 2000 go in, 18153 and
    // 18150 are shown.
    QTest::newRow("use defaults") << short(1000) << short(2000) << true << "18153"
                                  << "18150";
    QTest::newRow("own ports") << short(1000) << short(2000) << false << "1000"
                               << "2000";
    // As a 16-bit signed number 40000 is -25536 and 65535 is -1. The dialog has to read the bits
    // as unsigned to show the ports as the user knows them.
    QTest::newRow("ports above 32767") << short(40000) << short(65535) << false << "40000"
                                       << "65535";
}

void tst_CSettingsDialog::constructor()
{
    QFETCH(short, sendPort);
    QFETCH(short, recvPort);
    QFETCH(bool, useDefaults);
    QFETCH(QString, sendText);
    QFETCH(QString, recvText);

    CSettingsDialog dialog(sendPort, recvPort, useDefaults, "console.studio", nullptr);
    DialogFixture ui(dialog);
    QVERIFY(ui.complete());

    QCOMPARE(ui.useDefaults->isChecked(), useDefaults);
    QCOMPARE(ui.send->text(), sendText);
    QCOMPARE(ui.recv->text(), recvText);
    // The default ports are shown but locked; only the user's own ports can be edited.
    QCOMPARE(ui.send->isEnabled(), !useDefaults);
    QCOMPARE(ui.recv->isEnabled(), !useDefaults);
    QCOMPARE(ui.host->text(), QStringLiteral("console.studio"));
    // The use-defaults choice covers the ports only, so the host can be edited in every row.
    QVERIFY(ui.host->isEnabled());
}

void tst_CSettingsDialog::uncheckingKeepsDefaultPorts()
{
    CSettingsDialog dialog(1000, 2000, true, "127.0.0.1", nullptr);
    DialogFixture ui(dialog);
    QVERIFY(ui.complete());

    // Unchecking unlocks the fields but leaves the defaults in them; the 1000 and 2000 given to
    // the constructor do not come back.
    ui.useDefaults->setChecked(false);
    QVERIFY(ui.send->isEnabled());
    QVERIFY(ui.recv->isEnabled());
    QCOMPARE(ui.send->text(), QStringLiteral("18153"));
    QCOMPARE(ui.recv->text(), QStringLiteral("18150"));

    // A port typed while the box was clear is overwritten as soon as the box is checked again.
    ui.send->setText("3000");
    ui.useDefaults->setChecked(true);
    QCOMPARE(ui.send->text(), QStringLiteral("18153"));
    QVERIFY(!ui.send->isEnabled());
}

void tst_CSettingsDialog::portValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("letters between digits") << "1a2b"
                                            << "12";
    // The validator judges the text after each key. 6553 is in range, 65536 is not, so the last 6
    // is refused and the first four digits stay.
    QTest::newRow("above 65535") << "65536"
                                 << "6553";
    // 12345 is still in range; the sixth digit would make 123456 and is refused.
    QTest::newRow("six digits") << "123456"
                                << "12345";
    QTest::newRow("minus sign") << "-5"
                                << "5";
    QTest::newRow("largest port") << "65535"
                                  << "65535";
    // A comma is refused like any other character that is not a digit, so the text can be read as
    // a plain number.
    QTest::newRow("group separator") << "1,000"
                                     << "1000";
    QTest::newRow("plus") << "+1000"
                          << "1000";
}

void tst_CSettingsDialog::portValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    CSettingsDialog dialog(1000, 2000, false, "127.0.0.1", nullptr);
    DialogFixture ui(dialog);
    QVERIFY(ui.complete());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (QLineEdit *edit : {ui.send, ui.recv}) {
        edit->clear();
        // Typed key by key on purpose: setText() does not go through the validator and would leave
        // the refused text in the field.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }
}

void tst_CSettingsDialog::refusedKeySaysRange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");

    const QString transmit = QStringLiteral("The transmit port must be a number from 1 to 65535.");
    const QString receive = QStringLiteral("The receive port must be a number from 1 to 65535.");
    // The last 0 would make 70000. It is refused, and 7000 stays behind, a valid port that the
    // user did not mean.
    QTest::newRow("transmit 70000") << "UdpSendPortEdit"
                                    << "70000"
                                    << "7000" << transmit;
    QTest::newRow("receive 65536") << "UdpRecvPortEdit"
                                   << "65536"
                                   << "6553" << receive;
    QTest::newRow("a letter") << "UdpRecvPortEdit"
                              << "18a"
                              << "18" << receive;
    // Every key is accepted, so no message may appear, not even from emptying the field first.
    QTest::newRow("largest port") << "UdpSendPortEdit"
                                  << "65535"
                                  << "65535" << QString();
}

// The refused key leaves a port that looks right: the range is said at once,
// before anybody presses OK.
void tst_CSettingsDialog::refusedKeySaysRange()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);

    OpenDialog opened(2000, 3000, false, "127.0.0.1");
    // Bound by reference: the names stand for the members of opened, not for copies, so the spies
    // go on counting.
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *edit = dialog.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Starts from an empty field, so the text compared below consists of the typed keys alone.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(ui.message->text(), message);
    // The label has to be on screen as well; text on a hidden label would tell the user nothing.
    if (!message.isEmpty())
        QVERIFY(ui.message->isVisible());
    QCOMPARE(emitted.count(), 0);
}

// Each row names the field at fault, the label that speaks of it and another field whose editing
// must leave the message alone.
void tst_CSettingsDialog::messageGoesWithCorrection_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("other");

    QTest::newRow("port refused at OK") << "UdpSendPortEdit"
                                        << "label_message"
                                        << "UdpHostEdit";
    QTest::newRow("key refused") << "UdpRecvPortEdit"
                                 << "label_message"
                                 << "UdpSendPortEdit";
    QTest::newRow("host not found") << "UdpHostEdit"
                                    << "label_message"
                                    << "UdpRecvPortEdit";
    // The feeds tab has a message label of its own, and the same rule applies to it.
    QTest::newRow("feeds tab") << "lineEdit_webPort"
                               << "label_feedsMessage"
                               << "lineEdit_mqttHost";
}

// A message about a field stays while other fields are edited, and goes as
// soon as that field is: it would speak of a value no longer there.
void tst_CSettingsDialog::messageGoesWithCorrection()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(QString, other);

    // Created before OK is pressed, so the look-up goes to the fake and waits there for its
    // answer.
    FakeHostLookup lookup;
    OpenDialog opened(2000, 3000, false, "console.studio");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *edit = dialog.findChild<QLineEdit *>(field);
    auto *otherEdit = dialog.findChild<QLineEdit *>(other);
    auto *line = dialog.findChild<QLabel *>(message);
    QVERIFY(edit && otherEdit && line);

    if (field == QLatin1String("UdpHostEdit")) {
        // The ports 2000 and 3000 are valid, so OK starts look-up 0, and failing it brings up the
        // message about the host.
        ui.clickOk();
        QVERIFY(lookup.fail(0));
    } else if (QTest::currentDataTag() == QLatin1String("key refused")) {
        // setText() puts in 7000 and the typed 0 would make 70000. That key is refused and the
        // message appears without OK.
        edit->setText("7000");
        QTest::keyClicks(edit, "0");
    } else {
        // setText() gets past the validator, so the bad port is still there for the check made at
        // OK.
        edit->setText("0");
        ui.clickOk();
    }
    QVERIFY(!line->text().isEmpty());
    QVERIFY(line->isVisible());

    // The key itself must be a valid one: a 1 typed into 2000 or 3000 gives a port well below
    // 65535, so it raises no message of its own.
    QTest::keyClicks(otherEdit, "1");
    QVERIFY(!line->text().isEmpty());
    // Backspace changes the text in every row, for example 7000 to 700 or 0 to nothing. An emptied
    // port field is not complained about until OK.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY2(line->text().isEmpty(), qPrintable(line->text()));
}

void tst_CSettingsDialog::panelName_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("placeholder");

    // The title takes the stored name first, then the name of a profile other than the default
    // one; with neither it is plain "Settings".
    QTest::newRow("default profile, no name") << "default" << QString() << "Settings" << QString();
    QTest::newRow("default profile, named") << "default"
                                            << "Studio 2"
                                            << "Settings — Studio 2" << QString();
    // Without a stored name the profile's name stands in, both in the title and as the grey hint
    // in the empty field.
    QTest::newRow("second profile, no name") << "studio2" << QString() << "Settings — studio2"
                                             << "studio2";
    QTest::newRow("second profile, named") << "studio2"
                                           << "Studio 2"
                                           << "Settings — Studio 2"
                                           << "studio2";
}

void tst_CSettingsDialog::panelName()
{
    QFETCH(QString, profile);
    QFETCH(QString, stored);
    QFETCH(QString, title);
    QFETCH(QString, placeholder);

    CSettingsDialog dialog(2000, 3000, false, "127.0.0.1", nullptr);
    dialog.setProfile(Profile(profile));
    dialog.setPanelName(stored);
    auto *field = dialog.findChild<QLineEdit *>("lineEdit_panelName");
    QVERIFY(field);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(field->placeholderText(), placeholder);
    // Only a stored name is given back. The placeholder is a hint and must not be returned as if
    // the user had entered it.
    QCOMPARE(dialog.panelName(), stored);

    // No longer than the band has room for.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    field->clear();
    // 40 characters are typed and the first 32 stay; the keys after them are ignored.
    QTest::keyClicks(field, QString(40, QLatin1Char('x')));
    QCOMPARE(dialog.panelName(), QString(32, QLatin1Char('x')));
}

void tst_CSettingsDialog::topicPrefixHintNamesProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("hint");

    // An empty profile here means that setProfile() is not called at all: a new dialog has to show
    // the default profile's hint by itself.
    QTest::newRow("default profile") << QString() << "Default: talvix/default";
    QTest::newRow("second profile") << "studio2"
                                    << "Default: talvix/studio2";
}

void tst_CSettingsDialog::topicPrefixHintNamesProfile()
{
    QFETCH(QString, profile);
    QFETCH(QString, hint);

    CSettingsDialog dialog(2000, 3000, false, "127.0.0.1", nullptr);
    if (!profile.isEmpty())
        dialog.setProfile(Profile(profile));
    auto *prefix = dialog.findChild<QLineEdit *>("lineEdit_mqttPrefix");
    QVERIFY(prefix);
    QCOMPARE(prefix->placeholderText(), hint);
    // Whichever comes first.
    dialog.setFeeds(Feeds::Config(), Feeds::Secrets(), QStringLiteral("/x/y.secrets"));
    // Filling in the feeds, here with empty ones, must not replace the hint that the profile has
    // set.
    QCOMPARE(prefix->placeholderText(), hint);
}

void tst_CSettingsDialog::acceptedLookupEmits_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sendText");
    QTest::addColumn<QString>("recvText");
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QStringList>("expectedHosts");
    QTest::addColumn<int>("expectedSend");
    QTest::addColumn<int>("expectedRecv");

    // An empty answer list: the real look-up, through the hosts file, the
    // one name that needs no name server.
    QTest::newRow("localhost") << "localhost"
                               << "2000"
                               << "3000" << false << QStringList()
                               << QStringList{"127.0.0.1", "::1"} << 2000 << 3000;
    // From here on the answer column is what the fake look-up returns, and expectedHosts lists the
    // values that may be handed on.
    QTest::newRow("IPv4") << "127.0.0.1"
                          << "2000"
                          << "3000" << false << QStringList{"127.0.0.1"} << QStringList{"127.0.0.1"}
                          << 2000 << 3000;
    // The address is handed on in its normal short form: eight groups ending in 1 become ::1.
    QTest::newRow("IPv6 in its text form")
        << "0:0:0:0:0:0:0:1"
        << "2000"
        << "3000" << false << QStringList{"0:0:0:0:0:0:0:1"} << QStringList{"::1"} << 2000 << 3000;
    // The window gets an address, not the name typed: the first one in the resolver's order, with
    // the others ignored.
    QTest::newRow("the first of several addresses")
        << "console.studio"
        << "2000"
        << "3000" << false << QStringList{"10.1.2.3", "fd00::3", "10.1.2.4"}
        << QStringList{"10.1.2.3"} << 2000 << 3000;
    // Both ports exceed the largest signed 16-bit number, so they travel as negative values and
    // are checked again as unsigned below.
    QTest::newRow("port above 32767") << "127.0.0.1"
                                      << "40000"
                                      << "65535" << false << QStringList{"127.0.0.1"}
                                      << QStringList{"127.0.0.1"} << 40000 << 65535;
    // The empty texts would be refused as ports, but checking the box afterwards fills in 18153
    // and 18150.
    QTest::newRow("default ports")
        << "127.0.0.1"
        << ""
        << "" << true << QStringList{"127.0.0.1"} << QStringList{"127.0.0.1"} << 18153 << 18150;
}

void tst_CSettingsDialog::acceptedLookupEmits()
{
    QFETCH(QString, host);
    QFETCH(QString, sendText);
    QFETCH(QString, recvText);
    QFETCH(bool, useDefaults);
    QFETCH(QStringList, answer);
    QFETCH(QStringList, expectedHosts);
    QFETCH(int, expectedSend);
    QFETCH(int, expectedRecv);

    // Without a fake the dialog asks the system's resolver, which only the localhost row does.
    std::unique_ptr<FakeHostLookup> lookup;
    if (!answer.isEmpty())
        lookup = std::make_unique<FakeHostLookup>();
    // Opened with values that no row expects, so whatever is emitted must come from the fields and
    // not from the constructor.
    OpenDialog opened(1000, 1001, false, "old.host");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    ui.host->setText(host);
    ui.send->setText(sendText);
    ui.recv->setText(recvText);
    // Set after the port texts, because checking the box overwrites them.
    ui.useDefaults->setChecked(useDefaults);
    ui.clickOk();
    // The dialog waits for the look-up: nothing is handed on before it.
    QCOMPARE(emitted.count(), 0);
    QVERIFY(dialog.isVisible());

    if (lookup) {
        // The host goes to the look-up as typed.
        QCOMPARE(lookup->names(), QStringList{host});
        // The number is the look-up's place in the order of requests, counted from 0.
        QVERIFY(lookup->answer(0, answer));
    }
    // The real look-up answers through the event loop, so this has to wait; with the fake the
    // signal has normally arrived already.
    QTRY_COMPARE(emitted.count(), 1);
    const QList<QVariant> args = emitted.takeFirst();
    // Ports travel as short carrying the port's 16 bits.
    QCOMPARE(args.at(0).value<short>(), short(expectedSend));
    QCOMPARE(args.at(1).value<short>(), short(expectedRecv));
    // The way back that a receiver has to take: 40000 travels as -25536, and quint16 makes it
    // 40000 again.
    QCOMPARE(quint16(args.at(0).value<short>()), quint16(expectedSend));
    QCOMPARE(args.at(2).toBool(), useDefaults);
    QVERIFY2(expectedHosts.contains(args.at(3).toString()), qPrintable(args.at(3).toString()));

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The dialog closes by itself once the look-up has succeeded; nobody presses a button again.
    QVERIFY(!dialog.isVisible());
    QVERIFY(hasLogStartingWith("QHostInfo: (QHostAddress("));
}

void tst_CSettingsDialog::failedLookupKeepsDialogOpen()
{
    FakeHostLookup lookup;
    // Opened with no host at all. The port above 32767 shows further down that a failed look-up
    // leaves the port texts as they were.
    OpenDialog opened(static_cast<short>(40000), 2000, false, "");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    ui.clickOk();
    QVERIFY(lookup.fail(0));
    // The log keeps the resolver's own wording, while the label tells the user what to do about an
    // empty host.
    QVERIFY(hasLogStartingWith("Lookup failed: Host not found"));
    // Lets queued events run first, so that a delayed close or signal would be caught by the
    // checks below.
    QCoreApplication::processEvents();
    QCOMPARE(ui.message->text(), QStringLiteral("Enter the host name or address of the console."));
    QCOMPARE(emitted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(ui.send->text(), QStringLiteral("40000"));
    QCOMPARE(ui.recv->text(), QStringLiteral("2000"));

    // The user corrects the host and tries again.
    ui.host->setText("console.studio");
    ui.clickOk();
    // The failed request stays in the list as number 0, so the second try is number 1.
    QCOMPARE(lookup.names(), (QStringList{"", "console.studio"}));
    QVERIFY(lookup.answer(1, {"10.4.0.1"}));
    // The answer is handled within the call, so no waiting is needed here.
    QCOMPARE(emitted.count(), 1);
    QCOMPARE(emitted.at(0).at(3).toString(), QStringLiteral("10.4.0.1"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_CSettingsDialog::cancelAfterFailedLookup()
{
    FakeHostLookup lookup;
    OpenDialog opened(2000, 3000, false, "no.such.host");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    ui.clickOk();
    QVERIFY(lookup.fail(0));
    // The user gives up: the dialog closes without handing anything on.
    ui.clickCancel();
    // The failed look-up did not close the dialog, so this one close comes from Cancel.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(emitted.count(), 0);
}

void tst_CSettingsDialog::refusedPorts_data()
{
    QTest::addColumn<QString>("sendText");
    QTest::addColumn<QString>("recvText");
    QTest::addColumn<bool>("changedDuringLookup");
    QTest::addColumn<QString>("message");

    const QString transmit = QStringLiteral("The transmit port must be a number from 1 to 65535.");
    const QString receive = QStringLiteral("The receive port must be a number from 1 to 65535.");
    // Port 0 would make the library bind a random port: the window would
    // stay offline for good.
    QTest::newRow("empty transmit") << ""
                                    << "3000" << false << transmit;
    // Each port has its own message, so the user learns which of the two fields to correct.
    QTest::newRow("empty receive") << "2000"
                                   << "" << false << receive;
    QTest::newRow("transmit 0") << "0"
                                << "3000" << false << transmit;
    // The value counts, not the text: 00 is not empty and consists of digits, but it is still port
    // 0.
    QTest::newRow("receive 00") << "2000"
                                << "00" << false << receive;
    // One message at a time: the transmit port is checked first and hides the complaint about the
    // receive port.
    QTest::newRow("both empty: the first said") << ""
                                                << "" << false << transmit;
    // The ports are valid when OK is pressed and are spoilt before the answer comes. They have to
    // be checked a second time then, or an empty port would be handed on.
    QTest::newRow("emptied during the look-up") << ""
                                                << "3000" << true << transmit;
}

void tst_CSettingsDialog::refusedPorts()
{
    QFETCH(QString, sendText);
    QFETCH(QString, recvText);
    QFETCH(bool, changedDuringLookup);
    QFETCH(QString, message);

    FakeHostLookup lookup;
    // Built by hand instead of through OpenDialog, so that another tab can be put in front before
    // the dialog is shown.
    CSettingsDialog dialog(1000, 1001, false, "127.0.0.1", nullptr);
    DialogFixture ui(dialog);
    QVERIFY(ui.complete());
    // A later tab may be in front: the message brings the connection back.
    ui.tabs->addTab(new QWidget, QStringLiteral("Other"));
    // Any tab but the first would do; form() pins the connection tab to index 0.
    ui.tabs->setCurrentIndex(1);
    QSignalSpy emitted(&dialog, &CSettingsDialog::setUdpPorts);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Kept for comparison: a message that appears must not make the dialog grow or jump under the
    // user's pointer.
    const QSize size = dialog.size();

    if (changedDuringLookup) {
        // Passes with the constructor's 1000 and 1001 and starts look-up 0; the texts change only
        // after that.
        ui.clickOk();
        ui.send->setText(sendText);
        ui.recv->setText(recvText);
        QVERIFY(lookup.answer(0, {"127.0.0.1"}));
        // The look-up itself succeeded and is logged as such; the refusal comes from the ports
        // alone.
        QVERIFY(hasLogStartingWith("QHostInfo: "));
    } else {
        ui.send->setText(sendText);
        ui.recv->setText(recvText);
        ui.clickOk();
        // Nothing to look up with such ports: no look-up runs.
        QVERIFY(lookup.names().isEmpty());
        // Neither a success nor a failure line may be logged when no look-up has run.
        QVERIFY(debugLog.isEmpty());
    }
    QCOMPARE(ui.message->text(), message);
    QCOMPARE(ui.tabs->currentWidget(), ui.connectionTab);
    QVERIFY(ui.message->isVisible());
    QCOMPARE(dialog.size(), size);
    QCOMPARE(emitted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());

    // Corrected, OK goes through and the message goes.
    ui.send->setText("2000");
    ui.recv->setText("3000");
    ui.clickOk();
    // The old message is gone before the look-up has answered, so it does not stand there while
    // the user waits.
    QVERIFY(ui.message->text().isEmpty());
    // Answers the latest look-up: number 1 if the ports were spoilt during the first one,
    // otherwise number 0.
    QVERIFY(lookup.answer(lookup.names().size() - 1, {"127.0.0.1"}));
    QCOMPARE(emitted.count(), 1);
    QCOMPARE(emitted.at(0).at(0).value<short>(), short(2000));
    QCOMPARE(emitted.at(0).at(1).value<short>(), short(3000));
}

void tst_CSettingsDialog::lookupFailureSaysWhy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");

    // Answers as the resolver gives them; no name server is asked.
    QTest::newRow("not found") << "console.studio" << int(QHostInfo::HostNotFound)
                               << "Host \"console.studio\" not found.";
    // A look-up can end without an error and still bring no address; that gets a text of its own.
    QTest::newRow("no address") << "console.studio" << int(QHostInfo::NoError)
                                << "No address found for \"console.studio\".";
    // For other errors the resolver's own explanation is added after the colon.
    QTest::newRow("resolver failed") << "console.studio" << int(QHostInfo::UnknownError)
                                     << "Could not look up \"console.studio\": resolver down";
}

void tst_CSettingsDialog::lookupFailureSaysWhy()
{
    QFETCH(QString, host);
    QFETCH(int, error);
    QFETCH(QString, message);

    OpenDialog opened(2000, 3000, false, host);
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    QHostInfo info;
    // The answer is made by hand and passed straight to the slot. That fixes the error code in
    // each row without any resolver.
    info.setHostName(host);
    info.setError(QHostInfo::HostInfoError(error));
    // Given in every row, but only the message for the unknown error may quote it.
    info.setErrorString(QStringLiteral("resolver down"));
    // Calls the slot by name. invokeMethod() returns false if no slot of that name and signature
    // exists, so a renamed slot fails here. In the same thread the call is direct.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "lookedUp", Q_ARG(QHostInfo, info)));

    QCOMPARE(ui.message->text(), message);
    // The debug line stays for whoever reads the log.
    QVERIFY(hasLogStartingWith("Lookup failed: "));
    QCOMPARE(emitted.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_CSettingsDialog::successWithoutAddressIsFailure()
{
    FakeHostLookup lookup;
    OpenDialog opened(2000, 3000, false, "console.studio");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    ui.clickOk();
    // A look-up without an error but with an empty address list; taking its first address without
    // a check would read past the end.
    QVERIFY(lookup.answer(0, {}));
    QVERIFY(hasLogStartingWith("Lookup failed: "));
    // The success line must not appear beside the failure line: an answer without an address
    // counts as one or the other, never both.
    QVERIFY(!hasLogStartingWith("QHostInfo: "));
    QCOMPARE(emitted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_CSettingsDialog::answerAfterCloseIsIgnored_data()
{
    QTest::addColumn<bool>("secondOk");
    QTest::addColumn<QStringList>("emittedHosts");
    QTest::addColumn<int>("result");

    // After Cancel the answer must neither emit nor turn the result into Accepted.
    QTest::newRow("Cancel during the look-up") << false << QStringList() << int(QDialog::Rejected);
    QTest::newRow("OK twice, host changed between")
        << true << QStringList{"127.0.0.2"} << int(QDialog::Accepted);
}

void tst_CSettingsDialog::answerAfterCloseIsIgnored()
{
    QFETCH(bool, secondOk);
    QFETCH(QStringList, emittedHosts);
    QFETCH(int, result);

    FakeHostLookup lookup;
    OpenDialog opened(2000, 3000, false, "127.0.0.2");
    auto &[dialog, ui, emitted, finished, accepted] = opened;
    QVERIFY(ui.complete());

    ui.clickOk();
    if (secondOk) {
        ui.host->setText("127.0.0.3");
        // The dialog is still open because look-up 0 has no answer yet, so this OK starts look-up
        // 1 beside it.
        ui.clickOk();
    } else {
        ui.clickCancel();
    }
    // Every answer comes while the dialog object still exists: only the
    // dialog itself can keep a late one from counting.
    QVERIFY(lookup.answer(0, {"127.0.0.2"}));
    if (secondOk)
        QVERIFY(lookup.answer(1, {"127.0.0.3"}));

    // Collects the host of every emission, so a wrong host and an extra emission both show up in a
    // single comparison.
    QStringList hosts;
    for (const QList<QVariant> &args : qAsConst(emitted))
        hosts << args.at(3).toString();
    QCOMPARE(hosts, emittedHosts);
    // One close in either case: a late answer must not finish the dialog a second time.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), result);
}

void tst_CSettingsDialog::versionLabelIsLibraryText()
{
    // The fake library is shared by the whole program, so its state is reset at both ends of the
    // test to keep other tests apart from it.
    OrvaneFake::reset();
    // Spaces at either end belong to the library's text too.
    OrvaneFake::setLibraryVersion(" orvane 4.7.1-test ");
    {
        CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, true,
                               "127.0.0.1", nullptr);
        DialogFixture ui(dialog);
        QVERIFY(ui.complete());
        QCOMPARE(ui.version->text(), QString::fromLatin1(orvane_library_version(0)));
        QCOMPARE(ui.version->text(), QStringLiteral(" orvane 4.7.1-test "));
        // The query needs no link: the dialog asks with 0 and opens nothing.
        bool askedWithZero = false;
        for (const OrvaneFake::Call &call : OrvaneFake::calls()) {
            // A call of any other library function, such as opening a link, fails here.
            QVERIFY(call.function == OrvaneFake::Function::LibraryVersion);
            askedWithZero = askedWithZero || call.value == 0;
        }
        QVERIFY(askedWithZero);
    }

    // A library without a version text gives a null pointer, and the label then has to stay empty.
    OrvaneFake::setLibraryVersion(nullptr);
    {
        CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, true,
                               "127.0.0.1", nullptr);
        DialogFixture ui(dialog);
        QVERIFY(ui.complete());
        QVERIFY(ui.version->text().isEmpty());
    }
    OrvaneFake::reset();
}

void tst_CSettingsDialog::logoAndVersionArePainted()
{
    OrvaneFake::reset();
    OrvaneFake::setLibraryVersion("orvane 1.0.0");
    CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, true, "127.0.0.1",
                           nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The rendered image is examined because the labels can hold the right content and still show
    // nothing on screen.
    const QImage image = dialog.grab().toImage();
    // Both labels sit on a tab page; rectangles in the dialog's coordinates.
    const auto placed = [&dialog](const QWidget *widget) {
        // A label's position is relative to its tab page, so its corner is mapped to the dialog,
        // whose coordinates the image uses.
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    };

    auto *logo = dialog.findChild<QLabel *>("label_6");
    auto *version = dialog.findChild<QLabel *>("label_libversion");
    QVERIFY(logo);
    QVERIFY(version);
    // The version text is centred: the label's corner shows the page.
    const QColor page = image.pixelColor(placed(version).topLeft() + QPoint(1, 1));

    // The logo is a built-in image: without it the label shows only the
    // page's own background.
    const QRect logoRect = placed(logo);
    int logoPixels = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so the loops include
    // them.
    for (int y = logoRect.top(); y <= logoRect.bottom(); ++y) {
        for (int x = logoRect.left(); x <= logoRect.right(); ++x)
            logoPixels += image.pixelColor(x, y) != page;
    }
    // More than a quarter of the label must differ from the page: for a label of 100 by 40 pixels
    // that is over 1000 of 4000. A few stray pixels do not pass for a logo.
    QVERIFY2(logoPixels > logo->width() * logo->height() / 4,
             qPrintable(QString::number(logoPixels)));

    // The version is written in mid grey; its strokes are the darkest pixels
    // of the label (a missing font would leave only the background).
    const QRect versionRect = placed(version);
    // Starts at white. If no pixel is darker, darkestColor stays an invalid colour with all parts
    // 0, and the check below fails.
    int darkest = 255;
    QColor darkestColor;
    for (int y = versionRect.top(); y <= versionRect.bottom(); ++y) {
        for (int x = versionRect.left(); x <= versionRect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // value() is the largest of the three colour parts, so a strongly coloured pixel does
            // not pass for a dark one.
            if (c.value() < darkest) {
                darkest = c.value();
                darkestColor = c;
            }
        }
    }
    // Each part may lie between 114 and 126, which leaves room for font smoothing while black text
    // or pale text still fails.
    QVERIFY2(qAbs(darkestColor.red() - 120) <= 6 && qAbs(darkestColor.green() - 120) <= 6 &&
                 qAbs(darkestColor.blue() - 120) <= 6,
             qPrintable(darkestColor.name()));
    OrvaneFake::reset();
}

// Every field of the display tab shows the value given and gives it back;
// only the field of the chosen kind of end time can be edited.
void tst_CSettingsDialog::displayTabRoundTrip()
{
    CSettingsDialog dialog(18153, 18150, true, "127.0.0.1");
    // A dialog that was given nothing returns the default settings, so pressing OK at once changes
    // nothing.
    QCOMPARE(dialog.displaySettings(), DisplaySettings());
    QVERIFY(!dialog.findChild<QWidget *>("timeEndTime")->isEnabled());
    QVERIFY(!dialog.findChild<QWidget *>("spinOverThreshold")->isEnabled());

    DisplaySettings d;
    d.endTime = DisplaySettings::EndTime::Daily;
    d.endTimeOfDay = QTime(17, 59, 30);
    // Set although the daily end time is chosen: the minute belongs to the other kind, and its
    // value has to survive while its field is locked.
    d.endMinute = 55;
    d.peakHold = true;
    d.peakHoldSeconds = 3.5;
    d.peakReadout = true;
    d.peakReadoutResetSeconds = 30;
    d.overMark = true;
    // A half step below zero: a field that takes only whole or positive numbers would not give it
    // back.
    d.overThresholdDb = -4.5;
    d.micWarningSeconds = 300;
    d.micFlashSeconds = 600;
    d.clockMaxErrorMs = 250;
    d.meterFramesPerSecond = 25;
    dialog.setDisplaySettings(d);
    // Compares the whole structure, so a field that is shown but not read back, or the reverse,
    // fails here.
    QCOMPARE(dialog.displaySettings(), d);
    QVERIFY(dialog.findChild<QWidget *>("timeEndTime")->isEnabled());
    QVERIFY(!dialog.findChild<QWidget *>("spinEndMinute")->isEnabled());
    // Locked in a new dialog and free now, because the over mark that it belongs to has been
    // switched on.
    QVERIFY(dialog.findChild<QWidget *>("spinOverThreshold")->isEnabled());
}

void tst_CSettingsDialog::displayFieldsNamed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");

    // Each row pairs a value field with the check box beside it, whose text has to serve as the
    // field's name.
    QTest::newRow("peak hold") << "spinPeakHold"
                               << "checkPeakHold";
    QTest::newRow("peak readout") << "spinReadoutReset"
                                  << "checkPeakReadout";
    QTest::newRow("over mark") << "spinOverThreshold"
                               << "checkOverMark";
}

// What a screen reader says for a value that stands beside a check box in
// place of a label.
void tst_CSettingsDialog::displayFieldsNamed()
{
    QFETCH(QString, field);
    QFETCH(QString, label);

    CSettingsDialog dialog(2000, 3000, false, "127.0.0.1", nullptr);
    auto *value = dialog.findChild<QAbstractSpinBox *>(field);
    auto *box = dialog.findChild<QCheckBox *>(label);
    QVERIFY(value && box);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(value);
    QVERIFY(face);
    // The role comes from the field's kind; a plain wrapper in its place would be announced
    // wrongly even with the right name.
    QCOMPARE(face->role(), QAccessible::SpinBox);
    // Compared with the box's own text, not with a fixed string, so rewording the form needs no
    // change here.
    QCOMPARE(face->text(QAccessible::Name), box->text());
}

// On Linux Qt names a combo box by its current text and gives its label as
// the one it is labelled by: that relation has to be there.
void tst_CSettingsDialog::endTimeComboLabelled()
{
    CSettingsDialog dialog(2000, 3000, false, "127.0.0.1", nullptr);
    auto *combo = dialog.findChild<QComboBox *>("comboEndTime");
    auto *label = dialog.findChild<QLabel *>("label_endTimeMode");
    QVERIFY(combo && label);
    // Asks for the objects that label the combo box. Each entry pairs an accessible object with
    // its kind of relation.
    const auto labels = QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label);
    // Its buddy label, beside the group box around it.
    QStringList names;
    for (const auto &relation : labels) {
        // Keeps only the relation to the real label; the group box's title would otherwise count
        // as a name too.
        if (relation.first->object() == label)
            names << relation.first->text(QAccessible::Name);
    }
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.first(), QStringLiteral("Mark the end time:"));
}

// Supplies main() with a QApplication, which the widgets need, and runs the tests. The include
// after it brings in the meta-object code for the class declared in this source file, without
// which its slots cannot be found.
QTEST_MAIN(tst_CSettingsDialog)
#include "tst_csettingsdialog.moc"
