// SPDX-License-Identifier: GPL-3.0-or-later
#include "config.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Feeds {

namespace {

// Turns a stored setting into a port. A missing value, text that is no number, 0 and anything
// above 65535 all give the fallback, so a damaged setting never stops the load: 70000 gives the
// fallback, 8080 gives 8080.
quint16 portValue(const QVariant &value, quint16 fallback)
{
    bool ok = false;
    // Read as a wider uint first, so that 65536 is still seen as too large; cast straight to
    // quint16 it would wrap to 0.
    const uint port = value.toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : fallback;
}

// The free functions here have no QObject to translate through, so their texts share the context
// "Feeds". Placeholders such as %1 come back unfilled, for the caller's arg().
QString tr(const char *text)
{
    return QCoreApplication::translate("Feeds", text);
}

} // namespace

// Starts from the defaults in the struct and replaces each with the stored value if there is one.
// Nothing is reported: numbers out of range are clamped or fall back, where applyOverrides refuses
// them with a reason.
Config Config::load(QSettings &s)
{
    Config c;
    c.webEnabled = s.value(QStringLiteral("feeds_web_enabled"), c.webEnabled).toBool();
    c.webAddress = s.value(QStringLiteral("feeds_web_address"), c.webAddress).toString();
    c.webPort = portValue(s.value(QStringLiteral("feeds_web_port")), c.webPort);
    // Text that is no number converts to 0 and is then raised to 1, so at least one client can be
    // served; 500 comes down to 200.
    c.webMaxClients =
        qBound(1, s.value(QStringLiteral("feeds_web_clients"), c.webMaxClients).toInt(), 200);
    c.webHosts = hostNames(s.value(QStringLiteral("feeds_web_hosts")).toString());
    c.mqttEnabled = s.value(QStringLiteral("feeds_mqtt_enabled"), c.mqttEnabled).toBool();
    c.mqttHost = s.value(QStringLiteral("feeds_mqtt_host"), c.mqttHost).toString();
    // Read before the port, whose fallback depends on it.
    c.mqttTls = s.value(QStringLiteral("feeds_mqtt_tls"), c.mqttTls).toBool();
    // Without a usable stored port the broker's port follows TLS: 8883 with it, 1883 without.
    c.mqttPort = portValue(s.value(QStringLiteral("feeds_mqtt_port")),
                           c.mqttTls ? defaultMqttTlsPort : defaultMqttPort);
    c.mqttUser = s.value(QStringLiteral("feeds_mqtt_user")).toString();
    c.mqttCaFile = s.value(QStringLiteral("feeds_mqtt_ca_file")).toString();
    c.mqttPrefix = s.value(QStringLiteral("feeds_mqtt_prefix")).toString();
    // Text that is no number becomes 0 here, which leaves the levels off; 90000 is cut to 60000.
    c.mqttLevelIntervalMs =
        qBound(0, s.value(QStringLiteral("feeds_mqtt_levels_ms"), 0).toInt(), 60000);
    c.mqttDiscovery = s.value(QStringLiteral("feeds_mqtt_discovery"), c.mqttDiscovery).toBool();
    c.secretsFile = s.value(QStringLiteral("feeds_secrets_file")).toString();
    return c;
}

