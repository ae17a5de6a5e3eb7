/*
 * Measures event-loop stalls with a 5 ms heartbeat and excuses the part of them spent in
 * synchronous requests. The constructor turns on the layer's debug category and routes messages to
 * onMessage, which pairs each request's sent and ended lines. A request whose end arrives with no
 * dispatcher wake-up since it was sent is recorded as a synchronous span. Stalls() subtracts the
 * overlap with those spans from each long gap.
 */
#include "TourWatch.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>

namespace tour {

namespace {
// The message handler is a plain function, so it reaches the single live watch through this
// pointer; the destructor clears it.
LoopWatch *g_watch = nullptr;
constexpr int kBeatMs = 5;
} // namespace

LoopWatch::LoopWatch(qint64 limitMs) : m_limit(limitMs)
{
    g_watch = this;
    m_clock.start();
    // The first beat measures from construction, not from zero.
    m_last = m_clock.elapsed();
    // The layer says when each request leaves and ends; the lines themselves stay quiet.
    QLoggingCategory::setFilterRules(QStringLiteral("rwn3460.snmp.debug=true"));
    m_previous = qInstallMessageHandler(&LoopWatch::handler);
    connect(QThread::currentThread()->eventDispatcher(), &QAbstractEventDispatcher::awake, this,
            [this] { ++m_passes; });
    m_timer.setInterval(kBeatMs);
    connect(&m_timer, &QTimer::timeout, this, &LoopWatch::beat);
    m_timer.start();
}

LoopWatch::~LoopWatch()
{
    qInstallMessageHandler(m_previous);
    // Resets every filter rule, not only the one set above.
    QLoggingCategory::setFilterRules(QString());
    g_watch = nullptr;
}

void LoopWatch::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The layer's own lines are consumed here and never reach the previous handler.
    if (g_watch && context.category && QLatin1String(context.category) == QLatin1String("rwn3460.snmp")) {
        g_watch->onMessage(text);
        return;
    }
    // The offscreen platform says so for every window shown: noise, not a finding.
    if (text.startsWith(QLatin1String("This plugin does not support propagateSizeHints")))
        return;
    // Anything else goes on to the handler that was installed before, if there was one.
    if (g_watch && g_watch->m_previous)
        g_watch->m_previous(type, context, text);
}

void LoopWatch::onMessage(const QString &text)
{
    static const QRegularExpression sent(QStringLiteral("^request (\\d+) \\S+ to "));
    static const QRegularExpression ended(QStringLiteral("^request (\\d+) \\S+ ended after "));
    const qint64 now = m_clock.elapsed();
    if (const auto m = sent.match(text); m.hasMatch()) {
        m_sent[m.captured(1).toULongLong()] = Sent{now, m_passes};
        ++m_requestCount;
        return;
    }
    const auto m = ended.match(text);
    if (!m.hasMatch())
        return;
    const auto it = m_sent.find(m.captured(1).toULongLong());
    if (it == m_sent.end())
        return;
    // No loop pass between send and end means the call blocked the thread, so its span can excuse
    // a stall.
    if (it->second.passes == m_passes) {
        m_sync.push_back({it->second.at, now});
        ++m_syncCount;
    }
    m_sent.erase(it);
}

int LoopWatch::OutstandingSince(qint64 since) const
{
    int n = 0;
    for (const auto &sent : m_sent)
        n += sent.second.at >= since;
    return n;
}

// With a limit of 100, beats at 10 and 250 ms leave a 240 ms gap and record the stall {10, 250}.
void LoopWatch::beat()
{
    const qint64 now = m_clock.elapsed();
    const qint64 gap = now - m_last;
    m_longestGap = qMax(m_longestGap, gap);
    if (gap > m_limit)
        m_stalls.push_back({m_last, now});
    m_last = now;
}

// Sent requests and the longest-gap figures carry over.
void LoopWatch::Rearm()
{
    m_last = m_clock.elapsed();
    m_stalls.clear();
    m_sync.clear();
}

QStringList LoopWatch::Stalls()
{
    // The stretch so far, up to now, counts as a gap too: a step that has not let the
    // loop run yet is still blocking it.
    beat();
    QStringList out;
    for (const Span &stall : m_stalls) {
        qint64 excused = 0;
        for (const Span &s : m_sync)
            excused += qMax<qint64>(0, qMin(stall.to, s.to) - qMax(stall.from, s.from));
        m_longestExcused = qMax(m_longestExcused, excused);
        const qint64 blocked = stall.to - stall.from - excused;
        if (blocked > m_limit)
            out << QStringLiteral("the event loop did not run for %1 ms (%2 ms of it in synchronous requests)")
                       .arg(stall.to - stall.from)
                       .arg(excused);
    }
    m_stalls.clear();
    m_sync.clear();
    return out;
}

} // namespace tour
