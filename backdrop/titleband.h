// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The panel's own name in the window's title band, in place of the product's:
// the band's picture without the title, with the name set as the title is.
// Its letters follow its height, so the window's scaling scales them. Without
// a name it hides, and the artwork's own title shows.
class TitleBand : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBand(QWidget *parent = nullptr);

    // The title's letters at the design size, and the band's height there.
    static constexpr int designLetters = 17;
    static constexpr int designHeight = 27;

    QString name() const { return nameText; }
    void setName(const QString &name);
    // The font the name is drawn with, at the current size.
    QFont nameFont() const { return letters; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scaleBand();
    void layoutName();

    QString nameText;
    QFont letters;
    // The band's picture at the widget's size; its file is read at each
    // resize and dropped, as the window's artwork is.
    QPixmap scaledBand;
};