// Writes the keys that load reads, so a new field needs a line in both. The port is stored even
// when it is the default, so switching TLS in the settings file later does not move it by itself.
void Config::save(QSettings &s) const
{
    s.setValue(QStringLiteral("feeds_web_enabled"), webEnabled);
    s.setValue(QStringLiteral("feeds_web_address"), webAddress);
    s.setValue(QStringLiteral("feeds_web_port"), webPort);
    s.setValue(QStringLiteral("feeds_web_clients"), webMaxClients);
    // Stored as one comma-separated string, which hostNames splits again on loading.
    s.setValue(QStringLiteral("feeds_web_hosts"), webHosts.join(QLatin1Char(',')));
    s.setValue(QStringLiteral("feeds_mqtt_enabled"), mqttEnabled);
    s.setValue(QStringLiteral("feeds_mqtt_host"), mqttHost);
    s.setValue(QStringLiteral("feeds_mqtt_port"), mqttPort);
    s.setValue(QStringLiteral("feeds_mqtt_user"), mqttUser);
    s.setValue(QStringLiteral("feeds_mqtt_tls"), mqttTls);
    s.setValue(QStringLiteral("feeds_mqtt_ca_file"), mqttCaFile);
    s.setValue(QStringLiteral("feeds_mqtt_prefix"), mqttPrefix);
    s.setValue(QStringLiteral("feeds_mqtt_levels_ms"), mqttLevelIntervalMs);
    s.setValue(QStringLiteral("feeds_mqtt_discovery"), mqttDiscovery);
    // The key is removed rather than stored empty, and secretsPath then goes on deriving the file
    // from wherever the settings file is.
    if (secretsFile.isEmpty())
        s.remove(QStringLiteral("feeds_secrets_file"));
    else
        s.setValue(QStringLiteral("feeds_secrets_file"), secretsFile);
}

// A prefix of blanks counts as none. Without one, the profile "studio" publishes below
// talvix/studio and an empty profile below talvix/default.
QString Config::topicPrefix(const QString &profile) const
{
    if (!mqttPrefix.trimmed().isEmpty())
        return mqttPrefix.trimmed();
    return QStringLiteral("talvix/") + (profile.isEmpty() ? QStringLiteral("default") : profile);
}

// A configured path is taken as it stands. Otherwise the file sits beside the settings file, under
// the same name with its last suffix replaced: /home/u/a.b.conf gives /home/u/a.b.secrets.
// Settings files with different base names thus keep separate secrets.
QString Config::secretsPath(const QSettings &settings) const
{
    if (!secretsFile.isEmpty())
        return secretsFile;
    const QFileInfo store(settings.fileName());
    return store.absolutePath() + QLatin1Char('/') + store.completeBaseName() +
           QStringLiteral(".secrets");
}

// Compares every field of the struct; one added later must be added here too, or two
// configurations that differ only in it count as equal.
bool Config::operator==(const Config &o) const
{
    return webEnabled == o.webEnabled && webAddress == o.webAddress && webPort == o.webPort &&
           webMaxClients == o.webMaxClients && webHosts == o.webHosts &&
           mqttEnabled == o.mqttEnabled && mqttHost == o.mqttHost && mqttPort == o.mqttPort &&
           mqttUser == o.mqttUser && mqttTls == o.mqttTls && mqttCaFile == o.mqttCaFile &&
           mqttPrefix == o.mqttPrefix && mqttLevelIntervalMs == o.mqttLevelIntervalMs &&
           mqttDiscovery == o.mqttDiscovery && secretsFile == o.secretsFile;
}

