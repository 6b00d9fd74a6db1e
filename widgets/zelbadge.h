// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "zeltextpicture.h"

// One line of bold text on a rounded plate, its letters sized to the plate's
// height so that it scales with whatever scales the plate. Mouse events pass
// through it to what lies beneath.
class ZELBadge : public QWidget
{
    Q_OBJECT

public:
    explicit ZELBadge(QWidget *parent = nullptr);

    QString text() const { return badgeText; }
    void setText(const QString &text);
    QColor plateColor() const { return plate; }
    void setPlateColor(const QColor &color);
    QColor textColor() const { return ink; }
    void setTextColor(const QColor &color);

    // The letters' pixel size: this share of the height, smaller only where
    // the text would not fit the width otherwise.
    static constexpr double textShare = 0.6;
    int textPixelSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont textFont() const;

    QString badgeText;
    QColor plate{0, 0, 0, 160};
    QColor ink{255, 255, 255};
    // 0 until measured for the current text and size.
    int pixelSize = 0;
    // The letters, at the sizes where drawing them costs.
    ZELTextPicture lettering;
};
