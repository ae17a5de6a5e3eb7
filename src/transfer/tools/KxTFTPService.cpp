/*
 * Runs a per-user service that owns one TFTP port and lets local client processes, called modules,
 * say in advance which transfers the engine should accept. Lock must succeed before Open, because
 * Open removes any socket left at the local path. Each module connects over a local socket and
 * sends one JSON line per message. A "name" message adds a Transfer, a "cancel" message marks a
 * session, and the engine's gate admits an incoming request only when it matches a named transfer.
 * Session records then flow back through Report to the module that named the transfer. When no
 * module is connected and no session is live for the linger time, the service emits Idle.
 */
#include "KxTFTPService.h"

#include "KxDiagnostics.h"
#include "KxErrors.h"
#include "KxTFTPLink.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>

namespace {
// Progress of one session reaches its module at most every this many milliseconds, often
// enough for a progress line to move; every other record goes at once.
constexpr qint64 kProgressMs = 20;

QString Op(const QJsonObject &message)
{
    return message.value(QStringLiteral("op")).toString();
}
} // namespace

KxTFTPService::KxTFTPService(quint16 port, int lingerMs, QObject *parent)
    : QObject(parent), m_port(port), m_lock(KxTFTPLink::LockPath(port))
{
    m_clock.start();
    // Held for the service's life; one left by a service that died is taken over.
    m_lock.setStaleLockTime(0);
    // Single-shot, so Idle is emitted at most once per idle period. CheckIdle starts it and Accept
    // stops it.
    m_idle.setSingleShot(true);
    m_idle.setInterval(lingerMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, so the signal is only emitted if the service is
        // still idle at that moment.
        if (m_modules.isEmpty() && m_live == 0)
            emit Idle();
    });
    m_engine.SetGate([this](const KxTFTP::Request &request, const QHostAddress &from, quint16 peerPort) {
        return Gate(request, from, peerPort);
    });
    connect(&m_local, &QLocalServer::newConnection, this, &KxTFTPService::Accept);
}

KxTFTPService::~KxTFTPService() = default;

bool KxTFTPService::Lock()
{
    // With no lock path, nothing is tried and the service does not run.
    return !KxTFTPLink::LockPath(m_port).isEmpty() && m_lock.tryLock(0);
}

bool KxTFTPService::Open(QString &error)
{
    const QString path = KxTFTPLink::SocketPath(m_port);
    // Whatever is there was left by a service that died: this one holds the lock.
    QLocalServer::removeServer(path);
    m_local.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_local.listen(path)) {
        error = QStringLiteral("cannot listen on %1: %2").arg(path, m_local.errorString());
        return false;
    }
    // A failure to bind the TFTP port does not fail Open. The local socket stays up, and the
    // reason is kept in m_error so that each module's hello and name get it as their answer.
    try {
        m_engine.Start(QString(), m_port);
    } catch (const KxException &e) {
        m_error = PortError(e.Text());
    }
    CheckIdle(); // a module that started the service and died at once
    return true;
}

// Who holds the port, where this user may see it: a program of another user shows no
// name.
QString KxTFTPService::PortError(const QString &reason) const
{
    QProcess ss;
    // Asks ss for listening UDP sockets on this port, with no header, numeric ports and the owning
    // processes. The wait is capped at two seconds, and if ss does not finish in time the reason
    // is returned unchanged.
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hulpn"), QStringLiteral("sport = :%1").arg(m_port)});
    if (!ss.waitForFinished(2000))
        return reason;
    const QString out = QString::fromLocal8Bit(ss.readAllStandardOutput());
    static const QRegularExpression user(QStringLiteral("users:\\(\\(\"([^\"]*)\",pid=(\\d+)"));
    const QRegularExpressionMatch m = user.match(out);
    QString holder;
    if (m.hasMatch())
        holder = QStringLiteral("held by %1, pid %2").arg(m.captured(1), m.captured(2));
    else if (!out.trimmed().isEmpty())
        holder = QStringLiteral("held by a program of another user");
    if (holder.isEmpty())
        return reason;
    // "... (UDP port 69: The address is in use)" becomes "... in use; held by ...)".
    return reason.endsWith(QLatin1Char(')')) ? reason.chopped(1) + QStringLiteral("; ") + holder + QLatin1Char(')')
                                             : reason + QStringLiteral(" (") + holder + QLatin1Char(')');
}

