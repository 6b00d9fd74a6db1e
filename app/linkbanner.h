// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The "no console" state across the window's title band: a heading large
// enough to read from across the room and, beside it, why. Its letters follow
// its height, so the window's scaling scales them. The window shows it only
// while offline; hidden, it leaves the artwork exactly as it is.
class LinkBanner : public QWidget
{
    Q_OBJECT

public:
    explicit LinkBanner(QWidget *parent = nullptr);

    // The heading's letters are this share of the banner's height.
    static constexpr double headingShare = 24.0 / 27.0;

    QString heading() const { return headingText; }
    void setHeading(const QString &text);
    QString detail() const { return detailText; }
    void setDetail(const QString &text);
    // The panel's own name, which the banner covers in the title band: set
    // between the heading and the detail, and kept whole before the detail.
    QString name() const { return nameText; }
    void setName(const QString &name);
    // The font the heading is drawn with, at the current size.
    QFont headingFont() const { return headingLetters; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Fonts and the shortened detail for the current size and texts.
    void layoutTexts();

    QString headingText;
    QString detailText;
    QString nameText;
    QFont headingLetters;
    QFont detailLetters;
    QFont nameLetters;
    QString shownName;
    QString shownDetail;
    int headingWidth = 0;
    int nameWidth = 0;
};
