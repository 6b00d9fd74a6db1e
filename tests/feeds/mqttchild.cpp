// SPDX-License-Identifier: GPL-3.0-or-later
// Publishes a state to a broker and then waits to be killed: the last will
// test needs a publisher that dies without a word.
#include "mqttpublisher.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Feeds::MqttPublisher publisher;
    Feeds::MqttPublisher::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = quint16(atoi(argv[1]));
    o.prefix = QString::fromLocal8Bit(argv[2]);
    Feeds::State state;
    state.online = true;
    publisher.publishState(state, QDateTime::currentMSecsSinceEpoch());
    QString error;
    if (!publisher.start(o, &error))
        return 1;
    std::puts("started");
    std::fflush(stdout);
    return app.exec();
}
