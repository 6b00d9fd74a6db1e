// SPDX-License-Identifier: GPL-3.0-or-later
#include "instancelock.h"
#include "profile.h"

#include <QDir>
#include <QFileInfo>

InstanceLock::InstanceLock(const Profile &profile)
    : path(profile.lockFileName()), lock(profile.lockFileName())
{
    // Held for hours: never stale by age, only once its process is gone.
    lock.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::acquire()
{
    // On the first start the settings folder does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    if (lock.tryLock(0))
        return Acquired;
    return lock.error() == QLockFile::LockFailedError ? HeldByOther : Failed;
}

qint64 InstanceLock::holderPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}
