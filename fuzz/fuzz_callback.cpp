// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary console messages straight into the window's decoder, each with a
// payload of exactly the size the library guarantees for its code, while the
// window releases its meters and paints now and then.
//
// Input: the records of records.h.
#include "mainwindow.h"
#include "orvanefake.h"
#include "records.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

MainWindow *window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads and writes its settings: never the user's.
    static QTemporaryDir config;
    if (!getenv("XDG_CONFIG_HOME"))
        setenv("XDG_CONFIG_HOME", QDir(config.path()).path().toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "fuzz_callback";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    OrvaneFake::reset();
    window = new MainWindow;
    window->show();
    // Both captions of every source once before fuzzing: fontconfig's first
    // look-ups of a text hold memory that a leak check in between would
    // report, although it is released or kept later.
    for (int32_t flag : {1, 0}) {
        int32_t flags[ORVANE_SOURCE_COUNT];
        std::fill(std::begin(flags), std::end(flags), flag);
        Callback_st record{};
        record.code = ORVANE_MSG_SOURCE_TYPES;
        record.payload = flags;
        window->Callback(&record);
        QCoreApplication::processEvents();
        window->grab();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    forEachRecord(data, size, [](uint32_t code, const void *payload) {
        Callback_st record{};
        record.code = code;
        record.payload = payload;
        window->Callback(&record);
    });

    static unsigned inputs = 0;
    ++inputs;
    if (inputs % 8 == 0) {
        QMetaObject::invokeMethod(window, "meterRelease");
        QCoreApplication::processEvents();
    }
    if (inputs % 512 == 0) {
        window->grab();
        // The test double records every request the window sends.
        OrvaneFake::clearCalls();
    }
    return 0;
}
