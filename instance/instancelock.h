// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

class Profile;

// Held for the whole run by the one instance that uses a profile. A lock left
// behind by a crashed or killed instance is taken over: its process is gone.
class InstanceLock
{
public:
    explicit InstanceLock(const Profile &profile);

    enum Result
    {
        Acquired,
        HeldByOther,
        Failed
    };
    Result acquire();

    QString fileName() const { return path; }
    // After HeldByOther: the process that holds the lock, 0 if unknown.
    qint64 holderPid() const;

private:
    QString path;
    QLockFile lock;
};