void KxTFTPService::Accept()
{
    while (QLocalSocket *socket = m_local.nextPendingConnection()) {
        // A connection from another user's process is dropped before it gets a module id.
        if (!KxTFTPLink::SameUser(socket->socketDescriptor())) {
            qCWarning(lcKxTftp) << "a process of another user was turned away";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Ids only increase and are never reused. A socket signal that arrives after its module
        // has left therefore finds no entry.
        const quint64 id = ++m_lastModule;
        m_modules.insert(id, Module{socket, {}, {}, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, id] { Read(id); });
        connect(socket, &QLocalSocket::disconnected, this, [this, id] { Leave(id); });
        m_idle.stop();
        // Reads lines that arrived before the connections were made.
        Read(id);
    }
}

void KxTFTPService::Read(quint64 id)
{
    // Checks again on each pass, because an abort can end in Leave, which erases the module.
    while (m_modules.contains(id)) {
        QLocalSocket *socket = m_modules[id].socket;
        if (!socket->canReadLine()) {
            // A partial line longer than the limit means the peer does not speak this protocol.
            if (socket->bytesAvailable() > KxTFTPLink::MaxLine)
                socket->abort(); // no module of ours; Leave follows
            return;
        }
        const auto message = KxTFTPLink::Decode(socket->readLine(KxTFTPLink::MaxLine + 1));
        // Lines that do not decode are dropped without a reply.
        if (message)
            Handle(id, *message);
    }
}

void KxTFTPService::Send(Module &module, const QJsonObject &message)
{
    module.socket->write(KxTFTPLink::Encode(message));
    module.socket->flush();
}

void KxTFTPService::Handle(quint64 id, const QJsonObject &message)
{
    Module &module = m_modules[id];
    const QString op = Op(message);
    if (op == QLatin1String("hello")) {
        if (m_error.isEmpty())
            Send(module, {{QStringLiteral("op"), QStringLiteral("ready")}, {QStringLiteral("port"), m_engine.Port()}});
        else
            Send(module, {{QStringLiteral("op"), QStringLiteral("error")}, {QStringLiteral("text"), m_error}});
    } else if (op == QLatin1String("name")) {
        Named(id, message);
    } else if (op == QLatin1String("withdraw")) {
        // Removes every transfer with that id from this module. An unknown id does nothing.
        const int transfer = message.value(QStringLiteral("id")).toInt();
        module.transfers.removeIf([transfer](const Transfer &t) { return t.id == transfer; });
    } else if (op == QLatin1String("cancel")) {
        // Only recorded here. Report applies it at the session's next record.
        module.cancelled.insert(message.value(QStringLiteral("session")).toInt());
    }
}

void KxTFTPService::Named(quint64 id, const QJsonObject &message)
{
    Module &module = m_modules[id];
    Transfer t;
    t.id = message.value(QStringLiteral("id")).toInt();
    t.file = message.value(QStringLiteral("file")).toString().toUtf8();
    t.folder = message.value(QStringLiteral("folder")).toString();
    t.operation = message.value(QStringLiteral("operation")).toInt();
    // Defaults are 1000 and 3 when the field is absent. For example, a timeout of 0 becomes 1 and
    // 500000 becomes 360000.
    t.timeout = qBound(1, message.value(QStringLiteral("timeout")).toInt(1000), 360000);
    t.retries = qBound(1, message.value(QStringLiteral("retries")).toInt(3), 100);
    for (const QJsonValue &value : message.value(QStringLiteral("addresses")).toArray()) {
        bool ok = false;
        const quint32 address = QHostAddress(value.toString()).toIPv4Address(&ok);
        if (ok && address != 0)
            t.addresses.append(address);
    }
    QString problem;
    // The first failing check decides the text, so a service without its port reports that failure
    // whatever the request says.
    if (!m_error.isEmpty())
        problem = m_error;
    else if (t.addresses.isEmpty())
        problem = QStringLiteral("no device address");
    else if (t.operation != KxTFTP::RRQ && t.operation != KxTFTP::WRQ)
        problem = QStringLiteral("no direction");
    else if (t.folder.isEmpty() || QDir::isRelativePath(t.folder) || !QFileInfo(t.folder).isDir())
        problem = QStringLiteral("no folder");
    else if (!KxTFTP::ResolveName(t.folder, t.file))
        problem = QStringLiteral("not a plain file name");
    if (problem.isEmpty()) {
        // Naming an id again replaces the earlier transfer.
        module.transfers.removeIf([&t](const Transfer &other) { return other.id == t.id; });
        module.transfers.append(t);
    }
    // Sent for every name message, and ok is false when the transfer was not added.
    Send(module, {{QStringLiteral("op"), QStringLiteral("named")},
                  {QStringLiteral("id"), t.id},
                  {QStringLiteral("ok"), problem.isEmpty()},
                  {QStringLiteral("text"), problem}});
}

// A module that leaves, or dies, takes its transfers with it: no new session starts for
// them, and the running ones are cancelled at their next step.
void KxTFTPService::Leave(quint64 id)
{
    const auto found = m_modules.constFind(id);
    if (found == m_modules.cend())
        return;
    found->socket->deleteLater();
    m_modules.erase(found);
    CheckIdle();
}

std::optional<KxTFTPAdmission> KxTFTPService::Gate(const KxTFTP::Request &request, const QHostAddress &from,
                                                   quint16 port)
{
    bool ipv4 = false;
    const quint32 address = from.toIPv4Address(&ipv4);
    // A request from a non-IPv4 address skips the loop and is refused. Otherwise the first
    // transfer matching direction, file name and device address admits the request.
    for (auto it = m_modules.begin(); ipv4 && it != m_modules.end(); ++it) {
        for (const Transfer &t : std::as_const(it->transfers)) {
            if (t.operation != request.opcode || t.file != request.fileName || !t.addresses.contains(address))
                continue;
            const quint64 id = it.key();
            const int transfer = t.id;
            KxTFTPAdmission admitted;
            admitted.folder = t.folder;
            admitted.timeout = t.timeout;
            admitted.retries = t.retries;
            // The handler captures ids, not the module. Report looks the module up on every
            // record, so a module that has left is noticed there.
            admitted.handler = [this, id, transfer](QObject *, const KxTFTPMsg &msg, bool &cancel) {
                Report(id, transfer, msg, cancel);
            };
            return admitted;
        }
    }
    // Every module of the user may log it; none is told of it as a transfer.
    const QJsonObject refused{{QStringLiteral("op"), QStringLiteral("refused")},
                              {QStringLiteral("address"), from.toString()},
                              {QStringLiteral("port"), port},
                              {QStringLiteral("file"), QString::fromUtf8(request.fileName)},
                              {QStringLiteral("operation"), request.opcode}};
    for (Module &module : m_modules)
        Send(module, refused);
    return std::nullopt;
}

void KxTFTPService::Report(quint64 id, int transfer, const KxTFTPMsg &msg, bool &cancel)
{
    // m_live counts sessions from Connected to Disconnected, whether or not their module is still
    // connected.
    if (msg.Code == KxTFTPCode::Connected)
        ++m_live;
    const auto found = m_modules.find(id);
    if (found != m_modules.end()) {
        Module &module = *found;
        if (module.cancelled.contains(msg.SessionNo))
            cancel = true;
        bool send = true;
        if (msg.Code == KxTFTPCode::Transferring) {
            const qint64 now = m_clock.elapsed();
            const auto last = module.lastProgress.constFind(msg.SessionNo);
            // Throttled per session. For example, progress at 0, 5, 12 and 21 ms sends only the
            // records at 0 and 21. Records with any other code are always sent.
            send = last == module.lastProgress.cend() || now - *last >= kProgressMs;
            if (send)
                module.lastProgress.insert(msg.SessionNo, now);
        }
        if (send) {
            QJsonObject record = KxTFTPLink::FromMsg(msg);
            record.insert(QStringLiteral("op"), QStringLiteral("record"));
            record.insert(QStringLiteral("transfer"), transfer);
            Send(module, record);
        }
        if (msg.Code == KxTFTPCode::Disconnected) {
            // Session numbers are forgotten at the end, so a cancel for a finished session does
            // not carry over.
            module.cancelled.remove(msg.SessionNo);
            module.lastProgress.remove(msg.SessionNo);
        }
    } else if (msg.Code > KxTFTPCode::Disconnected) {
        cancel = true; // its module has gone
    }
    if (msg.Code == KxTFTPCode::Disconnected) {
        --m_live;
        CheckIdle();
    }
}

void KxTFTPService::CheckIdle()
{
    // The timer restarts only when it is not already running, so repeated checks do not postpone
    // Idle. Any module or live session stops it.
    if (m_modules.isEmpty() && m_live == 0) {
        if (!m_idle.isActive())
            m_idle.start();
    } else {
        m_idle.stop();
    }
}
