// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

// Tells a screen reader what an operator must not miss, at a pace a person
// can follow: an invisible object of the notification role that becomes
// showing with the news as its name, which a screen reader speaks wherever
// the focus is. (Qt's bridge to the Linux desktop drops its alert event.)
//
// One announcement is shown at a time, the next no sooner than gap
// milliseconds later. News of a topic that comes while an earlier one of the
// same topic still waits replaces it; news that only undoes the waiting one
// (a link lost and back within the gap) is dropped with it.
class ZELAnnouncer : public QWidget
{
    Q_OBJECT

public:
    explicit ZELAnnouncer(QWidget *parent = nullptr);

    void announce(const QString &topic, const QString &text);
    // News of the topic that has not been shown yet is no longer news.
    void withdraw(const QString &topic);

    // The announcement shown now, empty between them.
    QString shownText() const { return isHidden() ? QString() : accessibleName(); }

    static constexpr int defaultGap = 3000;
    void setGap(int milliseconds) { timer.setInterval(milliseconds); }

signals:
    void announced(const QString &text);

private:
    void next();

    struct News
    {
        QString topic;
        QString text;
    };
    QVector<News> waiting;
    // The last text shown of each topic.
    QVector<News> told;
    QTimer timer;
};
