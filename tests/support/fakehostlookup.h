// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlookup.h"

#include <QHostAddress>
#include <QPointer>
#include <QStringList>

#include <vector>

// Stands in for the settings dialog's host look-up while it exists: it
// records each look-up and answers only when the test says so, with the
// addresses the test gives. No name server is asked, and a test can answer
// after the dialog was cancelled or answered already.
class FakeHostLookup
{
public:
    FakeHostLookup() : previous(HostLookup::start)
    {
        instance() = this;
        HostLookup::start = &FakeHostLookup::record;
    }
    ~FakeHostLookup()
    {
        HostLookup::start = previous;
        instance() = nullptr;
    }
    FakeHostLookup(const FakeHostLookup &) = delete;
    FakeHostLookup &operator=(const FakeHostLookup &) = delete;

    // The names looked up so far, in order.
    QStringList names() const
    {
        QStringList list;
        for (const Request &request : requests)
            list << request.name;
        return list;
    }

    // Answers look-up `n` with these addresses, in this order; false when
    // there is no such look-up or its receiver is gone.
    bool answer(int n, const QStringList &addresses)
    {
        QHostInfo info;
        QList<QHostAddress> list;
        for (const QString &address : addresses)
            list << QHostAddress(address);
        info.setAddresses(list);
        return deliver(n, info);
    }

    // Answers look-up `n` as a name that does not exist.
    bool fail(int n)
    {
        QHostInfo info;
        info.setError(QHostInfo::HostNotFound);
        info.setErrorString(QStringLiteral("Host not found"));
        return deliver(n, info);
    }

private:
    struct Request
    {
        QString name;
        QPointer<QObject> context;
        HostLookup::Answer answer;
    };

    static FakeHostLookup *&instance()
    {
        static FakeHostLookup *current = nullptr;
        return current;
    }

    static void record(const QString &name, QObject *context, HostLookup::Answer answer)
    {
        instance()->requests.push_back({name, context, std::move(answer)});
    }

    bool deliver(int n, QHostInfo info)
    {
        if (n < 0 || size_t(n) >= requests.size() || !requests[size_t(n)].context)
            return false;
        info.setHostName(requests[size_t(n)].name);
        requests[size_t(n)].answer(info);
        return true;
    }

    HostLookup::Start previous;
    std::vector<Request> requests;
};
