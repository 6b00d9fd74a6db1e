// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog on a small studio screen, run by ctest under Xvfb at
// 1024 x 600, once bare and once with a window manager that frames it.
#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTranslator>
#include <QWindow>

#include <memory>

#include "csettingsdialog.h"
#include "orvane_protocol.h"

namespace {
// The German of the program and of Qt's own buttons, as the program
// installs them for a German locale.
struct German
{
    German()
    {
        loaded = own.load(QStringLiteral(":/translations/talvix_de.qm")) &&
                 qt.load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        QCoreApplication::installTranslator(&own);
        QCoreApplication::installTranslator(&qt);
    }
    ~German()
    {
        QCoreApplication::removeTranslator(&qt);
        QCoreApplication::removeTranslator(&own);
    }
    QTranslator own;
    QTranslator qt;
    bool loaded = false;
};

bool managed()
{
    return !qEnvironmentVariableIsEmpty("XVFB_WINDOW_MANAGER");
}
} // namespace

class tst_CSettingsDialogScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsOnTheScreen_data();
    void fitsOnTheScreen();
};

void tst_CSettingsDialogScreen::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 600));
}

void tst_CSettingsDialogScreen::fitsOnTheScreen_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<QString>("tab");

    for (const bool german : {false, true}) {
        for (const bool kiosk : {true, false}) {
            for (const char *tab : {"tabConnection", "tabDisplay", "tabFeeds"})
                QTest::addRow("%s, over a %s window, %s", german ? "German" : "English",
                              kiosk ? "kiosk" : "framed", tab)
                    << german << kiosk << QString::fromLatin1(tab);
        }
    }
}

// Framed or not, the dialog stays inside the screen's free area with OK and
// Cancel on it; a page that has no room scrolls, and the dialog can be
// resized.
void tst_CSettingsDialogScreen::fitsOnTheScreen()
{
    QFETCH(bool, german);
    QFETCH(bool, kiosk);
    QFETCH(QString, tab);

    std::unique_ptr<German> translation;
    if (german) {
        translation = std::make_unique<German>();
        QVERIFY(translation->loaded);
    }

    // The meter bridge's window: all the screen without a frame, or the
    // design size in a frame, larger than this screen.
    QWidget window;
    if (kiosk) {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.setWindowState(Qt::WindowFullScreen);
    } else {
        window.resize(986, 650);
    }
    window.show();
    // A window manager on a machine under load can take many seconds to
    // map and frame a window.
    const int mapping = 30000;
    QVERIFY(QTest::qWaitForWindowExposed(&window, mapping));

    CSettingsDialog dialog(ORVANE_DEFAULT_SEND_PORT, ORVANE_DEFAULT_RECV_PORT, true,
                           QStringLiteral("127.0.0.1"), &window);
    QCOMPARE(dialog.windowTitle(),
             german ? QStringLiteral("Einstellungen") : QStringLiteral("Settings"));
    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *page = dialog.findChild<QWidget *>(tab);
    QVERIFY(tabs && page);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, mapping));
    tabs->setCurrentWidget(page);
    if (managed())
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.windowHandle()->frameMargins().isNull(), mapping);

    const QRect area = dialog.screen()->availableGeometry();
    const auto onScreen = [&](const QWidget *widget) {
        return area.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())) &&
               dialog.rect().contains(QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size()));
    };
    const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    const QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    // The window's frame, as the window manager last said: QWidget's copy
    // of it can stay behind.
    const auto frame = [&dialog] { return dialog.windowHandle()->frameGeometry(); };
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(frame()),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                                             .arg(frame().x())
                                             .arg(frame().y())
                                             .arg(frame().width())
                                             .arg(frame().height())
                                             .arg(area.width())
                                             .arg(area.height())),
                              mapping);
    QVERIFY(ok->isVisible() && cancel->isVisible());
    QVERIFY(onScreen(ok));
    QVERIFY(onScreen(cancel));

    // The page's last field can be scrolled to, whole.
    auto *scroll = qobject_cast<QScrollArea *>(page->findChild<QScrollArea *>());
    QVERIFY(scroll);
    QWidget *contents = scroll->widget();
    QVERIFY(contents->height() >= contents->minimumSizeHint().height());
    QWidget *last = nullptr;
    for (QWidget *field : contents->findChildren<QWidget *>()) {
        if (field->isVisible() &&
            (!last || field->mapTo(contents, QPoint(0, field->height())).y() >
                          last->mapTo(contents, QPoint(0, last->height())).y()))
            last = field;
    }
    QVERIFY(last);
    scroll->ensureWidgetVisible(last, 0, 0);
    QTRY_VERIFY(scroll->viewport()->rect().contains(
        QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size())));

    // Resizable, and OK and Cancel stay on it when it is made smaller.
    QVERIFY(dialog.minimumSize() != dialog.maximumSize());
    const QSize smaller = dialog.size() - QSize(40, 120);
    QVERIFY(smaller.expandedTo(dialog.minimumSizeHint()) == smaller);
    dialog.resize(smaller);
    QTRY_COMPARE(dialog.size(), smaller);
    QTRY_VERIFY(onScreen(ok));
    QVERIFY(onScreen(cancel));
}

QTEST_MAIN(tst_CSettingsDialogScreen)
#include "tst_csettingsdialogscreen.moc"
