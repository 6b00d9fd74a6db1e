// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <csignal>
#include <memory>

namespace {

// Binding to port 0 makes the system pick an unused port. The socket closes on return, which frees
// the port for the program under test. Returns 0 if the bind fails.
quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return socket.localPort();
}

// The process that a lock file names, 0 while there is none.
qint64 lockHolder(const QString &lockFile)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The process id is on the first line. Text that is no number also gives 0, so a test that
    // polls this simply keeps waiting.
    return file.readLine().trimmed().toLongLong();
}

// Reads the whole file as bytes for before-and-after comparisons; a file that cannot be opened
// reads as empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The real meter bridge, started by the test with a settings folder of its
// own, on the offscreen platform.
class tst_Instances : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondStartIsRefused_data();
    void secondStartIsRefused();
    void profilesRunSideBySide();
    void lockOfKilledInstanceIsTakenOver();
    void badCommandLineTouchesNothing_data();
    void badCommandLineTouchesNothing();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void takesToolkitOptions();

private:
    // Path of a profile's settings inside the temporary folder, so it can be used only after
    // init() has created that folder.
    QString storeFile(const QString &storeName) const
    {
        return configHome->filePath(QStringLiteral("Zelmark/%1.conf").arg(storeName));
    }
    QString lockFile(const QString &storeName) const
    {
        return configHome->filePath(QStringLiteral("Zelmark/%1.instance.lock").arg(storeName));
    }
    // Free ports of its own, so that no instance binds a port in use.
    void prepareStore(const QString &storeName);
    QProcessEnvironment environment() const;
    // The returned pointer stays owned by the processes list and is valid until cleanup() clears
    // it.
    QProcess *start(const QStringList &arguments, const QProcessEnvironment &env);
    QProcess *start(const QStringList &arguments) { return start(arguments, environment()); }
    void stop(QProcess *meters);

    // Replaced by init() for each test and each data row; dropping the old one deletes its folder
    // from the disk.
    std::unique_ptr<QTemporaryDir> configHome;
    // Holds pointers rather than the processes themselves, so those handed out by start() stay
    // valid when the list grows.
    std::vector<std::unique_ptr<QProcess>> processes;
};

void tst_Instances::init()
{
    // Without the program every test would fail in a less obvious way; the message names the path
    // that was expected.
    QVERIFY2(QFileInfo::exists(TALVIX_METERS_EXECUTABLE), TALVIX_METERS_EXECUTABLE);
    configHome = std::make_unique<QTemporaryDir>();
    QVERIFY(configHome->isValid());
}

// Runs after a failed check too, so a program that a test left running does not outlive it. The
// wait lets the killed process end before its QProcess object is destroyed.
void tst_Instances::cleanup()
{
    for (auto &meters : processes) {
        if (meters->state() != QProcess::NotRunning) {
            meters->kill();
            meters->waitForFinished(5000);
        }
    }
    processes.clear();
}

void tst_Instances::prepareStore(const QString &storeName)
{
    // The destructor writes the values to disk at the end of this function, so a program started
    // afterwards finds them in the file.
    QSettings store(storeFile(storeName), QSettings::IniFormat);
    store.setValue("udp_send", int(freeUdpPort()));
    store.setValue("udp_recv", int(freeUdpPort()));
    store.setValue("remote_host", "127.0.0.1");
}

QProcessEnvironment tst_Instances::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program open its window without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Sends the settings and lock files to the temporary folder, away from those of the user who
    // runs the tests.
    env.insert("XDG_CONFIG_HOME", configHome->path());
    return env;
}

QProcess *tst_Instances::start(const QStringList &arguments, const QProcessEnvironment &env)
{
    auto meters = std::make_unique<QProcess>();
    meters->setProcessEnvironment(env);
    // Returns without waiting for the process, so callers must wait for its start, its end or its
    // lock file before they check anything.
    meters->start(TALVIX_METERS_EXECUTABLE, arguments);
    processes.push_back(std::move(meters));
    return processes.back().get();
}

void tst_Instances::stop(QProcess *meters)
{
    // A process that has ended has the id 0, and kill(0) would end the test's
    // own process group.
    QVERIFY(meters->processId() > 0);
    // SIGTERM asks for an orderly end: the program has to handle the signal and return 0, since
    // dying from it would not count as a normal exit.
    QCOMPARE(::kill(pid_t(meters->processId()), SIGTERM), 0);
    QVERIFY(meters->waitForFinished(10000));
    QCOMPARE(meters->exitStatus(), QProcess::NormalExit);
    QCOMPARE(meters->exitCode(), 0);
}

