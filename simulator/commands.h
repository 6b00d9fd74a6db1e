// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulator's command language: one command per line, from standard
// input or a script.

#include "consolestate.h"
#include "motion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ConsoleSim {

struct Command
{
    enum Kind
    {
        Sleep,
        SetSignal,
        ModuleOn,
        ModuleAlt,
        ModuleVoicetrack,
        ModuleColour,
        Source,
        SilenceConfig,
        LevelsStop,
        LevelsStart,
        LevelsFixed,
        SetMotion,
        Send,
        Raw,
        Malformed,
        State,
        Help,
        Quit,
        KindCount
    };
    enum Breakage
    {
        BadMagic,
        BadVersion,
        BadLength,
        ShortPayload,
        Truncated
    };

    Kind kind = Help;
    int index = 0;               // signal, or 0-based module
    std::vector<int32_t> values; // flags, colours, silence configuration
    Levels levels;
    Motion::Kind motion = Motion::Programme;
    uint32_t code = 0; // send, malformed
    Breakage breakage = BadMagic;
    std::vector<uint8_t> bytes; // raw
    int milliseconds = 0;
};

enum class ParseResult
{
    Empty,
    Ok,
    Error
};

// Blank lines and lines starting with '#' are Empty. On Error, error holds a
// message without the line's origin, which the caller adds.
ParseResult parseCommand(const std::string &line, Command *command, std::string *error);

// Every command with its syntax, for --help and the help command.
const char *commandHelp();

} // namespace ConsoleSim