// Clears the result first, so a failure or a missing file leaves no secrets of an earlier read
// behind. The error is set only when false is returned.
bool readSecrets(const QString &path, Secrets *secrets, QString *error)
{
    *secrets = Secrets();
    const QByteArray name = QFile::encodeName(path);
    // Opened first and checked through the descriptor, so the file checked
    // is the file read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // O_NOFOLLOW makes a path whose last part is a symbolic link fail here as well, with the same
    // message as a file without read permission.
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        *error = tr("The secrets file %1 cannot be read.").arg(path);
        return false;
    }
    // From here on the descriptor is ours, and each early return has to close it until QFile has
    // taken it over.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = tr("The secrets file %1 is not a regular file.").arg(path);
        return false;
    }
    // Any permission bit for the group or others refuses the file, not just the read bits: 0640
    // and 0602 are refused, 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        ::close(fd);
        *error = tr("The secrets file %1 is open to other users; it is not used until only its "
                    "owner may read it (chmod 600).")
                     .arg(path);
        return false;
    }
    // Once the open succeeds, AutoCloseHandle lets the QFile close the descriptor on every way
    // out. Only when it fails is the descriptor still ours to close.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = tr("The secrets file %1 cannot be read.").arg(path);
        return false;
    }
    // Bounds the memory a wrong path can cost: at most 64 KiB is read, and entries beyond that are
    // not seen.
    const QByteArray content = file.read(64 * 1024);
    // Lines are taken one by one; a key given twice keeps its last value, and unknown keys are
    // passed over without an error.
    for (const QByteArray &raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The first equals sign ends the key, so a value may hold more of them:
        // "access_token=ab=cd" gives the token "ab=cd". Trimming also drops the carriage return of
        // a file with CRLF line ends.
        const int eq = line.indexOf('=');
        if (line.isEmpty() || line.startsWith('#') || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "access_token")
            secrets->accessToken = value;
        else if (key == "mqtt_password")
            secrets->mqttPassword = value;
    }
    return true;
}

// Replaces the whole file: keys and comments that are not written below do not survive. On failure
// the error is set and the previous file stays as it was.
bool writeSecrets(const QString &path, const Secrets &secrets, QString *error)
{
    // Checked before any file is touched. The format is one entry a line, so a token
    // "a\nmqtt_password=b" would be read back as two entries and set the broker's password.
    for (const QByteArray &value : {secrets.accessToken, secrets.mqttPassword}) {
        if (value.contains('\n') || value.contains('\r')) {
            *error = tr("A secret cannot hold a line break.");
            return false;
        }
    }
    // QSaveFile writes to a temporary file and renames it over the target on commit; a reader sees
    // the old content or the new, never half of it. Returning without a commit discards the
    // temporary file.
    QSaveFile file(path);
    // The umask of a fresh file is ignored by the permissions set next,
    // before a byte of a secret is in it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = tr("The secrets file %1 cannot be written.").arg(path);
        return false;
    }
    QByteArray content = "# Talvix Meters feeds: secrets, readable by this user only\n";
    // An empty secret gets no line, which readSecrets reads back as empty. With both empty the
    // file holds just its heading.
    if (!secrets.accessToken.isEmpty())
        content += "access_token=" + secrets.accessToken + '\n';
    if (!secrets.mqttPassword.isEmpty())
        content += "mqtt_password=" + secrets.mqttPassword + '\n';
    // The result needs no check here: QSaveFile remembers a failed write, and commit then fails.
    file.write(content);
    if (!file.commit()) {
        *error = tr("The secrets file %1 cannot be written.").arg(path);
        return false;
    }
    return true;
}

// Parses the text without a name lookup, so "localhost" is refused like any other text that is no
// address. The error is left alone when the address is accepted.
bool checkWebAddress(const QString &address, QString *error)
{
    QString literal = address.trimmed();
    // Brackets are taken off so that "[::1]" is recognised as IPv6 and gets the message about IPv4
    // only, instead of being called no address at all.
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
        literal = literal.mid(1, literal.size() - 2);
    const QHostAddress parsed(literal);
    if (parsed.protocol() == QAbstractSocket::IPv4Protocol)
        return true;
    if (parsed.protocol() != QAbstractSocket::IPv6Protocol) {
        *error = tr("The web view listens on an IPv4 address such as 127.0.0.1, not \"%1\".")
                     .arg(address);
    } else {
        // The web view itself serves IPv4 only, whatever its library can.
        *error = tr("The web view listens on IPv4 addresses only: use one such as 127.0.0.1, or "
                    "0.0.0.0 for every interface, not %1.")
                     .arg(address);
    }
    return false;
}

