// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

void provideRuntimeDir()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = getuid();
    // Qt's own fallback name, so that both mean the same folder.
    const passwd *pw = getpwuid(uid);
    const QByteArray user = pw ? QByteArray(pw->pw_name) : QByteArray::number(uint(uid));
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + user;

    if (mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // The temporary folder is everyone's: whatever sits at the name may have
    // been put there by another user. Only a real folder of our own is used.
    struct stat st;
    if (lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return;
    if ((st.st_mode & 0777) != 0700 && chmod(dir.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}
