// SPDX-License-Identifier: GPL-3.0-or-later
#include "csettingsdialog.h"
#include "ui_csettingsdialog.h"

#include "hostlookup.h"
#include "panelname.h"

#include <QApplication>
#include <QDebug>
#include <QHostAddress>
#include <QIntValidator>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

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
    ui->lineEdit_panelName->setMaxLength(PanelName::maxLength);
    // Room for a message of two lines, so the dialog keeps its size when one
    // appears.
    ui->label_message->setMinimumHeight(2 * ui->label_message->fontMetrics().lineSpacing());
    ui->spinMeterFrames->setRange(DisplaySettings::fewestFramesPerSecond,
                                  DisplaySettings::mostFramesPerSecond);

    for (QLineEdit *port : {ui->UdpSendPortEdit, ui->UdpRecvPortEdit}) {
        port->setValidator(new PortValidator(this));
        // The refused key leaves a shorter number that is a port too: 7000
        // for 70000. Said at once, nobody stores it believing otherwise.
        connect(port, &QLineEdit::inputRejected, this,
                [this, port] { showMessage(portRange(port), port); });
    }
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { fieldEdited(edit); });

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
    const struct
    {
        QCheckBox *box;
        QAbstractSpinBox *value;
    } switchedValues[] = {{ui->checkPeakHold, ui->spinPeakHold},
                          {ui->checkPeakReadout, ui->spinReadoutReset},
                          {ui->checkOverMark, ui->spinOverThreshold}};
    for (const auto &pair : switchedValues) {
        connect(pair.box, &QCheckBox::toggled, this, &CSettingsDialog::enableDisplayFields);
        // The value's label is the check box beside it; a screen reader
        // would otherwise name all three by their group.
        pair.value->setAccessibleName(pair.box->text());
    }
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
    // The default ports are good ones.
    if (checked && (messageField == ui->UdpSendPortEdit || messageField == ui->UdpRecvPortEdit))
        showMessage(QString());
}

void CSettingsDialog::showMessage(QLabel *line, const QString &message, QWidget *field)
{
    line->setText(message);
    if (message.isEmpty()) {
        if (line == messageLine)
            messageLine = nullptr;
        return;
    }
    messageLine = line;
    messageField = field;
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->widget(i)->isAncestorOf(line))
            ui->tabWidget->setCurrentIndex(i);
    }
}

void CSettingsDialog::showMessage(const QString &message, QWidget *field)
{
    showMessage(ui->label_message, message, field);
}

void CSettingsDialog::fieldEdited(QWidget *field)
{
    if (messageLine && field == messageField)
        showMessage(messageLine, QString());
}

QString CSettingsDialog::portRange(const QLineEdit *edit) const
{
    return edit == ui->UdpSendPortEdit ? tr("The transmit port must be a number from 1 to 65535.")
                                       : tr("The receive port must be a number from 1 to 65535.");
}

bool CSettingsDialog::portsValid()
{
    for (QLineEdit *port : {ui->UdpSendPortEdit, ui->UdpRecvPortEdit}) {
        if (portFrom(port) == 0) {
            showMessage(portRange(port), port);
            port->setFocus();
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
            showMessage(tr("Enter the host name or address of the console."), ui->UdpHostEdit);
        else if (info.error() == QHostInfo::HostNotFound)
            showMessage(tr("Host \"%1\" not found.").arg(host), ui->UdpHostEdit);
        else
            showMessage(tr("Could not look up \"%1\": %2").arg(host, info.errorString()),
                        ui->UdpHostEdit);
        ui->UdpHostEdit->setFocus();
        return;
    }

    const QList<QHostAddress> addresses = info.addresses();
    // A resolver may report success with nothing in it; there is then no
    // address to connect to, so the user has to correct the host.
    if (addresses.isEmpty()) {
        const QString message = tr("No address found for \"%1\".").arg(host);
        qDebug().noquote() << "Lookup failed:" << message;
        showMessage(message, ui->UdpHostEdit);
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

void CSettingsDialog::setProfile(const Profile &edited)
{
    profile = edited;
    showFeedDefaults();
    showPanelName();
}

void CSettingsDialog::setPanelName(const QString &stored)
{
    ui->lineEdit_panelName->setText(stored);
    showPanelName();
}

QString CSettingsDialog::panelName() const
{
    return ui->lineEdit_panelName->text().simplified();
}

void CSettingsDialog::showPanelName()
{
    ui->lineEdit_panelName->setPlaceholderText(profile.isDefault() ? QString() : profile.name());
    const QString shown = PanelName::shown(panelName(), profile);
    setWindowTitle(shown.isEmpty() ? tr("Settings") : tr("Settings — %1").arg(shown));
}

QSize CSettingsDialog::wholeSize() const
{
    // A scroll area asks for a few lines of text at most, whatever its page
    // holds; the tab widget is as large as its largest page.
    QSize whole(0, 0);
    QSize asked(0, 0);
    for (const QScrollArea *area : findChildren<QScrollArea *>()) {
        const int frame = 2 * area->frameWidth();
        whole = whole.expandedTo(area->widget()->sizeHint() + QSize(frame, frame));
        asked = asked.expandedTo(area->sizeHint());
    }
    return sizeHint() + (whole - asked).expandedTo(QSize(0, 0));
}

namespace {
// Qt reports odd margins for a moment while a window manager takes the
// window into a frame of its own.
bool isFrame(const QMargins &margins)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
}
} // namespace

bool CSettingsDialog::framed() const
{
    return isVisible() && windowHandle() && isFrame(windowHandle()->frameMargins());
}

QMargins CSettingsDialog::frame() const
{
    if (framed())
        return windowHandle()->frameMargins();
    // Not framed yet: a window manager frames its windows alike.
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->windowHandle() &&
            isFrame(window->windowHandle()->frameMargins()))
            return window->windowHandle()->frameMargins();
    }
    return QMargins();
}

bool CSettingsDialog::fitIntoScreen()
{
    const QWidget *beside = isVisible() || !parentWidget() ? this : parentWidget();
    const QScreen *screen = beside->screen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frame();
    const QSize room = area.marginsRemoved(margins).size();
    bool changed = false;
    if (width() > room.width() || height() > room.height()) {
        resize(size().boundedTo(room));
        changed = true;
    }
    if (!isVisible())
        return changed;
    // From the window's own place: Qt updates pos(), the frame's, only some
    // time after the frame's size; moved by the difference, whatever it is.
    const QRect outer = geometry().marginsAdded(margins);
    const QPoint inside(qBound(area.left(), outer.left(), area.right() + 1 - outer.width()),
                        qBound(area.top(), outer.top(), area.bottom() + 1 - outer.height()));
    if (inside != outer.topLeft()) {
        move(pos() + inside - outer.topLeft());
        changed = true;
    }
    return changed;
}

void CSettingsDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        resize(wholeSize());
        fitIntoScreen();
        placed = false;
    }
    // Centres the dialog over its window, guessing the frame.
    QDialog::setVisible(visible);
    if (visible)
        fitIntoScreen();
}

bool CSettingsDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A window manager frames the dialog once it is shown, with a frame of
    // its own size, and may place the window itself. Qt learns the frame
    // late: when it changes, the window may not have moved, but is then
    // activated. Once it is framed and inside the screen, the dialog goes
    // where it is dragged.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) &&
        isVisible() && !placed) {
        const bool changed = fitIntoScreen();
        placed = type == QEvent::WindowActivate && framed() && !changed;
    }
    return handled;
}
