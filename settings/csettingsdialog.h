// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config.h"

#include <QDialog>
#include <QHostInfo>
#include <QMargins>
#include <QPointer>
#include <QSettings>
#include <QString>

#include "displaysettings.h"
#include "profile.h"

class QLabel;
class QLineEdit;

namespace Ui {
class CSettingsDialog;
}

// The modal settings dialog. Ports travel as short carrying the same 16 bits
// as the unsigned port (40000 is -25536).
//
// Each tab is a page of tabWidget in the form; the first, tabConnection,
// edits the remote host and the two UDP ports and says in label_message why
// OK did not close the dialog. A new tab is a page added to the form and
// the code of its own file, reading and writing its page's widgets;
// the constructor's arguments and setUdpPorts stay those of the connection.
//
// Each page scrolls inside its tab, so that the dialog, frame and buttons
// included, fits on the smallest studio screen; it opens as large as its
// fullest page needs, as far as the screen allows.
class CSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    CSettingsDialog(short udp_send_port, short udp_recv_port, bool use_defaults,
                    QString remote_host, QWidget *parent = nullptr);
    ~CSettingsDialog() override;

    // The Feeds tab (feedstab.cpp). Secrets are never shown: a stored one is
    // only said to be there, and an empty field keeps it.
    void setFeeds(const Feeds::Config &config, const Feeds::Secrets &stored,
                  const QString &secretsPath);
    Feeds::Config feeds() const;
    // The stored secrets with what was typed or forgotten on the tab.
    Feeds::Secrets feedSecrets(const Feeds::Secrets &stored) const;
    // The tab with the feeds' settings from the store and the secrets from
    // their file.
    void loadFeeds(QSettings &store);
    // Once accepted: writes what changed on the tab back to both; true when
    // anything changed, and the feeds are to take it.
    bool saveFeeds(QSettings &store);
    // The display tab (csettingsdialog_display.cpp).
    void setDisplaySettings(const DisplaySettings &display);
    DisplaySettings displaySettings() const;
    // The profile whose settings the dialog edits, for the defaults it shows.
    void setProfile(const Profile &profile);
    // The panel's own name as stored (connection tab), and as typed; the
    // dialog's title names the panel.
    void setPanelName(const QString &stored);
    QString panelName() const;

    void setVisible(bool visible) override;

signals:
    void setUdpPorts(short udp_send_port, short udp_recv_port, bool use_defaults,
                     QString remote_host);

private slots:
    void on_checkBox_use_defaults_toggled(bool checked);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void lookedUp(QHostInfo info);

protected:
    bool event(QEvent *event) override;

private:
    // Shows in `line` why OK did not close the dialog, with the line's tab,
    // until `field` is edited: the line would then speak of a value no
    // longer there. An empty message clears the line.
    void showMessage(QLabel *line, const QString &message, QWidget *field = nullptr);
    // On the connection tab.
    void showMessage(const QString &message, QWidget *field = nullptr);
    void fieldEdited(QWidget *field);
    // What a port field must hold.
    QString portRange(const QLineEdit *edit) const;
    // Both ports are 1 to 65535; otherwise says which is not and returns false.
    bool portsValid();
    // The Feeds tab's fields; otherwise says which is not right there.
    bool feedsValid();
    Feeds::Config feedsBase;
    Feeds::Secrets feedsStoredSecrets;
    QString feedsSecretsPath;
    Profile profile;
    void showFeedDefaults();
    void showPanelName();
    void enableDisplayFields();

    // The size at which every page shows whole, without scrolling.
    QSize wholeSize() const;
    // Keeps the dialog and its frame inside the available area of its
    // screen, shrinking it where it must: its pages scroll instead. True
    // when it had to move or shrink it.
    bool fitIntoScreen();
    // Whether a window manager has put a frame around the shown dialog.
    bool framed() const;
    // The frame around the dialog, the window manager's; before the window
    // manager has said, that of another window of the program.
    QMargins frame() const;
    bool placed = false;

    QLabel *messageLine = nullptr;
    QPointer<QWidget> messageField;

    Ui::CSettingsDialog *ui;
};
