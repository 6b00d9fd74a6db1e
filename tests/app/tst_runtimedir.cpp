// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "runtimedir.h"

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Tests that provideRuntimeDir() points XDG_RUNTIME_DIR at a private folder named after the user,
// refuses whatever else stands in that place, and keeps a value that is already set. init() moves
// TMPDIR into a fresh temporary folder and unsets XDG_RUNTIME_DIR before each test and data row,
// and cleanup() puts both back. runtimeName() builds the expected folder name from the user's
// passwd entry. The last test starts the real program and watches it from outside through its
// signal mask, its error output and the folder it leaves.
QString runtimeName()
{
    const passwd *pw = getpwuid(getuid());
    return QStringLiteral("runtime-") + QString::fromLocal8Bit(pw->pw_name);
}

// Uses lstat(), so a symbolic link is judged itself and not by its target. Only the nine
// permission bits are returned; -1 means the path cannot be examined, which no real mode equals.
int modeOf(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Reads the mask of caught signals that Linux keeps for each process. A process that is gone, or
// has no such line, gives false, so a caller can poll this.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (quint64(1) << (SIGTERM - 1));
    return false;
}
} // namespace

class tst_RuntimeDir : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void provideRuntimeDir_data();
    void provideRuntimeDir();
    void keepsTheSessionsFolder();
    void programStartsQuietly();

private:
    QTemporaryDir *temp = nullptr;
    QByteArray savedTmp;
    QByteArray savedRuntime;
};

void tst_RuntimeDir::init()
{
    savedTmp = qgetenv("TMPDIR");
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    temp = new QTemporaryDir;
    QVERIFY(temp->isValid());
    // QDir::tempPath() follows TMPDIR, so the folder is made inside the test's.
    qputenv("TMPDIR", QFile::encodeName(temp->path()));
    qunsetenv("XDG_RUNTIME_DIR");
}

void tst_RuntimeDir::cleanup()
{
    // Deleting the QTemporaryDir also removes what the test made inside it.
    delete temp;
    temp = nullptr;
    // A null array means the variable was not set before, so it is unset again rather than left
    // behind as an empty string.
    savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

void tst_RuntimeDir::provideRuntimeDir_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("used");

    QTest::newRow("missing: made private") << "missing" << true;
    QTest::newRow("ours, open to others: made private") << "open" << true;
    QTest::newRow("a symbolic link: left alone") << "symlink" << false;
    QTest::newRow("a file: left alone") << "file" << false;
    QTest::newRow("another user's folder: left alone") << "foreign" << false;
}

// The slot has the same name as the function under test, so the call below needs its leading ::,
// without which the slot would call itself. The "missing" row has no branch here because nothing
// is to be prepared for it.
void tst_RuntimeDir::provideRuntimeDir()
{
    QFETCH(QString, before);
    QFETCH(bool, used);
    const QString dir = temp->filePath(runtimeName());
    const QByteArray path = QFile::encodeName(dir);

    if (before == "open") {
        // The umask can take bits away from mkdir()'s mode; chmod() makes it exactly 0755.
        QVERIFY(mkdir(path.constData(), 0755) == 0 && chmod(path.constData(), 0755) == 0);
    } else if (before == "symlink") {
        QVERIFY(QDir(temp->path()).mkdir("elsewhere"));
        QVERIFY(QFile::link(temp->filePath("elsewhere"), dir));
    } else if (before == "file") {
        QFile file(dir);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (before == "foreign") {
        if (getuid() != 0)
            QSKIP("needs root to give a folder to another user");
        // The mode is already 0700, so the owner is the only thing that can make this folder
        // unacceptable.
        QVERIFY(mkdir(path.constData(), 0700) == 0 && chown(path.constData(), 65534, 65534) == 0);
    }

    ::provideRuntimeDir();

    if (used) {
        QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), path);
        QCOMPARE(modeOf(dir), 0700);
    } else {
        QVERIFY2(!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), qgetenv("XDG_RUNTIME_DIR"));
    }
}

void tst_RuntimeDir::keepsTheSessionsFolder()
{
    // The value must survive unchanged, and no folder may appear in the temporary one.
    qputenv("XDG_RUNTIME_DIR", "/run/user/session");
    ::provideRuntimeDir();
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/session"));
    QVERIFY(!QFileInfo::exists(temp->filePath(runtimeName())));
}

// The real program, started without a session's runtime folder, says
// nothing about it: Qt's warning comes from the application's construction,
// which is over once the program catches SIGTERM.
void tst_RuntimeDir::programStartsQuietly()
{
    QVERIFY2(QFileInfo::exists(TALVIX_METERS_EXECUTABLE), TALVIX_METERS_EXECUTABLE);
    QProcess meters;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", temp->path());
    // Keeps the started program away from the user's own configuration.
    env.insert("XDG_CONFIG_HOME", temp->filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    meters.setProcessEnvironment(env);
    meters.start(TALVIX_METERS_EXECUTABLE, QStringList());
    QVERIFY2(meters.waitForStarted(), qPrintable(meters.errorString()));
    // terminate() sends SIGTERM. Sent before the handler is in place, it would kill the program
    // instead of letting it leave with exit code 0.
    QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(meters.processId()), 10000);
    meters.terminate();
    QVERIFY(meters.waitForFinished(10000));
    QCOMPARE(meters.exitCode(), 0);

    const QByteArray errors = meters.readAllStandardError();
    QVERIFY2(!errors.contains("XDG_RUNTIME_DIR"), errors.constData());
    // The silence has to come with a private folder actually made by the program.
    QCOMPARE(modeOf(temp->filePath(runtimeName())), 0700);
}

QTEST_GUILESS_MAIN(tst_RuntimeDir)
#include "tst_runtimedir.moc"
