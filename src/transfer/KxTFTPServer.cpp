#include "KxTFTPServer.h"

#include "KxBuildInfo.h"
#include "KxDiagnostics.h"
#include "KxErrors.h"
#include "KxTFTPLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {
constexpr int kConnectMs = 1000;
constexpr int kStartWaitMs = 5000; // a service just started has this long to answer
constexpr int kAnswerMs = 5000;
constexpr int kStopWaitMs = 10000;

QString Op(const QJsonObject &message)
{
    return message.value(QStringLiteral("op")).toString();
}
} // namespace

KxTFTPServer::KxTFTPServer(QObject *parent) : QObject(parent)
{
    const QHostInfo host = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &address : host.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            m_template.LocalAddress = address.toString();
            break;
        }
    }
}

KxTFTPServer::~KxTFTPServer()
{
    Stop();
}

QString KxTFTPServer::ServiceProgram()
{
    const QString configured = qEnvironmentVariable("RWN3460_TFTPD");
    if (!configured.isEmpty())
        return configured;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = QDir(folder).filePath(QStringLiteral("rwn3460-tftpd"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // An installed module finds the service in the installation's helper folder.
    const QString installed = QDir(folder).filePath(QStringLiteral(RWN3460_LIBEXEC_FROM_BIN "/rwn3460-tftpd"));
    if (QFileInfo(installed).isExecutable())
        return QDir::cleanPath(installed);
#if defined(RWN3460_BUILD_DIR) && defined(RWN3460_TFTPD_BUILT)
    // Only for a program of the build tree: an installed module never runs what a build
    // folder holds.
    if ((folder + QLatin1Char('/')).startsWith(QStringLiteral(RWN3460_BUILD_DIR "/"))
        && QFileInfo(QStringLiteral(RWN3460_TFTPD_BUILT)).isExecutable())
        return QStringLiteral(RWN3460_TFTPD_BUILT);
#endif
    return QStandardPaths::findExecutable(QStringLiteral("rwn3460-tftpd"));
}

void KxTFTPServer::SetTimeout(int timeout, int retries)
{
    m_template.Timeout = timeout;
    Retries = retries;
}

void KxTFTPServer::SetOnMessage(KxTFTPHandler handler, QObject *owner)
{
    m_handler = std::move(handler);
    m_owner = owner;
}

void KxTFTPServer::Start(const QString &directory, quint16 port)
{
    m_directory = directory;
    if (!m_directory.isEmpty() && !m_directory.endsWith(QLatin1Char('/'))
        && !m_directory.endsWith(QLatin1Char('\\')))
        m_directory += QLatin1Char('/');
    if (m_link)
        return;
    m_template.ServerPort = port;
    Connect(port);
}

void KxTFTPServer::Fail(const QString &reason)
{
    Drop();
    const QString text = reason.startsWith(QLatin1String("(KxTFTP)"))
                             ? reason
                             : KxTFTPText(KxTFTPCode::SocketFailed) + QStringLiteral(" (%1)").arg(reason);
    qCWarning(lcKxTftp).noquote() << QStringLiteral("no TFTP service: ") + text;
    throw KxException(text, KxTFTPCode::SocketFailed);
}

void KxTFTPServer::Connect(quint16 port)
{
    const QString path = KxTFTPLink::SocketPath(port);
    if (path.isEmpty())
        Fail(QStringLiteral("this user has no runtime folder for the TFTP service's socket"));
    const auto reach = [this, &path] {
        auto *link = new QLocalSocket(this);
        link->connectToServer(path);
        if (link->waitForConnected(kConnectMs))
            return link;
        delete link;
        return static_cast<QLocalSocket *>(nullptr);
    };
    m_link = reach();
    if (!m_link) {
        QString why;
        if (!StartService(port, why))
            Fail(why);
        // The service takes its lock, its socket and the UDP port, then answers.
        const QDeadlineTimer until(kStartWaitMs);
        while (!m_link && !until.hasExpired()) {
            QThread::msleep(20);
            m_link = reach();
        }
        if (!m_link)
            Fail(QStringLiteral("the TFTP service %1 did not answer within %2 s").arg(ServiceProgram()).arg(kStartWaitMs / 1000));
    }
    // The socket's folder is the user's alone; the other end must be the user's too.
    if (!KxTFTPLink::SameUser(m_link->socketDescriptor()))
        Fail(QStringLiteral("the TFTP service's socket %1 is held by another user").arg(path));
    connect(m_link, &QLocalSocket::readyRead, this, &KxTFTPServer::ReadLink);
    connect(m_link, &QLocalSocket::disconnected, this, [this] {
        qCWarning(lcKxTftp) << "the TFTP service has gone";
        Drop();
    });
    Send({{QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("version"), KxTFTPLink::Version}});
    const auto answer = Await(QStringLiteral("ready"), kAnswerMs);
    if (!answer)
        Fail(QStringLiteral("the TFTP service did not answer"));
    if (Op(*answer) == QLatin1String("error"))
        Fail(answer->value(QStringLiteral("text")).toString());
    qCDebug(lcKxTftp).noquote() << QStringLiteral("the TFTP service holds UDP port %1").arg(port);
}

bool KxTFTPServer::StartService(quint16 port, QString &why)
{
    const QString program = ServiceProgram();
    if (program.isEmpty()) {
        why = QStringLiteral("the TFTP service program rwn3460-tftpd was not found");
        return false;
    }
    // Detached: it serves every module of the user and outlives this one. It keeps no
    // folder open, and its output goes nowhere: what modules need to know, they are sent.
    QProcess service;
    service.setProgram(program);
    service.setArguments({QStringLiteral("--service"), QStringLiteral("--port"), QString::number(port)});
    service.setWorkingDirectory(QStringLiteral("/"));
    service.setStandardInputFile(QProcess::nullDevice());
    service.setStandardOutputFile(QProcess::nullDevice());
    service.setStandardErrorFile(QProcess::nullDevice());
    if (!service.startDetached()) {
        why = QStringLiteral("cannot start the TFTP service %1: %2").arg(program, service.errorString());
        return false;
    }
    return true;
}

bool KxTFTPServer::Send(const QJsonObject &message)
{
    if (!m_link)
        return false;
    m_link->write(KxTFTPLink::Encode(message));
    // Out now: a pinhole must be open before the device is told to come.
    return m_link->flush() || m_link->bytesToWrite() == 0;
}

// The first message `op` (or an error) within `ms`; what comes before it is handled
// from the event loop afterwards, in order.
std::optional<QJsonObject> KxTFTPServer::Await(const QString &op, int ms)
{
    const QDeadlineTimer until(ms);
    std::optional<QJsonObject> found;
    // The socket's own signal, raised inside the wait, must not take the answer away.
    ++m_awaiting;
    while (m_link && !found) {
        if (!m_link->canReadLine()) {
            if (m_link->bytesAvailable() > KxTFTPLink::MaxLine || until.hasExpired()
                || !m_link->waitForReadyRead(int(qMax<qint64>(1, until.remainingTime()))))
                break;
            continue;
        }
        const auto message = KxTFTPLink::Decode(m_link->readLine(KxTFTPLink::MaxLine + 1));
        if (!message)
            continue;
        if (Op(*message) == op || Op(*message) == QLatin1String("error"))
            found = message;
        else
            m_held.append(*message);
    }
    --m_awaiting;
    if (!m_held.isEmpty() || (m_link && m_link->canReadLine()))
        QMetaObject::invokeMethod(this, &KxTFTPServer::ReadLink, Qt::QueuedConnection);
    return found;
}

void KxTFTPServer::ReadLink()
{
    // A handler that runs a nested event loop (a message box) hears the records that
    // came meanwhile once it has returned, in order.
    if (m_dispatching > 0 || m_awaiting > 0)
        return;
    ++m_dispatching;
    for (;;) {
        if (!m_held.isEmpty()) {
            Dispatch(m_held.takeFirst());
            continue;
        }
        if (!m_link || !m_link->canReadLine()) {
            if (m_link && m_link->bytesAvailable() > KxTFTPLink::MaxLine)
                Drop();
            break;
        }
        if (const auto message = KxTFTPLink::Decode(m_link->readLine(KxTFTPLink::MaxLine + 1)))
            Dispatch(*message);
    }
    --m_dispatching;
}

void KxTFTPServer::Dispatch(const QJsonObject &message)
{
    const QString op = Op(message);
    if (op == QLatin1String("record")) {
        Relay(message);
    } else if (op == QLatin1String("refused")) {
        qCInfo(lcKxTftp).noquote() << QStringLiteral("refused: %1 from %2:%3 for \"%4\", which no transfer names")
                                          .arg(message.value(QStringLiteral("operation")).toInt() == 1
                                                   ? QStringLiteral("read") : QStringLiteral("write"))
                                          .arg(message.value(QStringLiteral("address")).toString())
                                          .arg(message.value(QStringLiteral("port")).toInt())
                                          .arg(message.value(QStringLiteral("file")).toString());
    }
}

void KxTFTPServer::Relay(const QJsonObject &record)
{
    KxTFTPMsg msg = KxTFTPLink::ToMsg(record);
    // Sessions are numbered per server, from 0, as a server of the module's own would.
    const int serviceNo = msg.SessionNo;
    if (!m_sessionNo.contains(serviceNo))
        m_sessionNo.insert(serviceNo, ++m_template.SessionNo);
    msg.SessionNo = m_sessionNo.value(serviceNo);
    msg.LocalAddress = m_template.LocalAddress;
    if (msg.Code == KxTFTPCode::Disconnected) {
        m_sessions.remove(msg.SessionNo);
        m_sessionNo.remove(serviceNo);
    } else {
        m_sessions.insert(msg.SessionNo);
    }
    bool cancel = false;
    if (m_handler)
        m_handler(m_owner, msg, cancel);
    if (cancel && msg.Code > KxTFTPCode::Disconnected)
        Send({{QStringLiteral("op"), QStringLiteral("cancel")}, {QStringLiteral("session"), serviceNo}});
}

int KxTFTPServer::Name(const QStringList &addresses, const QString &fileName, int operation)
{
    // Only an absolute folder: nothing is ever served relative to the working folder.
    if (!m_link || m_directory.isEmpty() || QDir::isRelativePath(m_directory))
        return 0;
    QJsonArray peers;
    for (const QString &text : addresses) {
        const QHostAddress address(text.trimmed());
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toIPv4Address() != 0
            && !peers.contains(address.toString()))
            peers.append(address.toString());
    }
    if (peers.isEmpty() || fileName.isEmpty())
        return 0;
    const int id = ++m_lastTransfer;
    Send({{QStringLiteral("op"), QStringLiteral("name")},
          {QStringLiteral("id"), id},
          {QStringLiteral("addresses"), peers},
          {QStringLiteral("file"), fileName},
          {QStringLiteral("folder"), QDir(m_directory).absolutePath()},
          {QStringLiteral("operation"), operation},
          {QStringLiteral("timeout"), m_template.Timeout},
          {QStringLiteral("retries"), Retries}});
    // Answered before the device can be told to come: its request finds the pinhole open.
    const auto answer = Await(QStringLiteral("named"), kAnswerMs);
    if (!answer || !answer->value(QStringLiteral("ok")).toBool() || answer->value(QStringLiteral("id")).toInt() != id) {
        qCWarning(lcKxTftp).noquote() << QStringLiteral("the TFTP service did not take \"%1\": %2")
                                             .arg(fileName, answer ? answer->value(QStringLiteral("text")).toString()
                                                                   : QStringLiteral("no answer"));
        return 0;
    }
    m_named.insert(id);
    qCDebug(lcKxTftp).noquote() << QStringLiteral("transfer %1: %2 \"%3\" in %4 for %5")
                                       .arg(id).arg(operation == 1 ? QStringLiteral("read of") : QStringLiteral("write of"))
                                       .arg(fileName, m_directory, peers.toVariantList().value(0).toString());
    return id;
}

void KxTFTPServer::Withdraw(int transfer)
{
    if (m_named.remove(transfer))
        Send({{QStringLiteral("op"), QStringLiteral("withdraw")}, {QStringLiteral("id"), transfer}});
}

void KxTFTPServer::Stop()
{
    if (!m_link)
        return;
    for (const int id : QSet<int>(m_named))
        Withdraw(id);
    // Running sessions end by themselves; a stuck one is given up after 10 s. Not from
    // inside a handler: its records could not be read until it returns.
    QTimer tick;
    tick.start(50);
    const QDeadlineTimer limit(kStopWaitMs);
    while (m_link && !m_sessions.isEmpty() && m_dispatching == 0 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The service takes a module that leaves for one that died: what still runs is
    // cancelled.
    Drop();
}

void KxTFTPServer::Drop()
{
    if (m_link) {
        QLocalSocket *link = std::exchange(m_link, nullptr);
        link->disconnect(this);
        link->abort();
        link->deleteLater();
    }
    m_named.clear();
    m_sessions.clear();
    m_sessionNo.clear();
}
