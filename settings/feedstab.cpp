// SPDX-License-Identifier: GPL-3.0-or-later
// The Feeds tab: the web view and the MQTT feed, both off until switched on.
#include "csettingsdialog.h"
#include "ui_csettingsdialog.h"

namespace {

// Fills the feed controls from the stored configuration and secrets, checks what was typed and
// writes changes back. loadFeeds reads the store, and setFeeds keeps the configuration in
// feedsBase, over which feeds() later lays the controls' values. saveFeeds compares with feedsBase
// and feedsStoredSecrets, so loadFeeds has to run before it. A stored secret is never put into its
// field; feedSecrets merges it with what was typed. feedsValid has to pass before a save, since a
// port that portIn cannot read comes out as 0.
quint16 portIn(const QLineEdit *edit)
{
    bool ok = false;
    const uint port = edit->text().trimmed().toUInt(&ok);
    // The range is checked on the wider uint: 70000 is refused here, where a bare cast to quint16
    // would turn it into 4464.
    return ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
}

// The field stays empty even when a secret exists, and only the placeholder tells of it. To
// feedSecrets an empty field therefore means "unchanged", not "no secret".
void showStored(QLineEdit *edit, bool stored)
{
    edit->clear();
    edit->setPlaceholderText(stored ? CSettingsDialog::tr("stored; type to replace")
                                    : CSettingsDialog::tr("none"));
}

} // namespace

void CSettingsDialog::setFeeds(const Feeds::Config &config, const Feeds::Secrets &stored,
                               const QString &secretsPath)
{
    // feeds() starts from this copy, so a setting that has no control on the tab survives a save.
    feedsBase = config;
    ui->checkBox_webEnabled->setChecked(config.webEnabled);
    ui->lineEdit_webAddress->setText(config.webAddress);
    ui->lineEdit_webPort->setText(QString::number(config.webPort));
    ui->spinBox_webClients->setValue(config.webMaxClients);
    ui->lineEdit_webHosts->setText(config.webHosts.join(QStringLiteral(", ")));
    showStored(ui->lineEdit_webToken, !stored.accessToken.isEmpty());
    // A box left ticked from an earlier fill would drop the secret at the next save. Without a
    // stored secret there is nothing to forget, so the box is disabled.
    ui->checkBox_forgetToken->setChecked(false);
    ui->checkBox_forgetToken->setEnabled(!stored.accessToken.isEmpty());

    ui->checkBox_mqttEnabled->setChecked(config.mqttEnabled);
    ui->lineEdit_mqttHost->setText(config.mqttHost);
    ui->lineEdit_mqttPort->setText(QString::number(config.mqttPort));
    ui->lineEdit_mqttUser->setText(config.mqttUser);
    showStored(ui->lineEdit_mqttPassword, !stored.mqttPassword.isEmpty());
    ui->checkBox_forgetPassword->setChecked(false);
    ui->checkBox_forgetPassword->setEnabled(!stored.mqttPassword.isEmpty());
    ui->checkBox_mqttTls->setChecked(config.mqttTls);
    ui->lineEdit_mqttCaFile->setText(config.mqttCaFile);
    ui->lineEdit_mqttPrefix->setText(config.mqttPrefix);
    showFeedDefaults();
    ui->spinBox_mqttLevels->setValue(config.mqttLevelIntervalMs);
    ui->checkBox_mqttDiscovery->setChecked(config.mqttDiscovery);
    ui->label_feedsSecrets->setText(
        tr("The secrets are kept in %1, readable by you only.").arg(secretsPath));
}

void CSettingsDialog::showFeedDefaults()
{
    // A fresh Feeds::Config is asked, not the loaded one, so that a prefix already chosen does not
    // pass for the default. The result depends on the profile's name and goes stale if that
    // changes.
    ui->lineEdit_mqttPrefix->setPlaceholderText(
        tr("Default: %1").arg(Feeds::Config().topicPrefix(profile.name())));
}

void CSettingsDialog::loadFeeds(QSettings &store)
{
    const Feeds::Config stored = Feeds::Config::load(store);
    feedsSecretsPath = stored.secretsPath(store);
    // A problem left from an earlier load must not be shown for this one.
    feedsSecretsProblem.clear();
    Feeds::readSecrets(feedsSecretsPath, &feedsStoredSecrets, &feedsSecretsProblem);
    setFeeds(stored, feedsStoredSecrets, feedsSecretsPath);
    // Even with an empty list this shows feedsSecretsProblem, or clears the old message if there
    // is none.
    showFeedProblems({});
}

