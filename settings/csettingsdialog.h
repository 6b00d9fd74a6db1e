// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QHostInfo>
#include <QString>

namespace Ui {
class CSettingsDialog;
}

// The modal dialog for the remote host and the two UDP ports. Ports travel as
// short carrying the same 16 bits as the unsigned port (40000 is -25536).
class CSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    CSettingsDialog(short udp_send_port, short udp_recv_port, bool use_defaults,
                    QString remote_host, QWidget *parent = nullptr);
    ~CSettingsDialog() override;

signals:
    void setUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                     QString remote_host);

private slots:
    void on_checkBox_use_defaults_toggled(bool checked);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void lookedUp(QHostInfo info);

private:
    Ui::CSettingsDialog *ui;
};
