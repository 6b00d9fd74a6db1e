// Placeholder until the settings dialog lands.
#include "csettingsdialog.h"

CSettingsDialog::CSettingsDialog(short, short, bool, QString, QWidget *parent)
    : QDialog(parent), ui(nullptr)
{
}
CSettingsDialog::~CSettingsDialog() = default;
void CSettingsDialog::on_checkBox_use_defaults_toggled(bool) {}
void CSettingsDialog::on_buttonBox_accepted() {}
void CSettingsDialog::on_buttonBox_rejected() { reject(); }
void CSettingsDialog::lookedUp(QHostInfo) {}