void tst_Instances::secondStartIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("storeName");
    QTest::addColumn<QString>("profile");

    // The default profile's file is the one the meter bridge always used.
    QTest::newRow("default profile") << QStringList{} << "Talvix Meters"
                                     << "default";
    QTest::newRow("named profile") << QStringList{"--profile", "studio2"} << "Talvix Meters-studio2"
                                   << "studio2";
}

void tst_Instances::secondStartIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, storeName);
    QFETCH(QString, profile);

    prepareStore(storeName);
    QProcess *first = start(arguments);
    QVERIFY(first->waitForStarted());
    // The first instance must own the lock before the second one starts; otherwise the two would
    // race, and either could be the one refused.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile(storeName)), first->processId(), 10000);
    // Both files are recorded while the first instance runs, to show later that the refused start
    // changed neither of them.
    const QByteArray storeBefore = contentsOf(storeFile(storeName));
    const QByteArray lockBefore = contentsOf(lockFile(storeName));

    QProcess *second = start(arguments);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // 2 means that the profile is in use; a bad command line ends with 1.
    QCOMPARE(second->exitCode(), 2);
    const QString said = QString::fromLocal8Bit(second->readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("already running with the profile \"%1\" (process %2)")
                               .arg(profile)
                               .arg(first->processId())),
             qPrintable(said));

    // The refusal must leave the first instance running, with its lock and settings byte for byte
    // the same.
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(contentsOf(lockFile(storeName)), lockBefore);
    QCOMPARE(contentsOf(storeFile(storeName)), storeBefore);
    stop(first);
}

void tst_Instances::profilesRunSideBySide()
{
    prepareStore("Talvix Meters");
    prepareStore("Talvix Meters-studio2");
    // Read back from the files, because prepareStore() does not return the ports it picked.
    const int defaultPort =
        QSettings(storeFile("Talvix Meters"), QSettings::IniFormat).value("udp_recv").toInt();
    const int studioPort = QSettings(storeFile("Talvix Meters-studio2"), QSettings::IniFormat)
                               .value("udp_recv")
                               .toInt();

    QProcess *plain = start({});
    QProcess *studio = start({"--profile", "studio2"});
    // Both locks are held before either instance is stopped, which shows that the two profiles run
    // at the same time.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile("Talvix Meters")), plain->processId(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile("Talvix Meters-studio2")), studio->processId(),
                              10000);
    // Stopped before the files are examined, since the lock files disappear only when their
    // holders end.
    stop(plain);
    stop(studio);

    // prepareStore() writes just remote_host and the two ports; the other three keys must have
    // been added by the program.
    const QStringList keys{"current_screen", "geometry",          "remote_host",
                           "udp_recv",       "use_default_ports", "udp_send"};
    QSettings plainStore(storeFile("Talvix Meters"), QSettings::IniFormat);
    QSettings studioStore(storeFile("Talvix Meters-studio2"), QSettings::IniFormat);
    for (const QString &key : keys) {
        QVERIFY2(plainStore.contains(key), qPrintable(key));
        QVERIFY2(studioStore.contains(key), qPrintable(key));
    }
    // Each file still has the port it was prepared with, so neither instance wrote its settings
    // into the other's file.
    QCOMPARE(plainStore.value("udp_recv").toInt(), defaultPort);
    QCOMPARE(studioStore.value("udp_recv").toInt(), studioPort);
    // Nothing else appeared beside them: the lock files go with their holders.
    QCOMPARE(QDir(configHome->filePath("Zelmark")).entryList(QDir::Files),
             (QStringList{"Talvix Meters-studio2.conf", "Talvix Meters.conf"}));
}

void tst_Instances::lockOfKilledInstanceIsTakenOver()
{
    prepareStore("Talvix Meters");
    QProcess *killed = start({});
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile("Talvix Meters")), killed->processId(), 10000);
    // Saved now because processId() is 0 once the process has ended.
    const qint64 killedPid = killed->processId();
    // SIGKILL cannot be caught, so the program gets no chance to remove its lock file.
    QCOMPARE(::kill(pid_t(killedPid), SIGKILL), 0);
    QVERIFY(killed->waitForFinished(10000));
    // Makes sure that a stale lock really is left behind; without it the next start would have
    // nothing to take over.
    QCOMPARE(lockHolder(lockFile("Talvix Meters")), killedPid);

    QProcess *next = start({});
    // The lock must now name the new process, not merely exist.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile("Talvix Meters")), next->processId(), 10000);
    QCOMPARE(next->state(), QProcess::Running);
    stop(next);
}

