// SPDX-License-Identifier: GPL-3.0-or-later
#include "startoptions.h"

#include <QCommandLineParser>

#include <algorithm>

// Turns the process's arguments into a CommandLine value: an action to take, the options for the
// run, and the text for help, version or a refusal. parse() first passes the arguments through
// withoutToolkitOptions(), so the parser sees only what the toolkit does not claim, then answers
// help and version before it checks any option's value. The first failed check ends the parse with
// a Fail action and its reason. Options not given keep the defaults of StartOptions, which leave
// the choice to the stored settings.
QStringList CommandLine::withoutToolkitOptions(const QStringList &arguments)
{
    // What Qt 5's GUI and widgets applications and the X11 platform take out
    // of the command line for themselves, given with one dash or two. The
    // help and refusals are answered before they exist, so they must be
    // known here; an option missing from this list would be refused as ours.
    static const QStringList withValue =
        QStringLiteral("platform platformpluginpath platformtheme plugin qwindowgeometry geometry "
                       "qwindowtitle title qwindowicon icon session style stylesheet display name "
                       "visual")
            .split(QLatin1Char(' '));
    static const QStringList flags =
        QStringLiteral("reverse testability widgetcount nograb dograb").split(QLatin1Char(' '));
    static const QStringList withEquals =
        QStringLiteral("style= stylesheet= session= qmljsdebugger=").split(QLatin1Char(' '));

    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program's name stays because the parser skips the first element of the list it gets.
        // Words without a dash stay too, so parse() can refuse them as unexpected.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept << argument;
            continue;
        }
        // One or two dashes come off before the look-up. "--style fusion" gives "style", and the
        // next argument is dropped with it; "-style=fusion" matches the prefix "style=" and goes
        // alone; "--screen" matches nothing and stays.
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (withValue.contains(name))
            ++i; // its value, whatever it looks like
        else if (!flags.contains(name) &&
                 std::none_of(withEquals.begin(), withEquals.end(),
                              [&name](const QString &prefix) { return name.startsWith(prefix); }))
            kept << argument;
    }
    return kept;
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Meter bridge for a broadcast mixing console."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        tr("Runs with the settings file and lock of profile <name> (letters, digits, '.', '_' "
           "and '-'), so that one machine can watch several consoles. Default: default."),
        tr("name"));
    const QCommandLineOption fullscreen(
        QStringLiteral("fullscreen"),
        tr("Kiosk mode: fills the screen without a frame and hides the mouse pointer while it "
           "rests."));
    const QCommandLineOption windowed(QStringLiteral("windowed"),
                                      tr("Opens a normal window, also when the settings ask for "
                                         "the full screen."));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        tr("Shows the window on screen <n> (0 for the first) in place of the stored one."),
        tr("n"));
    parser.addOptions({profile, fullscreen, windowed, screen});
    Feeds::addOptions(parser);

    CommandLine result;
    // Returns a copy of the result, so a check can refuse and leave in one statement. Options read
    // before the failure remain in it; callers must look at the action first.
    const auto fail = [&result](const QString &why) {
        result.action = CommandLine::Fail;
        result.text = why;
        return result;
    };
    // parse() reports errors through its return value, where process() would print and exit. It
    // also leaves help and version to the checks below.
    if (!parser.parse(withoutToolkitOptions(arguments)))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        result.action = CommandLine::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::ShowVersion;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(tr("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));

    if (parser.isSet(profile)) {
        // The last one given counts, as with every other option.
        const QString name = parser.values(profile).constLast();
        if (!Profile::isValidName(name))
            return fail(tr("Invalid profile name '%1': use up to 32 letters, digits, '.', '_' "
                           "and '-', starting with a letter or a digit.")
                            .arg(name));
        result.options.profile = Profile(name);
    }
    // Checked before either is applied, since one optional holds both answers: true, false, or
    // unset for the stored choice.
    if (parser.isSet(fullscreen) && parser.isSet(windowed))
        return fail(tr("--fullscreen and --windowed exclude each other."));
    if (parser.isSet(fullscreen))
        result.options.fullscreen = true;
    else if (parser.isSet(windowed))
        result.options.fullscreen = false;
    if (parser.isSet(screen)) {
        const QString value = parser.values(screen).constLast();
        bool ok = false;
        const int n = value.toInt(&ok);
        // A negative number must not pass, because -1 means that no screen was asked for. Whether
        // the screen exists is decided in WindowPlace::restore(), which falls back to screen 0.
        if (!ok || n < 0 || n > 99)
            return fail(tr("Invalid screen number '%1'.").arg(value));
        result.options.screen = n;
    }
    QString feedsError;
    if (!Feeds::readOptions(parser, &result.options.feeds, &feedsError))
        return fail(feedsError);
    return result;
}