void CSettingsDialog::showFeedProblems(const QStringList &problems)
{
    QStringList shown = problems;
    // The running feeds say the same of the file when a feed is on.
    if (!feedsSecretsProblem.isEmpty() && shown.filter(feedsSecretsProblem).isEmpty())
        shown.prepend(feedsSecretsProblem);
    ui->label_feedsMessage->setText(shown.join(QLatin1Char('\n')));
}

// Returns false, with nothing written, when neither the settings nor the secrets differ from what
// was loaded. True tells of a change, even when the secrets file could not be written.
bool CSettingsDialog::saveFeeds(QSettings &store)
{
    const Feeds::Config chosen = feeds();
    const Feeds::Secrets secrets = feedSecrets(feedsStoredSecrets);
    const bool secretsChanged = secrets != feedsStoredSecrets;
    if (chosen == feedsBase && !secretsChanged)
        return false;
    chosen.save(store);
    store.sync();
    QString error;
    if (secretsChanged && !Feeds::writeSecrets(feedsSecretsPath, secrets, &error))
        qWarning("%s", qPrintable(tr("The feeds could not be saved: %1").arg(error)));
    return true;
}

Feeds::Config CSettingsDialog::feeds() const
{
    Feeds::Config c = feedsBase;
    c.webEnabled = ui->checkBox_webEnabled->isChecked();
    c.webAddress = ui->lineEdit_webAddress->text().trimmed();
    c.webPort = portIn(ui->lineEdit_webPort);
    c.webMaxClients = ui->spinBox_webClients->value();
    c.webHosts = Feeds::hostNames(ui->lineEdit_webHosts->text());
    c.mqttEnabled = ui->checkBox_mqttEnabled->isChecked();
    c.mqttHost = ui->lineEdit_mqttHost->text().trimmed();
    c.mqttPort = portIn(ui->lineEdit_mqttPort);
    c.mqttUser = ui->lineEdit_mqttUser->text().trimmed();
    c.mqttTls = ui->checkBox_mqttTls->isChecked();
    c.mqttCaFile = ui->lineEdit_mqttCaFile->text().trimmed();
    c.mqttPrefix = ui->lineEdit_mqttPrefix->text().trimmed();
    c.mqttLevelIntervalMs = ui->spinBox_mqttLevels->value();
    c.mqttDiscovery = ui->checkBox_mqttDiscovery->isChecked();
    return c;
}

Feeds::Secrets CSettingsDialog::feedSecrets(const Feeds::Secrets &stored) const
{
    // The order below matters: forgetting comes first, so a newly typed secret wins over a ticked
    // box. Ticked with an empty field gives no secret; unticked with an empty field keeps the
    // stored one.
    Feeds::Secrets s = stored;
    if (ui->checkBox_forgetToken->isChecked())
        s.accessToken.clear();
    // Not trimmed, unlike the other text fields: a blank may be part of the secret.
    if (!ui->lineEdit_webToken->text().isEmpty())
        s.accessToken = ui->lineEdit_webToken->text().toUtf8();
    if (ui->checkBox_forgetPassword->isChecked())
        s.mqttPassword.clear();
    if (!ui->lineEdit_mqttPassword->text().isEmpty())
        s.mqttPassword = ui->lineEdit_mqttPassword->text().toUtf8();
    return s;
}

bool CSettingsDialog::feedsValid()
{
    // Each check returns at once through this, so the message and the focus belong to the first
    // field that fails.
    const auto refuse = [this](const QString &message, QWidget *field) {
        showMessage(ui->label_feedsMessage, message, field);
        field->setFocus();
        return false;
    };
    ui->label_feedsMessage->clear();
    // Checked whether or not a feed is on: what is stored must be usable
    // when it is switched on later.
    QString badAddress;
    if (!Feeds::checkWebAddress(ui->lineEdit_webAddress->text().trimmed(), &badAddress))
        return refuse(badAddress, ui->lineEdit_webAddress);
    if (portIn(ui->lineEdit_webPort) == 0)
        return refuse(tr("The web view's port must be a number from 1 to 65535."),
                      ui->lineEdit_webPort);
    // The one check tied to a switch: the host may stay empty while MQTT is off.
    if (ui->checkBox_mqttEnabled->isChecked() && ui->lineEdit_mqttHost->text().trimmed().isEmpty())
        return refuse(tr("Enter the MQTT broker's host."), ui->lineEdit_mqttHost);
    if (portIn(ui->lineEdit_mqttPort) == 0)
        return refuse(tr("The broker's port must be a number from 1 to 65535."),
                      ui->lineEdit_mqttPort);
    for (QLineEdit *secret : {ui->lineEdit_webToken, ui->lineEdit_mqttPassword}) {
        if (secret->text().contains(QLatin1Char('\n')))
            return refuse(tr("A secret cannot hold a line break."), secret);
    }
    return true;
}
