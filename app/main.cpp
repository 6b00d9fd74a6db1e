#include "mainwindow.h"
#include "translator.h"
#include "unixsignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Only takes effect before the application object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Everything here paints with the raster engine. Left alone, the X11
    // platform plugin probes OpenGL at start and maps the GL driver (over
    // 40 MB with a software renderer) for nothing. A user's own choice wins.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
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
