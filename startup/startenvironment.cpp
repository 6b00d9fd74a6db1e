// SPDX-License-Identifier: GPL-3.0-or-later
#include "startenvironment.h"

#include "runtimedir.h"

#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void applyStartEnvironment()
{
    // Only takes effect before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Everything here paints with the raster engine. Left alone, the X11
    // platform plugin probes OpenGL at start and maps the GL driver (over
    // 40 MB with a software renderer) for nothing. A driver also leaves its
    // allocations to the leak checker when it is unloaded at exit, reported
    // from a module that is gone, and that depends on the machine's driver.
    // (Qt 5's Wayland plugin has no such switch that it does not warn about
    // at every start; the tests' compositor helper sets it for the test.)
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
}
