// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "startoptions.h"

// Passes argument lists directly to CommandLine::parse, without starting the program, and checks
// the action and options that come back. Each table row holds the arguments without the program
// name, which parse() puts in front. What is compared depends on the action: a failure must carry
// a text, a run must carry the right profile, window mode and screen, and for help and version the
// action alone counts.
Q_DECLARE_METATYPE(CommandLine::Action)

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesEveryOption();
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("fullscreen"); // -1 not given, 0 windowed, 1 full screen
    // -1 when none is given, the same value that the parsed options hold.
    QTest::addColumn<int>("screen");

    const auto run = CommandLine::Run;
    const auto fail = CommandLine::Fail;
    QTest::newRow("nothing") << QStringList{} << run << "default" << -1 << -1;
    QTest::newRow("profile") << QStringList{"--profile", "studio2"} << run << "studio2" << -1 << -1;
    QTest::newRow("profile=") << QStringList{"--profile=Studio_B.2-x"} << run << "Studio_B.2-x"
                              << -1 << -1;
    // A repeated option is no error; the later value replaces the earlier one.
    QTest::newRow("last profile counts")
        << QStringList{"--profile", "a", "--profile", "b"} << run << "b" << -1 << -1;
    // 32 characters is the longest name accepted; the row with 33 tests the other side of the
    // limit.
    QTest::newRow("profile of 32")
        << QStringList{"--profile", QString(32, 'p')} << run << QString(32, 'p') << -1 << -1;
    QTest::newRow("kiosk on screen 1")
        << QStringList{"--fullscreen", "--screen", "1"} << run << "default" << 1 << 1;
    QTest::newRow("windowed") << QStringList{"--windowed"} << run << "default" << 0 << -1;
    QTest::newRow("help") << QStringList{"--help"} << CommandLine::ShowHelp << "default" << -1
                          << -1;
    QTest::newRow("version") << QStringList{"-v"} << CommandLine::ShowVersion << "default" << -1
                             << -1;

    // A profile name becomes part of a file name: nothing that could lead
    // out of the settings folder or hide the file.
    for (const char *name : {"../x", "..", ".", "a/b", "/etc/passwd", ".hidden", "-x", "a b",
                             "a\\b", "\xc3\xa4", "a\nb"})
        QTest::addRow("profile '%s'", QByteArray(name).toPercentEncoding("./\\").constData())
            << QStringList{"--profile", QString::fromUtf8(name)} << fail << "" << -1 << -1;
    QTest::newRow("empty profile") << QStringList{"--profile", ""} << fail << "" << -1 << -1;
    QTest::newRow("profile of 33")
        << QStringList{"--profile", QString(33, 'p')} << fail << "" << -1 << -1;
    QTest::newRow("profile without name") << QStringList{"--profile"} << fail << "" << -1 << -1;
    // The two options contradict each other, so the parser refuses them instead of letting the
    // last one win.
    QTest::newRow("both modes") << QStringList{"--fullscreen", "--windowed"} << fail << "" << -1
                                << -1;
    QTest::newRow("screen not a number")
        << QStringList{"--screen", "left"} << fail << "" << -1 << -1;
    // -1 stands for "no screen given" in the options, so it must not get in as a number typed by
    // the user.
    QTest::newRow("negative screen") << QStringList{"--screen=-1"} << fail << "" << -1 << -1;
    QTest::newRow("unknown option") << QStringList{"--kiosk"} << fail << "" << -1 << -1;
    // A bare word is refused, not taken as a profile name.
    QTest::newRow("argument") << QStringList{"studio2"} << fail << "" << -1 << -1;

    // Qt's own options, with their values, are the toolkit's: read before the
    // GUI exists, they must not be taken for ours.
    QTest::newRow("Qt's -platform and -style")
        << QStringList{"-platform", "xcb", "-style", "Fusion", "--profile", "b"} << run << "b" << -1
        << -1;
    QTest::newRow("Qt's options with two dashes and =")
        << QStringList{"--platform", "offscreen", "-style=fusion", "--reverse", "--fullscreen"}
        << run << "default" << 1 << -1;
    QTest::newRow("a geometry's value is not an argument")
        << QStringList{"-geometry", "986x650+0+0", "--screen", "1"} << run << "default" << -1 << 1;
    // The word after -title is its value, so full screen stays "not given" here.
    QTest::newRow("a title that looks like an option")
        << QStringList{"-title", "--fullscreen"} << run << "default" << -1 << -1;
    // Toolkit options must match as whole words: one letter more than -platform makes it unknown.
    QTest::newRow("a word that Qt does not know")
        << QStringList{"-platforms"} << fail << "" << -1 << -1;
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, profile);
    QFETCH(int, fullscreen);
    QFETCH(int, screen);

    // The first element is the program's name, as in argv, so the row's own arguments start at the
    // second.
    const CommandLine line = CommandLine::parse(QStringList{"talvix-meters"} + arguments);
    QCOMPARE(line.action, action);
    // The options of a failed parse are not looked at; the user needs to be told why, so the text
    // must not be empty.
    if (action == CommandLine::Fail) {
        QVERIFY(!line.text.isEmpty());
        return;
    }
    if (action != CommandLine::Run)
        return;
    QCOMPARE(line.options.profile.name(), profile);
    // The mode is optional: -1 in the row means that it holds no value. A mismatch ends the test
    // here, so the value is read below only when there is one.
    QCOMPARE(line.options.fullscreen.has_value(), fullscreen >= 0);
    if (fullscreen >= 0)
        QCOMPARE(*line.options.fullscreen, fullscreen == 1);
    QCOMPARE(line.options.screen, screen);
}

void tst_CommandLine::helpNamesEveryOption()
{
    // The help is returned as text by the parser, so it can be checked without running the program
    // or capturing its output.
    const QString help = CommandLine::parse({"talvix-meters", "--help"}).text;
    for (const char *option :
         {"--help", "--version", "--profile <name>", "--fullscreen", "--windowed", "--screen <n>"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
