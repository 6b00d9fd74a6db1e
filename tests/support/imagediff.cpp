// SPDX-License-Identifier: GPL-3.0-or-later
// Compares two pictures the way the tests do: with the slack of a few levels
// per channel that antialiasing needs between machines. For the shell tests
// of committed images.
#include "imagecompare.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int tolerance = TestSupport::crossMachineTolerance;
    if (args.size() == 4 && args.at(0) == QLatin1String("--tolerance")) {
        bool ok = false;
        tolerance = args.at(1).toInt(&ok);
        if (!ok || tolerance < 0) {
            std::fprintf(stderr, "talvix-imagediff: bad tolerance %s\n", qPrintable(args.at(1)));
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: talvix-imagediff [--tolerance LEVELS] ACTUAL EXPECTED\n");
        return 2;
    }
    QImage images[2];
    for (int i = 0; i < 2; ++i) {
        QImageReader reader(args.at(i));
        if (!reader.read(&images[i])) {
            std::fprintf(stderr, "talvix-imagediff: cannot read %s: %s\n", qPrintable(args.at(i)),
                         qPrintable(reader.errorString()));
            return 2;
        }
    }
    const TestSupport::ImageDifference d =
        TestSupport::compareImages(images[0], images[1], tolerance);
    std::printf("%s\n", qPrintable(d.describe()));
    return d.withinTolerance() ? 0 : 1;
}
