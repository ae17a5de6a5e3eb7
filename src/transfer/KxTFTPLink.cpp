/*
 * Serves both ends of the link between a module and the TFTP service: it places the per-port
 * socket and lock files in the user's runtime folder, checks the peer's user, and turns status
 * records into JSON lines and back. Encode and Decode frame each message as one compact JSON
 * object per line. FromMsg and ToMsg are inverses for every KxTFTPMsg field, so a record read back
 * from the link carries the sender's values.
 */
#include "KxTFTPLink.h"

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace KxTFTPLink {

namespace {
QString RuntimeFile(const QString &pattern, quint16 port)
{
    // Qt checks that the folder is the user's own and closed to others (mode 0700), and
    // makes a private one in /tmp when the session has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // No runtime folder gives an empty path, which callers must treat as "no service"; otherwise
    // the port fills %1, so port 69 yields a file name ending in "-tftpd-69.sock".
    return folder.isEmpty() ? QString() : QDir(folder).filePath(pattern.arg(port));
}
} // namespace

QString SocketPath(quint16 port)
{
    return RuntimeFile(QStringLiteral("rwn3460-tftpd-%1.sock"), port);
}

QString LockPath(quint16 port)
{
    return RuntimeFile(QStringLiteral("rwn3460-tftpd-%1.lock"), port);
}

bool SameUser(qintptr fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // Any failure of the peer-credential query, including a short answer, counts as a different
    // user.
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

QByteArray Encode(const QJsonObject &message)
{
    // The trailing newline ends each message; compact output keeps the JSON itself free of
    // newlines.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> Decode(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // Valid JSON that is not an object, such as an array, is rejected like a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject FromMsg(const KxTFTPMsg &msg)
{
    return QJsonObject{
        {QStringLiteral("Code"), msg.Code},
        {QStringLiteral("Text"), msg.Text},
        {QStringLiteral("Operation"), msg.Operation},
        {QStringLiteral("Mode"), msg.Mode},
        {QStringLiteral("RemoteAddress"), msg.RemoteAddress},
        {QStringLiteral("LocalAddress"), msg.LocalAddress},
        {QStringLiteral("ServerPort"), msg.ServerPort},
        {QStringLiteral("FileName"), msg.FileName},
        {QStringLiteral("TotalBytes"), double(msg.TotalBytes)},
        {QStringLiteral("FileSize"), double(msg.FileSize)},
        {QStringLiteral("BlockBytes"), msg.BlockBytes},
        {QStringLiteral("RemotePort"), msg.RemotePort},
        {QStringLiteral("SessionNo"), msg.SessionNo},
        {QStringLiteral("Timeout"), msg.Timeout},
        {QStringLiteral("RetryCount"), msg.RetryCount},
    };
}

KxTFTPMsg ToMsg(const QJsonObject &record)
{
    KxTFTPMsg msg;
    msg.Code = record.value(QStringLiteral("Code")).toInt(msg.Code);
    // Code is read first because a missing Text falls back to the fixed text of the code just
    // received.
    msg.Text = record.value(QStringLiteral("Text")).toString(KxTFTPText(msg.Code));
    msg.Operation = record.value(QStringLiteral("Operation")).toInt(msg.Operation);
    msg.Mode = record.value(QStringLiteral("Mode")).toString(msg.Mode);
    msg.RemoteAddress = record.value(QStringLiteral("RemoteAddress")).toString(msg.RemoteAddress);
    msg.LocalAddress = record.value(QStringLiteral("LocalAddress")).toString(msg.LocalAddress);
    msg.ServerPort = record.value(QStringLiteral("ServerPort")).toInt(msg.ServerPort);
    // A missing name stays empty; any other missing or non-numeric field keeps the KxTFTPMsg
    // default, so FileSize stays -1 (unknown).
    msg.FileName = record.value(QStringLiteral("FileName")).toString();
    // Doubles carry whole numbers exactly up to 2^53 bytes.
    msg.TotalBytes = qint64(record.value(QStringLiteral("TotalBytes")).toDouble(0));
    msg.FileSize = qint64(record.value(QStringLiteral("FileSize")).toDouble(-1));
    msg.BlockBytes = record.value(QStringLiteral("BlockBytes")).toInt(msg.BlockBytes);
    msg.RemotePort = record.value(QStringLiteral("RemotePort")).toInt(msg.RemotePort);
    msg.SessionNo = record.value(QStringLiteral("SessionNo")).toInt(msg.SessionNo);
    msg.Timeout = record.value(QStringLiteral("Timeout")).toInt(msg.Timeout);
    msg.RetryCount = record.value(QStringLiteral("RetryCount")).toInt(msg.RetryCount);
    return msg;
}

} // namespace KxTFTPLink
