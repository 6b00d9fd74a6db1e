// SPDX-License-Identifier: GPL-3.0-or-later
#include "unixsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// [0] is written by the signal handler, [1] is read on the GUI thread.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    // Only async-signal-safe work here: the quit itself happens on the GUI
    // thread when the notifier sees the byte.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

void drainAndQuit()
{
    char buffer[64];
    while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::quit();
}
} // namespace

void quitEventLoopOnSignals()
{
    if (signalPipe[0] != -1 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }

    auto *notifier =
        new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &drainAndQuit);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the same kind takes the default action, so a window
    // that hangs while closing can still be ended with another Ctrl+C.
    action.sa_flags = SA_RESTART | SA_RESETHAND;

    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous = {};
        // Started under nohup (or in the background by a shell), the signal is
        // ignored on purpose; leave it so.
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}