// Any run of commas and white space separates names, so "Studio.example, wall-screen" gives
// "studio.example" and "wall-screen". Order and duplicates are kept; an empty list gives no names.
QStringList hostNames(const QString &list)
{
    QStringList names;
    for (const QString &name :
         list.toLower().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
        names << name;
    return names;
}

// The texts are translated as the options are built, so a translator installed later does not
// change the help. A new option also needs its name in optionNames and its handling in
// applyOverrides.
void addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("web"), tr("Serve the web view and its WebSocket feed.")},
        {QStringLiteral("web-address"),
         tr("Listen for the web view on <address> (default 127.0.0.1)."), tr("address")},
        {QStringLiteral("web-port"),
         tr("Listen for the web view on <port> (default %1).").arg(defaultWebPort), tr("port")},
        {QStringLiteral("web-clients"),
         tr("Serve at most <count> WebSocket clients at once (default %1).").arg(defaultWebClients),
         tr("count")},
        {QStringLiteral("web-hosts"),
         tr("Accept the host <names> (a comma-separated list) in the web view's address, "
            "beside IP addresses and this machine's names."),
         tr("names")},
        {QStringLiteral("mqtt"), tr("Publish the state to an MQTT broker.")},
        {QStringLiteral("mqtt-host"), tr("The MQTT broker's <host> (default localhost)."),
         tr("host")},
        {QStringLiteral("mqtt-port"),
         tr("The MQTT broker's <port> (default %1, with TLS %2).")
             .arg(defaultMqttPort)
             .arg(defaultMqttTlsPort),
         tr("port")},
        {QStringLiteral("mqtt-user"), tr("Log in to the broker as <user>."), tr("user")},
        {QStringLiteral("mqtt-tls"), tr("Talk to the broker over TLS, verifying its certificate.")},
        {QStringLiteral("mqtt-ca-file"), tr("Verify the broker against the CAs in <file>."),
         tr("file")},
        {QStringLiteral("mqtt-prefix"), tr("Publish below <prefix> (default talvix/<profile>)."),
         tr("prefix")},
        {QStringLiteral("mqtt-levels"),
         tr("Publish the levels every <ms> milliseconds (default 0: never)."), tr("ms")},
        {QStringLiteral("mqtt-discovery"),
         tr("Announce the lamps and the microphone time to home automation over MQTT.")},
        {QStringLiteral("feeds-secrets"),
         tr("Read the access token and the broker password from <file> (mode 0600)."), tr("file")},
    });
}

namespace {
// The names that readOptions looks for, spelt as in addOptions. An option missing here is still
// accepted by the parser but never reaches the overrides.
const char *const optionNames[] = {"web",         "web-address",    "web-port",     "web-clients",
                                   "web-hosts",   "mqtt",           "mqtt-host",    "mqtt-port",
                                   "mqtt-user",   "mqtt-tls",       "mqtt-ca-file", "mqtt-prefix",
                                   "mqtt-levels", "mqtt-discovery", "feeds-secrets"};

// The two calls of a parser that the options are read through.
struct OptionValues
{
    // A reference, not a copy: the map must outlive this object, as it does within applyOverrides.
    const Overrides &map;
    bool isSet(const QString &name) const { return map.contains(name); }
    QString value(const QString &name) const { return map.value(name); }
};
} // namespace

// Copies the options that were set into a map, which can be laid over a configuration again
// without the parser. Options not set get no entry, so the settings file keeps its say on them.
bool readOptions(const QCommandLineParser &parser, Overrides *overrides, QString *error)
{
    overrides->clear();
    for (const char *name : optionNames) {
        const QString n = QLatin1String(name);
        if (parser.isSet(n)) {
            const QStringList values = parser.values(n);
            // An option given twice counts with its last value: --web-port 8000 --web-port 9000
            // gives 9000. A switch has no values and is stored with an empty one.
            overrides->insert(n, values.isEmpty() ? QString() : values.constLast());
        }
    }
    // A trial run on a throwaway configuration finds bad values at once. The checks look at the
    // option values alone, so what passes here also passes over the settings read from the file.
    Config check;
    return applyOverrides(*overrides, &check, error);
}

