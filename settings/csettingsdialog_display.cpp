// SPDX-License-Identifier: GPL-3.0-or-later
// The display tab: the clock's end time, the meters' peak and over marks,
// the microphone warning and the system clock's limit.
#include "csettingsdialog.h"
#include "ui_csettingsdialog.h"

void CSettingsDialog::setDisplaySettings(const DisplaySettings &display)
{
    ui->comboEndTime->setCurrentIndex(int(display.endTime));
    ui->timeEndTime->setTime(display.endTimeOfDay);
    ui->spinEndMinute->setValue(display.endMinute);
    ui->checkPeakHold->setChecked(display.peakHold);
    ui->spinPeakHold->setValue(display.peakHoldSeconds);
    ui->checkPeakReadout->setChecked(display.peakReadout);
    ui->spinReadoutReset->setValue(display.peakReadoutResetSeconds);
    ui->checkOverMark->setChecked(display.overMark);
    ui->spinOverThreshold->setValue(display.overThresholdDb);
    ui->spinMicWarning->setValue(display.micWarningSeconds);
    ui->spinMicFlash->setValue(display.micFlashSeconds);
    ui->spinClockMaxError->setValue(display.clockMaxErrorMs);
    ui->spinMeterFrames->setValue(display.meterFramesPerSecond);
    enableDisplayFields();
}

DisplaySettings CSettingsDialog::displaySettings() const
{
    DisplaySettings display;
    display.endTime = DisplaySettings::EndTime(ui->comboEndTime->currentIndex());
    display.endTimeOfDay = ui->timeEndTime->time();
    display.endMinute = ui->spinEndMinute->value();
    display.peakHold = ui->checkPeakHold->isChecked();
    display.peakHoldSeconds = ui->spinPeakHold->value();
    display.peakReadout = ui->checkPeakReadout->isChecked();
    display.peakReadoutResetSeconds = ui->spinReadoutReset->value();
    display.overMark = ui->checkOverMark->isChecked();
    display.overThresholdDb = ui->spinOverThreshold->value();
    display.micWarningSeconds = ui->spinMicWarning->value();
    display.micFlashSeconds = ui->spinMicFlash->value();
    display.clockMaxErrorMs = ui->spinClockMaxError->value();
    display.meterFramesPerSecond = ui->spinMeterFrames->value();
    return display;
}

// Only the field of the chosen kind of end time can be edited; each value
// an operator set before stays for when the kind is chosen again.
void CSettingsDialog::enableDisplayFields()
{
    const auto kind = DisplaySettings::EndTime(ui->comboEndTime->currentIndex());
    ui->timeEndTime->setEnabled(kind == DisplaySettings::EndTime::Daily);
    ui->spinEndMinute->setEnabled(kind == DisplaySettings::EndTime::Hourly);
    ui->spinPeakHold->setEnabled(ui->checkPeakHold->isChecked());
    ui->spinReadoutReset->setEnabled(ui->checkPeakReadout->isChecked());
    ui->spinOverThreshold->setEnabled(ui->checkOverMark->isChecked());
}
