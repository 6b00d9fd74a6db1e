// SPDX-License-Identifier: GPL-3.0-or-later
#include "zelannouncer.h"

#include <algorithm>

namespace {

// Queues news by topic and shows it one at a time: announce() fills the queue, next() shows its
// head, and the single-shot timer calls next() again after the gap. An idle timer means that
// nothing is showing, so fresh news goes out at once.
template <class List> auto findTopic(List &list, const QString &topic)
{
    return std::find_if(list.begin(), list.end(),
                        [&topic](const auto &news) { return news.topic == topic; });
}

} // namespace

ZELAnnouncer::ZELAnnouncer(QWidget *parent) : QWidget(parent)
{
    // Nothing to see or click: no pixel of the window changes.
    resize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(defaultGap);
    connect(&timer, &QTimer::timeout, this, &ZELAnnouncer::next);
}

void ZELAnnouncer::announce(const QString &topic, const QString &text)
{
    const auto pending = findTopic(waiting, topic);
    // Replaced text keeps its topic's place in the queue.
    if (pending != waiting.end()) {
        const auto last = findTopic(told, topic);
        if (last != told.end() && last->text == text)
            waiting.erase(pending);
        else
            pending->text = text;
    } else {
        // Not compared with the text last told: with none waiting, a repeat is shown again.
        waiting.append({topic, text});
    }
    if (!timer.isActive())
        next();
}

void ZELAnnouncer::withdraw(const QString &topic)
{
    const auto pending = findTopic(waiting, topic);
    if (pending != waiting.end())
        waiting.erase(pending);
}

void ZELAnnouncer::next()
{
    // Hidden first, so that showing again is news even for the same text.
    hide();
    // Leaves the timer stopped, which lets announce() call next() directly.
    if (waiting.isEmpty())
        return;
    const News news = waiting.takeFirst();
    const auto last = findTopic(told, news.topic);
    if (last != told.end())
        last->text = news.text;
    else
        told.append(news);
    setAccessibleName(news.text);
    show();
    // Started before the signal, so that a directly connected slot calling announce() only queues.
    timer.start();
    emit announced(news.text);
}
