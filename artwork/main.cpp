// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// Writes the drawn pictures below a root folder and then a Qt resource collection naming them.
// main() draws each picture, hands it to one instance for the resources folder and calls
// writeCollection() last, since the list holds just what was written before that call. A second
// instance serves the optional icon theme folder and makes no collection. Failures are printed
// where they happen and gathered into the exit status.
class Output
{
public:
    explicit Output(const QString &root) : root(root) {}

    bool write(const QString &path, const QImage &image, const char *format = "png")
    {
        const QString file = root.filePath(path);
        // mkpath creates missing parent folders and also succeeds if the folder already exists, so
        // repeated runs are fine.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            std::fprintf(stderr, "talvix-artwork: cannot create the folder of %s\n",
                         qPrintable(file));
            return false;
        }
        QImageWriter writer(file, format);
        if (!writer.write(image)) {
            std::fprintf(stderr, "talvix-artwork: cannot write %s: %s\n", qPrintable(file),
                         qPrintable(writer.errorString()));
            return false;
        }
        // Recorded after a successful write, and relative to the root: resources.qrc lies in that
        // root, and its entries are resolved from there.
        written << path;
        return true;
    }

    // The collection lists exactly what was drawn, so a picture that is added
    // here cannot be forgotten in the collection.
    bool writeCollection()
    {
        QFile file(root.filePath(QStringLiteral("resources.qrc")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "talvix-artwork: cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
        // Sorting makes the collection independent of the order in which main() draws.
        written.sort();
        QTextStream out(&file);
        out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/resources\">\n";
        for (const QString &path : qAsConst(written))
            out << "    <file>" << path << "</file>\n";
        out << "</qresource>\n</RCC>\n";
        // The stream buffers its text, so without this flush a full disk could go unnoticed by the
        // error check that follows.
        out.flush();
        return file.error() == QFile::NoError;
    }

private:
    QDir root;
    QStringList written;
};

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the QGuiApplication is built, which reads it to choose its platform.
    // Offscreen needs no display, and a value already set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: talvix-artwork <resources folder> [<icon theme folder>]\n");
        return 1;
    }
    Output out(args.at(1));
    bool ok = true;

    const Artwork::Panel panel = Artwork::panel();
    // The &= does not short-circuit, so after one failure the remaining pictures are still drawn
    // and each failure gets its message.
    ok &= out.write(QStringLiteral("png/background_offline.png"), panel.offline);
    ok &= out.write(QStringLiteral("png/background_online.png"), panel.online);
    ok &= out.write(QStringLiteral("png/title_band.png"), panel.band);
    ok &= out.write(QStringLiteral("png/VelmoraBackgroundEmpty.png"),
                    Artwork::brushedMetal(1024, 580));

    const struct
    {
        const char *name;
        Artwork::FrameColor color;
    } frames[] = {{"red", Artwork::FrameColor::Red},
                  {"green", Artwork::FrameColor::Green},
                  {"grey", Artwork::FrameColor::Grey}};
    for (int n = 1; n <= 6; ++n) {
        for (const auto &frame : frames)
            ok &= out.write(QStringLiteral("png/OrvaneMeterIcons2/sunken/%1-%2.png")
                                .arg(n)
                                .arg(QLatin1String(frame.name)),
                            Artwork::moduleFrame(n, frame.color));
    }

    for (const Artwork::Signal &signal : Artwork::signalList()) {
        for (const bool active : {true, false})
            ok &= out.write(QStringLiteral("png/OrvaneMeterIcons2/signals/%1-%2.png")
                                .arg(signal.name, active ? QStringLiteral("active")
                                                         : QStringLiteral("inactive")),
                            Artwork::signalLamp(signal, active));
    }

    ok &= out.write(QStringLiteral("png/Settings.png"), Artwork::settingsGear());
    ok &= out.write(QStringLiteral("png/about.png"), Artwork::aboutLogo());
    ok &=
        out.write(QStringLiteral("ico/VelmoraIcon256x256Border.ico"), Artwork::windowIcon(), "ico");

    // After a failed write the collection on disk is left as it was, rather than replaced by an
    // incomplete list.
    if (ok)
        ok = out.writeCollection();

    // The desktop's copies of the icon stay out of the collection: the window
    // has its own, and the menu and the task bar read these from the theme.
    if (args.size() == 3) {
        Output theme(args.at(2));
        // Each size is drawn afresh, and both %1 marks take the same number, so 16 goes to
        // hicolor/16x16.
        for (const int size : {16, 32, 48, 64, 128, 256})
            ok &= theme.write(
                QStringLiteral("hicolor/%1x%1/apps/example.zelmark.TalvixMeters.png").arg(size),
                Artwork::windowIcon(size));
    }
    // Status 1 stands for wrong usage or a failed write; a missing font has already ended the
    // program with 2 in legendFont().
    return ok ? 0 : 1;
}
