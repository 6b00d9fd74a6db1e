// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"
#include "profile.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of one run. A feature with options of its own
// adds its fields here and its options in startoptions.cpp.
struct StartOptions
{
    Profile profile;
    // Set by --fullscreen or --windowed; unset, the stored choice holds.
    std::optional<bool> fullscreen;
    // The screen to show the window on; -1: the stored one.
    int screen = -1;
    // The feeds' options, laid over their settings.
    Feeds::Overrides feeds;
};

struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    // The arguments as the process got them, the program first. The
    // toolkit's own options (-platform, -geometry, -style, ...) are passed
    // over, so that the command line can be answered before the GUI exists.
    static CommandLine parse(const QStringList &arguments);
    // The arguments without the toolkit's own options and their values.
    static QStringList withoutToolkitOptions(const QStringList &arguments);

    enum Action
    {
        Run,
        ShowHelp,
        ShowVersion,
        Fail
    };
    Action action = Run;
    StartOptions options;
    // The help or version text, or why the command line was refused.
    QString text;
};