void tst_Instances::badCommandLineTouchesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    // The messages quote the rejected value, so each row also shows that the right argument was
    // blamed.
    QTest::newRow("profile leading out")
        << QStringList{"--profile", "../../escape"} << "Invalid profile name '../../escape'";
    QTest::newRow("profile as a path")
        << QStringList{"--profile=/tmp/x"} << "Invalid profile name '/tmp/x'";
    QTest::newRow("screen") << QStringList{"--screen", "two"} << "Invalid screen number 'two'";
    QTest::newRow("unknown option") << QStringList{"--kiosk"} << "kiosk";
}

void tst_Instances::badCommandLineTouchesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);

    // No settings are prepared here, so the folder is empty at the start and whatever appears in
    // it comes from the program.
    QProcess *meters = start(arguments);
    QVERIFY(meters->waitForFinished(10000));
    QCOMPARE(meters->exitStatus(), QProcess::NormalExit);
    QCOMPARE(meters->exitCode(), 1);
    const QString error = QString::fromLocal8Bit(meters->readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    // Neither a settings file, a lock file nor even their folder may be created before the
    // arguments have been accepted.
    QVERIFY(QDir(configHome->path()).isEmpty());
}

// Over ssh or in a packaging script there is no display, and the GUI
// application would abort: the command line is answered before it exists.
void tst_Instances::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("exitCode");
    // This and the next column give a part of the output, not the whole of it.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("help") << QStringList{"--help"} << "C.UTF-8" << 0 << "--profile <name>"
                          << "";
    QTest::newRow("help in German")
        << QStringList{"--help"} << "de_DE.UTF-8" << 0 << "Aussteuerungsanzeige"
        << "";
    QTest::newRow("version") << QStringList{"--version"} << "C.UTF-8" << 0
                             << "Talvix Meters " TALVIX_VERSION "\n"
                             << "";
    // The xcb platform would need a display, so an answer here shows that the toolkit's options
    // were skipped over and not acted on.
    QTest::newRow("version after Qt's options")
        << QStringList{"-platform", "xcb",         "-style",    "Fusion",
                       "-geometry", "300x200+0+0", "--reverse", "-v"}
        << "C.UTF-8" << 0 << "Talvix Meters " TALVIX_VERSION << "";
    QTest::newRow("unknown option") << QStringList{"--kiosk"} << "C.UTF-8" << 1 << ""
                                    << "talvix-meters: Unknown option 'kiosk'.";
    QTest::newRow("invalid profile") << QStringList{"--profile", "a b"} << "C.UTF-8" << 1 << ""
                                     << "Invalid profile name 'a b'";
    QTest::newRow("invalid profile in German")
        << QStringList{"--profile", "a b"} << "de_DE.UTF-8" << 1 << ""
        << "Ungültiger Profilname 'a b'";
}

void tst_Instances::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment env = environment();
    // Removes the offscreen platform that environment() sets, along with the displays. The
    // language variables go because they take precedence over LANG and would override the row's
    // choice.
    for (const char *name :
         {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", lang);
    QProcess *meters = start(arguments, env);
    QVERIFY(meters->waitForFinished(10000));
    // Both languages in the table use UTF-8, so the output is decoded as such whatever the locale
    // of the test itself.
    const QString said = QString::fromUtf8(meters->readAllStandardError());
    QCOMPARE(meters->exitStatus(), QProcess::NormalExit);
    // Not a QCOMPARE, so that a wrong exit code is reported with what the program said.
    QVERIFY2(meters->exitCode() == exitCode, qPrintable(said));
    QVERIFY2(QString::fromUtf8(meters->readAllStandardOutput()).contains(out), qPrintable(out));
    QVERIFY2(said.contains(err), qPrintable(said));
    QVERIFY(QDir(configHome->path()).isEmpty());
}

// The toolkit's own options, which the help is answered without, still reach
// the toolkit when the window runs.
void tst_Instances::takesToolkitOptions()
{
    prepareStore("Talvix Meters-qt");
    QProcess *meters = start({"-platform", "offscreen", "-style", "Fusion", "-geometry",
                              "300x200+0+0", "--profile", "qt", "-reverse"});
    QVERIFY(meters->waitForStarted());
    // Kept from the start, because processId() turns 0 when the process ends, and 0 is also what
    // lockHolder() returns when there is no lock file.
    const qint64 pid = meters->processId();
    // Holding the lock of profile "qt" shows that --profile was recognised among the toolkit's
    // options and that the program went on to run.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockFile("Talvix Meters-qt")), pid, 10000);
    stop(meters);
}

QTEST_MAIN(tst_Instances)
#include "tst_instances.moc"
