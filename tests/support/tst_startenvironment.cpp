// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QGuiApplication>
#include <QWidget>

// A test process starts as the program does: on a real X server it loads no
// GL integration and no GL driver, whatever the machine has installed.
class tst_StartEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void noGlOnX11();
};

void tst_StartEnvironment::noGlOnX11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (tst_startenvironment_x11)");
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Qt's GUI library links the GL dispatch libraries; a driver behind them
    // is loaded only by a GL integration.
    for (const char *module : {"xcb-glx-integration", "xcb-egl-integration", "libGLX_", "libEGL_",
                               "_dri.so", "libglapi"})
        QVERIFY2(!mapped.contains(module), module);
}

QTEST_MAIN(tst_StartEnvironment)
#include "tst_startenvironment.moc"
