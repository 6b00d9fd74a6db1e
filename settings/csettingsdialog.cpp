// SPDX-License-Identifier: GPL-3.0-or-later
#include "csettingsdialog.h"
#include "ui_csettingsdialog.h"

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

// An empty or unconvertible field gives port 0; anything wider than 16 bits
// keeps its low 16 bits, the same bits the short carries.
short portFrom(const QLineEdit *edit)
{
    return static_cast<short>(static_cast<quint16>(edit->text().toInt(nullptr, 10)));
}
} // namespace

CSettingsDialog::CSettingsDialog(short udp_send_port, short udp_recv_port, bool use_defaults,
                                 QString remote_host, QWidget *parent)
    : QDialog(parent), ui(new Ui::CSettingsDialog)
{
    ui->setupUi(this);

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

void CSettingsDialog::on_buttonBox_accepted()
{
    // The dialog closes only once the host has resolved, in lookedUp.
    QHostInfo::lookupHost(ui->UdpHostEdit->text(), this, SLOT(lookedUp(QHostInfo)));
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

    if (info.error() != QHostInfo::NoError) {
        qDebug().noquote() << "Lookup failed:" << info.errorString();
        return;
    }

    const QList<QHostAddress> addresses = info.addresses();
    // A resolver may report success with nothing in it; there is then no
    // address to connect to, so the user has to correct the host.
    if (addresses.isEmpty()) {
        qDebug().noquote() << "Lookup failed:"
                           << tr("No address found for \"%1\".").arg(info.hostName());
        return;
    }
    qDebug().nospace() << "QHostInfo: " << addresses;

    const QString host = addresses.first().toString();
    const bool useDefaults = ui->checkBox_use_defaults->isChecked();
    const short recvPort = portFrom(ui->UdpRecvPortEdit);
    const short sendPort = portFrom(ui->UdpSendPortEdit);

    emit setUdpPorts(sendPort, recvPort, useDefaults, host);
    accept();
}