// Changes only the fields whose options are present, and stops at the first bad value. Fields
// handled before it stay changed then, so the configuration should not be used after false. The
// switches can turn a feature on but not off.
bool applyOverrides(const Overrides &overrides, Config *config, QString *error)
{
    const OptionValues parser{overrides};
    // An option that is not set counts as success and leaves the port as it is; false means a bad
    // value, with the error filled in.
    const auto port = [&](const char *name, quint16 *out) {
        if (!parser.isSet(QLatin1String(name)))
            return true;
        bool ok = false;
        const uint value = parser.value(QLatin1String(name)).toUInt(&ok);
        if (!ok || value == 0 || value > 65535) {
            *error = tr("--%1 needs a port from 1 to 65535.").arg(QLatin1String(name));
            return false;
        }
        *out = quint16(value);
        return true;
    };
    if (parser.isSet(QStringLiteral("web")))
        config->webEnabled = true;
    if (parser.isSet(QStringLiteral("web-address"))) {
        const QString address = parser.value(QStringLiteral("web-address"));
        if (!checkWebAddress(address, error))
            return false;
        config->webAddress = address;
    }
    if (!port("web-port", &config->webPort))
        return false;
    if (parser.isSet(QStringLiteral("web-clients"))) {
        bool ok = false;
        const int n = parser.value(QStringLiteral("web-clients")).toInt(&ok);
        if (!ok || n < 1 || n > 200) {
            *error = tr("--web-clients needs a number from 1 to 200.");
            return false;
        }
        config->webMaxClients = n;
    }
    // Replaces the names of the settings file rather than adding to them; an empty value clears
    // the list.
    if (parser.isSet(QStringLiteral("web-hosts")))
        config->webHosts = hostNames(parser.value(QStringLiteral("web-hosts")));
    if (parser.isSet(QStringLiteral("mqtt")))
        config->mqttEnabled = true;
    if (parser.isSet(QStringLiteral("mqtt-host")))
        config->mqttHost = parser.value(QStringLiteral("mqtt-host"));
    if (parser.isSet(QStringLiteral("mqtt-tls"))) {
        config->mqttTls = true;
        // TLS moves the port only from the plain default: a configured 1883 becomes 8883, while
        // 9000 stays.
        if (!parser.isSet(QStringLiteral("mqtt-port")) && config->mqttPort == defaultMqttPort)
            config->mqttPort = defaultMqttTlsPort;
    }
    // After the TLS step, so an explicit port wins: --mqtt-tls with --mqtt-port 1883 keeps 1883.
    if (!port("mqtt-port", &config->mqttPort))
        return false;
    if (parser.isSet(QStringLiteral("mqtt-user")))
        config->mqttUser = parser.value(QStringLiteral("mqtt-user"));
    if (parser.isSet(QStringLiteral("mqtt-ca-file")))
        config->mqttCaFile = parser.value(QStringLiteral("mqtt-ca-file"));
    if (parser.isSet(QStringLiteral("mqtt-prefix")))
        config->mqttPrefix = parser.value(QStringLiteral("mqtt-prefix"));
    if (parser.isSet(QStringLiteral("mqtt-levels"))) {
        bool ok = false;
        const int ms = parser.value(QStringLiteral("mqtt-levels")).toInt(&ok);
        // 0 is a valid value and turns the levels off, even when the settings file has them on.
        if (!ok || ms < 0 || ms > 60000) {
            *error = tr("--mqtt-levels needs milliseconds from 0 to 60000.");
            return false;
        }
        config->mqttLevelIntervalMs = ms;
    }
    if (parser.isSet(QStringLiteral("mqtt-discovery")))
        config->mqttDiscovery = true;
    if (parser.isSet(QStringLiteral("feeds-secrets")))
        config->secretsFile = parser.value(QStringLiteral("feeds-secrets"));
    return true;
}

} // namespace Feeds
