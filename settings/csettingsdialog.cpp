// SPDX-License-Identifier: GPL-3.0-or-later
#include "csettingsdialog.h"
#include "ui_csettingsdialog.h"

#include "hostlookup.h"

#include <QDebug>
#include <QHostAddress>
#include <QIntValidator>

#include "orvane.h"
#include "orvane_protocol.h"

namespace {

// QIntValidator lets a number above the top through as Intermediate while it
// has no more digits than the top, and takes group separators and signs; the
// port is later read with QString::toInt, so 65536 to 99999 would wrap to
// another port and "1,000" would become 0. Only digits of a number in range
// can be typed.
class PortValidator : public QIntValidator
{
public:
    explicit PortValidator(QObject *parent) : QIntValidator(1, 65535, parent) {}

    State validate(QString &input, int &pos) const override
    {
        for (const QChar c : qAsConst(input)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        const State state = QIntValidator::validate(input, pos);
        if (state == Intermediate && input.toLongLong() > top())
            return Invalid;
        return state;
    }
};

// A port travels as short; the edits show it as the unsigned number it is.
QString portText(short port)
{
    return QString::number(static_cast<quint16>(port));
}

// The port in the field, or 0 when the field holds none: empty, or 0, which
// would make the library bind a random port that no console sends to.
quint16 portFrom(const QLineEdit *edit)
{
    bool ok = false;
    const int port = edit->text().toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
}
} // namespace

CSettingsDialog::CSettingsDialog(short udp_send_port, short udp_recv_port, bool use_defaults,
                                 QString remote_host, QWidget *parent)
    : QDialog(parent), ui(new Ui::CSettingsDialog)
{
    ui->setupUi(this);
    // Room for a message of two lines, so the dialog keeps its size when one
    // appears.
    ui->label_message->setMinimumHeight(2 * ui->label_message->fontMetrics().lineSpacing());
    ui->spinMeterFrames->setRange(DisplaySettings::fewestFramesPerSecond,
                                  DisplaySettings::mostFramesPerSecond);

    ui->UdpSendPortEdit->setValidator(new PortValidator(this));
    ui->UdpRecvPortEdit->setValidator(new PortValidator(this));

    ui->UdpSendPortEdit->setText(portText(udp_send_port));
    ui->UdpRecvPortEdit->setText(portText(udp_recv_port));

    // The box starts unchecked, so ticking it here runs the toggled slot,
    // which puts the default ports in place of the given ones.
    ui->checkBox_use_defaults->setChecked(use_defaults);

    ui->UdpHostEdit->setText(remote_host);

    const char *version = orvane_library_version(0);
    ui->label_libversion->setText(version ? QString::fromLatin1(version) : QString());
    setFeeds(Feeds::Config(), Feeds::Secrets(), QString());

    setDisplaySettings(DisplaySettings());
    connect(ui->comboEndTime, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSettingsDialog::enableDisplayFields);
    for (QCheckBox *box : {ui->checkPeakHold, ui->checkPeakReadout, ui->checkOverMark})
        connect(box, &QCheckBox::toggled, this, &CSettingsDialog::enableDisplayFields);
}

CSettingsDialog::~CSettingsDialog()
{
    delete ui;
}

void CSettingsDialog::on_checkBox_use_defaults_toggled(bool checked)
{
    if (checked) {
        ui->UdpSendPortEdit->setText(QString::number(ORVANE_DEFAULT_SEND_PORT));
        ui->UdpRecvPortEdit->setText(QString::number(ORVANE_DEFAULT_RECV_PORT));
    }
    ui->UdpSendPortEdit->setEnabled(!checked);
    ui->UdpRecvPortEdit->setEnabled(!checked);
}

void CSettingsDialog::showMessage(const QString &message)
{
    ui->label_message->setText(message);
    if (!message.isEmpty())
        ui->tabWidget->setCurrentWidget(ui->tabConnection);
}

bool CSettingsDialog::portsValid()
{
    const struct
    {
        QLineEdit *edit;
        QString message;
    } ports[] = {{ui->UdpSendPortEdit, tr("The transmit port must be a number from 1 to 65535.")},
                 {ui->UdpRecvPortEdit, tr("The receive port must be a number from 1 to 65535.")}};
    for (const auto &port : ports) {
        if (portFrom(port.edit) == 0) {
            showMessage(port.message);
            port.edit->setFocus();
            return false;
        }
    }
    return true;
}

void CSettingsDialog::on_buttonBox_accepted()
{
    if (!portsValid() || !feedsValid())
        return;
    showMessage(QString());
    // The dialog closes only once the host has resolved, in lookedUp.
    HostLookup::start(ui->UdpHostEdit->text(), this,
                      [this](const QHostInfo &info) { lookedUp(info); });
}

void CSettingsDialog::on_buttonBox_rejected()
{
    reject();
}

void CSettingsDialog::lookedUp(QHostInfo info)
{
    // A closed dialog has given its answer. A look-up that finishes after
    // Cancel, or after an earlier OK's look-up closed the dialog, would
    // otherwise change the settings with no new connection made for them.
    if (!isVisible())
        return;

    const QString host = info.hostName().trimmed();
    if (info.error() != QHostInfo::NoError) {
        qDebug().noquote() << "Lookup failed:" << info.errorString();
        if (host.isEmpty())
            showMessage(tr("Enter the host name or address of the console."));
        else if (info.error() == QHostInfo::HostNotFound)
            showMessage(tr("Host \"%1\" not found.").arg(host));
        else
            showMessage(tr("Could not look up \"%1\": %2").arg(host, info.errorString()));
        ui->UdpHostEdit->setFocus();
        return;
    }

    const QList<QHostAddress> addresses = info.addresses();
    // A resolver may report success with nothing in it; there is then no
    // address to connect to, so the user has to correct the host.
    if (addresses.isEmpty()) {
        const QString message = tr("No address found for \"%1\".").arg(host);
        qDebug().noquote() << "Lookup failed:" << message;
        showMessage(message);
        ui->UdpHostEdit->setFocus();
        return;
    }
    qDebug().nospace() << "QHostInfo: " << addresses;

    // The fields stay editable during the look-up.
    if (!portsValid())
        return;
    const bool useDefaults = ui->checkBox_use_defaults->isChecked();
    const auto recvPort = static_cast<short>(portFrom(ui->UdpRecvPortEdit));
    const auto sendPort = static_cast<short>(portFrom(ui->UdpSendPortEdit));

    emit setUdpPorts(sendPort, recvPort, useDefaults, addresses.first().toString());
    accept();
}
