#pragma once
// Whether the event loop keeps answering while the tour drives a window.
//
// A heartbeat timer fires every few milliseconds while the loop runs; a gap between two
// beats longer than the limit is a stall. The only stalls a screen is allowed are its
// synchronous requests: net-snmp's synchronous call blocks the thread until the answer
// or the time-out, by design. Those are told apart from the layer's own diagnostics
// (category rwn3460.snmp): a request is synchronous when no pass of the event loop
// (the dispatcher's awake signal) came between the line that sent it and the line that
// ended it. An asynchronous request always ends in a later pass, because its
// completion is delivered from the pump; a synchronous one never lets the loop run. A
// stall is then excused by the time synchronous requests took inside it, and nothing
// else.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <vector>

namespace tour {

class LoopWatch : public QObject {
    Q_OBJECT

public:
    explicit LoopWatch(qint64 limitMs);
    ~LoopWatch() override;

    // Starts a measured stretch (a step); what went before is forgotten.
    void Rearm();
    // The stalls of the stretch so far that synchronous requests do not explain, each
    // as a text; the stretch goes on from here.
    QStringList Stalls();

    qint64 LongestGap() const { return m_longestGap; }
    qint64 LongestExcused() const { return m_longestExcused; }
    int SyncRequests() const { return m_syncCount; }
    int Requests() const { return m_requestCount; }
    // Requests sent since `since` (Now()) whose end the layer has not told yet.
    int OutstandingSince(qint64 since) const;
    qint64 Now() const { return m_clock.elapsed(); }

private:
    struct Span {
        qint64 from, to;
    };
    void beat();
    void onMessage(const QString &text);
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    qint64 m_limit;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    quint64 m_passes = 0;
    std::vector<Span> m_stalls;
    std::vector<Span> m_sync;
    struct Sent {
        qint64 at;
        quint64 passes;
    };
    std::map<quint64, Sent> m_sent;
    qint64 m_longestGap = 0;
    qint64 m_longestExcused = 0;
    int m_syncCount = 0;
    int m_requestCount = 0;
    QtMessageHandler m_previous = nullptr;
};

} // namespace tour
