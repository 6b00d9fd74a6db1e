// SPDX-License-Identifier: GPL-3.0-or-later
#include "address.h"
#include "wire.h"

#include <QtTest>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

using namespace orvane;
// Lets QVariant hold the status, which the test table needs for its column. It stands outside the
// unnamed namespace because the macro specialises a global template.
Q_DECLARE_METATYPE(wire::Status)

namespace {

// Writes a header and payload field by field, without the encoder under test. The length field and
// the real payload size are separate arguments so that rows can make them disagree. Payload bytes
// count up from 1, and header bytes not written stay 0.
QByteArray datagram(uint32_t magic, uint16_t version, uint32_t code, uint32_t lengthField,
                    int payloadBytes)
{
    QByteArray d(int(wire::HeaderSize) + payloadBytes, '\0');
    auto *p = reinterpret_cast<uint8_t *>(d.data());
    wire::writeU32(p, magic);
    wire::writeU16(p + 4, version);
    wire::writeU32(p + 8, code);
    wire::writeU32(p + 12, lengthField);
    for (int i = 0; i < payloadBytes; ++i)
        p[wire::HeaderSize + i] = uint8_t(i + 1);
    return d;
}

// A datagram with a valid header whose length field matches its payload, so only the payload size
// can be at fault.
QByteArray good(uint32_t code, int payloadBytes)
{
    return datagram(wire::Magic, wire::Version, code, uint32_t(payloadBytes), payloadBytes);
}

// Fills in the address by hand and not through resolve(), so that the sameHost() cases do not
// depend on it. length must be set too, as the storage is larger than the address in it.
Endpoint v4(const char *text, uint16_t port = 1)
{
    Endpoint e;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, text, &a.sin_addr);
    std::memcpy(&e.address, &a, sizeof a);
    e.length = sizeof a;
    return e;
}

Endpoint v6(const char *text, uint16_t port = 1)
{
    Endpoint e;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, text, &a.sin6_addr);
    std::memcpy(&e.address, &a, sizeof a);
    e.length = sizeof a;
    return e;
}

const sockaddr *sa(const Endpoint &e)
{
    return reinterpret_cast<const sockaddr *>(&e.address);
}

} // namespace

// Tests the datagram format and the address helpers directly, with no socket or thread involved.
// The decode cases start from hand-written bytes, the command cases from the library's encoders,
// and both end in wire::decode(). The address cases compare endpoints built here by hand, while
// resolveNumeric() checks what resolve() makes of numeric text.
class tst_Wire : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void everyConsoleCodeNeedsItsBytes_data();
    void everyConsoleCodeNeedsItsBytes();
    void commandsRoundTrip();
    void sameHost_data();
    void sameHost();
    void resolveNumeric();
};

void tst_Wire::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<wire::Status>("status");
    QTest::addColumn<uint32_t>("code");

    const auto M = wire::Magic;
    const auto V = wire::Version;
    QTest::newRow("levels") << good(128, 24) << wire::Status::Ok << 128u;
    QTest::newRow("longer payload than needed") << good(101, 40) << wire::Status::Ok << 101u;
    // A code without a known minimum needs no payload at all, so newer codes still get through.
    QTest::newRow("unknown code, empty payload") << good(200, 0) << wire::Status::Ok << 200u;
    QTest::newRow("largest code") << good(0xffffffffu, 0) << wire::Status::Ok << 0xffffffffu;
    QTest::newRow("empty datagram") << QByteArray() << wire::Status::TooShort << 0u;
    // One byte short of the 16-byte header.
    QTest::newRow("half a header") << good(101, 4).left(15) << wire::Status::TooShort << 0u;
    QTest::newRow("wrong magic") << datagram(M ^ 1, V, 101, 4, 4) << wire::Status::BadMagic << 0u;
    QTest::newRow("other version")
        << datagram(M, V + 1, 101, 4, 4) << wire::Status::BadVersion << 0u;
    QTest::newRow("length field one more")
        << datagram(M, V, 101, 5, 4) << wire::Status::BadLength << 0u;
    QTest::newRow("length field one less")
        << datagram(M, V, 101, 3, 4) << wire::Status::BadLength << 0u;
    // Added to the header size in 32 bits this would wrap round to 15 and seem to fit, so the
    // length has to be compared without such a sum.
    QTest::newRow("length field huge")
        << datagram(M, V, 101, 0xffffffffu, 4) << wire::Status::BadLength << 0u;
    // The field equals the size of the whole datagram, so a check against that instead of the
    // payload would accept it.
    QTest::newRow("length past the end of a bare header")
        << datagram(M, V, 200, 16, 0) << wire::Status::BadLength << 0u;
    QTest::newRow("levels one byte short") << good(128, 23) << wire::Status::ShortPayload << 0u;
    QTest::newRow("colours without payload") << good(73, 0) << wire::Status::ShortPayload << 0u;
}

void tst_Wire::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(wire::Status, status);
    QFETCH(uint32_t, code);

    wire::Message m;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    QCOMPARE(wire::decode(data, size_t(bytes.size()), &m), status);
    if (status == wire::Status::Ok) {
        QCOMPARE(m.code, code);
        QCOMPARE(m.length, size_t(bytes.size()) - wire::HeaderSize);
        // The payload points into the caller's buffer and is not a copy, so a message is usable
        // only while that buffer lives.
        QCOMPARE(m.payload, data + wire::HeaderSize);
    }
}

