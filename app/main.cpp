#include "mainwindow.h"
#include "translator.h"
#include "unixsignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Only takes effect before the application object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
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
