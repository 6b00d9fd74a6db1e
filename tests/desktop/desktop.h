// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

inline quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return socket.localPort();
}

// An X server of the test's own (Xvfb), on a display number it picks itself.
// It never resets: by default an X server resets as its last client leaves,
// and ends the connection of a client that comes in meanwhile, such as the
// program started again right after the one before has gone.
class XServer
{
public:
    // Empty on failure.
    QString start(QSize size, const QStringList &moreArguments = {})
    {
        process.start(QStringLiteral("Xvfb"),
                      QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                  QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-noreset")} +
                          moreArguments);
        if (!process.waitForStarted(5000))
            return QString();
        // Xvfb writes the number once it accepts clients.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(10000))
                return QString();
        }
        display = QLatin1Char(':') + QString::fromLatin1(process.readLine().trimmed());
        return display;
    }
    // As a crashing server goes: at once, nothing said to its clients.
    void kill()
    {
        // An ended process has the id 0, and kill(0) would hit the test itself.
        if (process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }
    ~XServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                kill();
        }
    }

    QString display;
    QProcess process;
};

// The real program's environment on an X display, with a settings folder of
// the test's own. Everything else it sets up itself, as it does anywhere.
inline QProcessEnvironment programEnvironment(const QString &display, const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return env;
}

// Starts the real program on an X display of the test's own, with a
// settings folder of the test's own, its stderr collected into said.
inline bool startOnDisplay(QProcess &meters, const QString &display, const QString &configHome,
                           QByteArray &said, const QStringList &arguments = {})
{
    QObject::connect(&meters, &QProcess::readyReadStandardError, &meters,
                     [&] { said += meters.readAllStandardError(); });
    meters.setProcessEnvironment(programEnvironment(display, configHome));
    meters.start(QStringLiteral(TALVIX_METERS_EXECUTABLE), arguments);
    return meters.waitForStarted(5000);
}

// Runs an X client to its end; its standard output.
inline QByteArray runOn(const QString &display, const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The visible top-level window of a process, 0 while there is none.
inline qulonglong windowOf(const QString &display, qint64 pid)
{
    const QByteArray ids = runOn(display, QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pid)});
    return ids.split('\n').value(0).toULongLong();
}

inline QRect geometryOf(const QString &display, qulonglong window)
{
    QRect r;
    const QByteArray shell = runOn(
        display, QStringLiteral("xdotool"),
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    for (const QByteArray &line : shell.split('\n')) {
        const QList<QByteArray> kv = line.split('=');
        if (kv.size() != 2)
            continue;
        const int v = kv.at(1).toInt();
        if (kv.at(0) == "X")
            r.moveLeft(v);
        else if (kv.at(0) == "Y")
            r.moveTop(v);
        else if (kv.at(0) == "WIDTH")
            r.setWidth(v);
        else if (kv.at(0) == "HEIGHT")
            r.setHeight(v);
    }
    return r;
}

// The whole screen, read with xwd (quick, where ImageMagick takes a second).
// Only the layout of a 24-bit TrueColor screen is understood; anything else
// gives a null image.
inline QImage screenshot(const QString &display)
{
    const QByteArray xwd =
        runOn(display, QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    const auto field = [&xwd](int index) -> quint32 {
        if (xwd.size() < 4 * (index + 1))
            return 0;
        const auto *p = reinterpret_cast<const uchar *>(xwd.constData()) + 4 * index;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    };
    const quint32 headerSize = field(0);
    const int width = int(field(4));
    const int height = int(field(5));
    const quint32 byteOrder = field(7);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    const qint64 start = qint64(headerSize) + 12 * qint64(colours);
    // xwd names 24 or 32 bits per pixel for the same layout; the line length
    // tells how many bytes a pixel takes.
    const int stride = width > 0 ? int(bytesPerLine) / width : 0;
    if (field(1) != 7 || field(2) != 2 || field(3) != 24 || byteOrder != 0 ||
        field(14) != 0xff0000 || (stride != 3 && stride != 4) ||
        start + qint64(bytesPerLine) * height > xwd.size())
        return QImage();
    // Least significant byte first: blue, green, red.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *line =
            reinterpret_cast<const uchar *>(xwd.constData()) + start + qint64(bytesPerLine) * y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, line += stride)
            out[x] = qRgb(line[2], line[1], line[0]);
    }
    return image;
}

// A Wayland compositor of the test's own: weston's headless backend, drawing
// into memory, with one output of the given size.
class Weston
{
public:
    // The socket's name (WAYLAND_DISPLAY), empty on failure.
    QString start(QSize size)
    {
        // Wayland clients refuse a runtime folder that others may read.
        if (!runtime.isValid() ||
            !QFile::setPermissions(runtime.path(),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QString();
        socket = QStringLiteral("talvix-test-%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // --debug lets weston-screenshooter take pictures.
        process.start(
            QStringLiteral("weston"),
            {QStringLiteral("--debug"), QStringLiteral("--no-config"),
             QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket,
             QStringLiteral("--width=%1").arg(size.width()),
             QStringLiteral("--height=%1").arg(size.height()), QStringLiteral("--use-pixman")});
        if (!process.waitForStarted(5000))
            return QString();
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(runtime.filePath(socket + QStringLiteral(".lock"))) ||
               !QFile::exists(runtime.filePath(socket))) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return QString();
            QTest::qWait(20);
        }
        return socket;
    }
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // The one setting beyond the program's own start: the window paints
        // into shared memory, but Qt's default buffer integration would still
        // load the machine's EGL driver, which is unloaded at exit with memory
        // only its globals held, and the leak checker then reports that memory
        // from a module it can no longer name. The program does not set it:
        // Qt 5 warns about "none" at every start.
        env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QStringLiteral("none"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }
    QImage screenshot()
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setProcessEnvironment(clientEnvironment());
        shooter.setWorkingDirectory(folder.path());
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
        if (!shooter.waitForFinished(10000))
            return QImage();
        const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
        if (shots.isEmpty())
            return QImage();
        return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }
    ~Weston()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    QTemporaryDir runtime;
    QString socket;
    QProcess process;
};
