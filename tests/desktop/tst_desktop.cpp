// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

const QSize designSize(986, 650);

// The window's normal geometry as saveGeometry() stores it: after the magic
// number, the version and the frame geometry.
QRect storedPlace(const QString &storeFile)
{
    const QByteArray bytes =
        QSettings(storeFile, QSettings::IniFormat).value("geometry").toByteArray();
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    stream >> magic >> major >> minor >> frame >> normal;
    return magic == 0x1D9D0CB ? normal : QRect();
}

// Share of the pixels in the given rows whose colour differs by more than a
// few levels in any channel; antialiasing and two scalings differ by less.
double differingShare(const QImage &a, const QImage &b, int firstRow, int endRow)
{
    int differing = 0;
    int all = 0;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = qMax(qAbs(qRed(p) - qRed(q)),
                               qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            differing += d > 24;
            ++all;
        }
    }
    return all ? double(differing) / all : 1.0;
}

// How much of the form, on a 1024 x 600 screen, differs from the design
// scaled down to fit it: 0 when all of it shows, as a share of the compared
// area.
double smallScreenDifference(const QImage &shot, const QImage &design)
{
    const QSize small(1024, 600);
    if (shot.size() != small)
        return 1.0;
    // Scaled by the height, centred: 910 x 600 at x = 57.
    const int width = small.height() * designSize.width() / designSize.height();
    QImage expected(small, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        p.drawImage(
            (small.width() - width) / 2, 0,
            design.scaled(width, small.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Outside the clocks, which move, and the title band, whose "no console"
    // state says since when: the meter tops above the clocks, the module
    // strip, its captions and the footer below them.
    const int bandBottom = 54 * small.height() / designSize.height();
    const int clockTop = 80 * small.height() / designSize.height();
    const int clockBottom = 500 * small.height() / designSize.height();
    const QRect artwork((small.width() - width) / 2, 0, width, small.height());
    // Compared in blocks of 8 x 8 pixels: the legends are set at a smaller
    // size than the scaled design shows them, so their edges differ.
    const auto blocks = [&artwork](const QImage &image) {
        return image.copy(artwork).scaled(artwork.size() / 8, Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
    };
    const QImage expectedBlocks = blocks(expected);
    const QImage a = blocks(shot);
    return qMax(differingShare(a, expectedBlocks, bandBottom / 8 + 1, clockTop / 8),
                differingShare(a, expectedBlocks, clockBottom / 8, a.height()));
}

} // namespace

class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeSurvivesKilledServer();
    void placeKeptWithoutWindowManager_data();
    void placeKeptWithoutWindowManager();
    void kioskShowsWholeForm_data();
    void kioskShowsWholeForm();
    void refusalSaysSoOnScreen_data();
    void refusalSaysSoOnScreen();
    void kioskOnWayland();

private:
    QString storeFile() const { return configHome->filePath("Zelmark/Talvix Meters.conf"); }
    QProcess *startMeters(const QString &display, const QStringList &arguments = {});
    void stop(QProcess *meters);
    qulonglong waitForWindow(const QString &display, QProcess *meters);

    QImage designPicture();

    std::unique_ptr<QTemporaryDir> configHome;
    std::vector<std::unique_ptr<QProcess>> processes;
    QImage design;
};

void tst_Desktop::initTestCase()
{
    QVERIFY2(QFileInfo::exists(TALVIX_METERS_EXECUTABLE), TALVIX_METERS_EXECUTABLE);
    // scripts/setup installs them.
    for (const char *tool : {"Xvfb", "xdotool", "xwd"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
}

void tst_Desktop::init()
{
    configHome = std::make_unique<QTemporaryDir>();
    QVERIFY(configHome->isValid());
    QSettings store(storeFile(), QSettings::IniFormat);
    store.setValue("udp_send", int(freeUdpPort()));
    store.setValue("udp_recv", int(freeUdpPort()));
    store.setValue("remote_host", "127.0.0.1");
}

void tst_Desktop::cleanup()
{
    for (auto &meters : processes) {
        if (meters->state() != QProcess::NotRunning) {
            meters->kill();
            meters->waitForFinished(5000);
        }
    }
    processes.clear();
}

QProcess *tst_Desktop::startMeters(const QString &display, const QStringList &arguments)
{
    auto meters = std::make_unique<QProcess>();
    meters->setProcessEnvironment(programEnvironment(display, configHome->path()));
    meters->start(TALVIX_METERS_EXECUTABLE, arguments);
    processes.push_back(std::move(meters));
    return processes.back().get();
}

void tst_Desktop::stop(QProcess *meters)
{
    // An ended process has the id 0: kill(0) would end the test's own group.
    QVERIFY(meters->processId() > 0);
    QCOMPARE(::kill(pid_t(meters->processId()), SIGTERM), 0);
    QVERIFY(meters->waitForFinished(10000));
    QCOMPARE(meters->exitCode(), 0);
}

qulonglong tst_Desktop::waitForWindow(const QString &display, QProcess *meters)
{
    // QTRY_ cannot hand back a value. A sanitized build that starts while
    // the other tests load every core may take many seconds to map its window.
    QDeadlineTimer deadline(60000);
    qulonglong window = 0;
    while (!(window = windowOf(display, meters->processId())) && !deadline.hasExpired() &&
           meters->state() != QProcess::NotRunning)
        QTest::qWait(50);
    if (!window) {
        qWarning("talvix-meters showed no window (%s, exit code %d); it said: %s",
                 meters->state() == QProcess::NotRunning ? "ended" : "still running",
                 meters->exitCode(), meters->readAllStandardError().constData());
    }
    return window;
}

void tst_Desktop::placeSurvivesKilledServer()
{
    const QRect moved(200, 150, 1100, 700);
    {
        XServer x;
        const QString display = x.start(QSize(1600, 1000));
        QVERIFY(!display.isEmpty());
        QProcess *meters = startMeters(display);
        const qulonglong window = waitForWindow(display, meters);
        QVERIFY(window);

        // As a user drags and sizes it; no window manager stands between.
        runOn(display, "xdotool", {"windowmove", QString::number(window), "200", "150"});
        runOn(display, "xdotool", {"windowsize", QString::number(window), "1100", "700"});
        QTRY_COMPARE(geometryOf(display, window), moved);
        QTRY_COMPARE_WITH_TIMEOUT(storedPlace(storeFile()), moved, 10000);

        x.kill();
        QVERIFY(meters->waitForFinished(10000));
        // Qt says "The X11 connection broke" and exits, or a write to the
        // dead connection ends it with SIGPIPE first: no destructor runs.
        QVERIFY(meters->exitStatus() == QProcess::CrashExit || meters->exitCode() != 0);
    }

    // A new desktop: the next start (which also finds the dead instance's
    // lock) opens where the last change left the window.
    XServer x;
    const QString display = x.start(QSize(1600, 1000));
    QVERIFY(!display.isEmpty());
    QProcess *meters = startMeters(display);
    const qulonglong window = waitForWindow(display, meters);
    QVERIFY(window);
    QTRY_COMPARE(geometryOf(display, window), moved);
    stop(meters);
}

void tst_Desktop::placeKeptWithoutWindowManager_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::newRow("top left corner") << QPoint(0, 0);
    QTest::newRow("top edge") << QPoint(300, 0);
    QTest::newRow("left edge, lower") << QPoint(0, 120);
}

// Start after start, with nobody moving it, the window stays where it was:
// the place read is the place written.
void tst_Desktop::placeKeptWithoutWindowManager()
{
    QFETCH(QPoint, place);
    const QRect expected(place, designSize);
    XServer x;
    const QString display = x.start(QSize(1600, 1000));
    QVERIFY(!display.isEmpty());
    for (int start = 1; start <= 3; ++start) {
        QProcess *meters = startMeters(display);
        const qulonglong window = waitForWindow(display, meters);
        QVERIFY(window);
        if (start == 1)
            runOn(display, "xdotool",
                  {"windowmove", QString::number(window), QString::number(place.x()),
                   QString::number(place.y())});
        QTRY_COMPARE(geometryOf(display, window), expected);
        stop(meters);
        QCOMPARE(storedPlace(storeFile()), expected);
    }
}

QImage tst_Desktop::designPicture()
{
    if (!design.isNull())
        return design;
    // The form at its design size on a screen of that size, no console: the
    // picture that a small screen must show, scaled down.
    XServer x;
    const QString display = x.start(designSize);
    QProcess *meters = startMeters(display, {"--profile", "reference"});
    if (display.isEmpty() || !waitForWindow(display, meters))
        return QImage();
    // QTRY_ cannot hand back a value.
    QImage shot;
    QDeadlineTimer deadline(10000);
    while ((shot = screenshot(display)).pixel(480, 620) == qRgb(0, 0, 0) && !deadline.hasExpired())
        QTest::qWait(50);
    stop(meters);
    design = shot;
    return design;
}

void tst_Desktop::kioskShowsWholeForm_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("wholeForm");

    QTest::newRow("kiosk") << QStringList{"--fullscreen"} << QRect(0, 0, 1024, 600) << true;
    // The windowed mode keeps the design as its smallest size; the bottom of
    // the form, and what compares there, lies off the screen.
    QTest::newRow("windowed") << QStringList{} << QRect(QPoint(0, 0), designSize) << false;
}

void tst_Desktop::kioskShowsWholeForm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QRect, geometry);
    QFETCH(bool, wholeForm);

    const QImage design = designPicture();
    QCOMPARE(design.size(), designSize);

    XServer x;
    const QSize small(1024, 600);
    const QString display = x.start(small);
    QVERIFY(!display.isEmpty());
    QProcess *meters = startMeters(display, arguments);
    const qulonglong window = waitForWindow(display, meters);
    QVERIFY(window);
    QTRY_COMPARE(geometryOf(display, window), geometry);

    const auto share = [&](const QImage &shot) { return smallScreenDifference(shot, design); };
    if (wholeForm) {
        QTRY_VERIFY2_WITH_TIMEOUT(share(screenshot(display)) < 0.05,
                                  qPrintable(QString::number(share(screenshot(display)))), 10000);
    } else {
        QTest::qWait(500);
        const double differing = share(screenshot(display));
        QVERIFY2(differing > 0.3, qPrintable(QString::number(differing)));
    }
    stop(meters);
}