void tst_Wire::everyConsoleCodeNeedsItsBytes_data()
{
    QTest::addColumn<uint32_t>("code");
    QTest::addColumn<int>("bytes");
    const struct
    {
        uint32_t code;
        int bytes;
    } table[] = {{73, 96}, {75, 16}, {96, 32}, {98, 32},  {100, 24}, {101, 4}, {102, 4},
                 {104, 8}, {105, 4}, {107, 4}, {111, 32}, {112, 4},  {128, 24}};
    for (const auto &row : table)
        QTest::addRow("%u", row.code) << row.code << row.bytes;
}

void tst_Wire::everyConsoleCodeNeedsItsBytes()
{
    QFETCH(uint32_t, code);
    QFETCH(int, bytes);
    const QByteArray exact = good(code, bytes);
    const QByteArray shorter = good(code, bytes - 1);
    // The null pointer shows that a caller who wants just the status may leave out the message.
    QCOMPARE(wire::decode(reinterpret_cast<const uint8_t *>(exact.constData()),
                          size_t(exact.size()), nullptr),
             wire::Status::Ok);
    QCOMPARE(wire::decode(reinterpret_cast<const uint8_t *>(shorter.constData()),
                          size_t(shorter.size()), nullptr),
             wire::Status::ShortPayload);
}

void tst_Wire::commandsRoundTrip()
{
    wire::Message m;
    auto request = wire::encodeRequest(ORVANE_MSG_MODULE_ON);
    // Commands have minimum sizes of their own, so the last argument replaces the console's table
    // used when it is left out.
    QCOMPARE(wire::decode(request.data(), request.size(), &m, wire::commandMinimumPayload),
             wire::Status::Ok);
    QCOMPARE(m.code, uint32_t(ORVANE_CMD_REQUEST));
    // The header carries the request command; the code being asked for, 96, travels in the
    // payload.
    QCOMPARE(wire::readU32(m.payload), 96u);

    auto on = wire::encodeRemoteOn(5, 2);
    QCOMPARE(wire::decode(on.data(), on.size(), &m, wire::commandMinimumPayload), wire::Status::Ok);
    QCOMPARE(m.code, uint32_t(ORVANE_CMD_REMOTE_ON));
    QCOMPARE(wire::readU32(m.payload), 5u);
    QCOMPARE(wire::readU32(m.payload + 4), 2u);

    // A remote on cut to the module alone is refused rather than read past.
    on.resize(on.size() - 4);
    // The length field is lowered to match the 4 bytes left. Otherwise the datagram would fail as
    // BadLength and the minimum size would not be tested.
    wire::writeU32(on.data() + 12, 4);
    QCOMPARE(wire::decode(on.data(), on.size(), &m, wire::commandMinimumPayload),
             wire::Status::ShortPayload);

    // Little-endian on the wire, whatever the host.
    const auto nonStop = wire::encodeRemoteNonStop(2);
    // Magic, version 1 in two bytes, two zero bytes, command 3, length 4 and the value 2: 16 + 4 =
    // 20 bytes, with the low byte of each number first.
    const uint8_t expected[] = {'O', 'R', 'V', 'L', 1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
    QCOMPARE(nonStop.size(), sizeof expected);
    QVERIFY(std::memcmp(nonStop.data(), expected, sizeof expected) == 0);
}

void tst_Wire::sameHost_data()
{
    QTest::addColumn<bool>("sixA");
    QTest::addColumn<QString>("a");
    QTest::addColumn<bool>("sixB");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("same IPv4, other port") << false << "127.0.0.1" << false << "127.0.0.1" << true;
    QTest::newRow("other IPv4") << false << "127.0.0.1" << false << "127.0.0.2" << false;
    QTest::newRow("IPv4 and its mapped form")
        << false << "127.0.0.1" << true << "::ffff:127.0.0.1" << true;
    QTest::newRow("mapped form of another")
        << false << "127.0.0.1" << true << "::ffff:127.0.0.2" << false;
    QTest::newRow("same IPv6") << true << "::1" << true << "::1" << true;
    QTest::newRow("other IPv6") << true << "::1" << true << "fe80::1" << false;
    QTest::newRow("IPv6 loopback is not IPv4's") << true << "::1" << false << "127.0.0.1" << false;
}

void tst_Wire::sameHost()
{
    QFETCH(bool, sixA);
    QFETCH(QString, a);
    QFETCH(bool, sixB);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // The ports differ in every row, so the rows that expect a match also show that ports are
    // ignored.
    const Endpoint x = sixA ? v6(qPrintable(a), 1000) : v4(qPrintable(a), 1000);
    const Endpoint y = sixB ? v6(qPrintable(b), 2000) : v4(qPrintable(b), 2000);
    QCOMPARE(orvane::sameHost(sa(x), sa(y)), same);
    // Swapped as well, because the mapped form must be recognised on either side.
    QCOMPARE(orvane::sameHost(sa(y), sa(x)), same);
}

void tst_Wire::resolveNumeric()
{
    Endpoint e;
    QVERIFY(resolve("127.0.0.1", 18153, &e));
    QCOMPARE(e.family(), AF_INET);
    QCOMPARE(toString(e), std::string("127.0.0.1:18153"));

    QVERIFY(resolve("::1", 18150, &e));
    QCOMPARE(e.family(), AF_INET6);
    QCOMPARE(toString(e), std::string("[::1]:18150"));

    // A mapped address is reached over IPv4.
    QVERIFY(resolve("::ffff:10.1.2.3", 7, &e));
    // The same endpoint held an IPv6 address before, so this also shows that resolve() replaces
    // the family.
    QCOMPARE(e.family(), AF_INET);
    QCOMPARE(toString(e), std::string("10.1.2.3:7"));

    QVERIFY(!resolve("", 1, &e));
    QVERIFY(!resolve(nullptr, 1, &e));
}

QTEST_GUILESS_MAIN(tst_Wire)
#include "tst_wire.moc"
