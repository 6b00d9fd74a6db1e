// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "runtimedir.h"
#include "translator.h"
#include "unixsignals.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
    // Only takes effect before the application object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Everything here paints with the raster engine. Left alone, the X11
    // platform plugin probes OpenGL at start and maps the GL driver (over
    // 40 MB with a software renderer) for nothing. A user's own choice wins.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#ifdef __GLIBC__
    // Every rescale frees and allocates window-sized images. Once glibc has
    // seen one freed, it raises its mmap threshold and serves the next ones
    // from the heap, which keeps the freed memory: 7 MB more for good at
    // 1920 x 1080 after the first change of artwork. A fixed threshold keeps
    // large images in mappings that go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    provideRuntimeDir();
    QApplication app(argc, argv);
    // Lets Wayland desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zelmark.TalvixMeters"));
    quitEventLoopOnSignals();
    installTranslators(app);

    int code = 0;
    {
        // Destroyed before the application: the destructor saves the settings
        // and closes the console link, and both still need the application.
        MainWindow window;
        window.show();
        code = app.exec();
    }
    return code;
}