// Started from a menu or an autostart entry, nobody reads stderr: a refusal
// is also shown on the screen, and waits for its OK.
void tst_Desktop::refusalSaysSoOnScreen_data()
{
    QTest::addColumn<bool>("secondInstance");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("already running") << true << QStringList{} << QByteArray("already running") << 2;
    QTest::newRow("invalid profile")
        << false << QStringList{"--profile", "studio 2"} << QByteArray("Invalid profile name") << 1;
}

void tst_Desktop::refusalSaysSoOnScreen()
{
    QFETCH(bool, secondInstance);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    QFETCH(int, exitCode);

    XServer x;
    const QString display = x.start(QSize(1280, 800));
    QVERIFY(!display.isEmpty());
    QProcess *first = secondInstance ? startMeters(display) : nullptr;
    if (first)
        QVERIFY(waitForWindow(display, first));

    QProcess *refused = startMeters(display, arguments);
    const qulonglong box = waitForWindow(display, refused);
    QVERIFY(box);
    QByteArray stderrText;
    QTRY_VERIFY2((stderrText += refused->readAllStandardError()).contains(said),
                 stderrText.constData());
    QCOMPARE(refused->state(), QProcess::Running);
    runOn(display, "xdotool", {"windowfocus", "--sync", QString::number(box)});
    runOn(display, "xdotool", {"key", "Return"});
    QVERIFY(refused->waitForFinished(10000));
    QCOMPARE(refused->exitCode(), exitCode);
    if (first) {
        QCOMPARE(first->state(), QProcess::Running);
        stop(first);
    } else {
        QVERIFY(!QFileInfo::exists(configHome->filePath("Zelmark/Talvix Meters-studio 2.conf")));
    }
}

void tst_Desktop::kioskOnWayland()
{
    for (const char *tool : {"weston", "weston-screenshooter"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    const QImage design = designPicture();
    QCOMPARE(design.size(), designSize);

    Weston weston;
    QVERIFY(!weston.start(QSize(1024, 600)).isEmpty());
    auto meters = std::make_unique<QProcess>();
    QProcessEnvironment env = weston.clientEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome->path());
    meters->setProcessEnvironment(env);
    meters->start(TALVIX_METERS_EXECUTABLE, {"--fullscreen", "--screen", "0"});
    processes.push_back(std::move(meters));

    // Full screen without the frame that the desktop shell draws around a
    // normal window, the form scaled below its design size.
    QTRY_VERIFY2_WITH_TIMEOUT(
        smallScreenDifference(weston.screenshot(), design) < 0.05,
        qPrintable(QString::number(smallScreenDifference(weston.screenshot(), design))), 15000);
    stop(processes.back().get());
}

QTEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
