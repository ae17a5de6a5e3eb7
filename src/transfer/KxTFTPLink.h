// The local link between a module and the user's TFTP service: where its socket is, who
// may be at the other end, and the messages both sides exchange.
//
// The service owns the UDP port; modules name transfers to it and hear their sessions'
// status records back. Every message is one line of compact JSON with an "op":
//   module -> service
//     hello    {version}                 first message; answered by ready or error
//     name     {id, addresses[], file, folder, operation, timeout, retries}
//                                        opens a pinhole; answered by named {id, ok, text}
//     withdraw {id}                      closes it; running sessions go on
//     cancel   {session}                 ends a running session at its next step
//   service -> module
//     ready    {port}                    the service holds the UDP port
//     error    {text}                    it cannot serve, and why
//     named    {id, ok, text}
//     record   {transfer, ...KxTFTPMsg}  a session of one of this module's transfers
//     refused  {address, port, file, operation}
//                                        a request no transfer names (for the log)
#pragma once

#include "KxTFTPMsg.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace KxTFTPLink {

constexpr int Version = 1;
// Longer lines are no message of ours: the link is dropped.
constexpr qsizetype MaxLine = 64 * 1024;

// The socket and the lock of the service that holds UDP `port` for this user, in the
// user's runtime folder (only the user may enter it). Empty when there is none.
QString SocketPath(quint16 port);
QString LockPath(quint16 port);

// True when the process at the other end of the local socket `fd` runs as this user.
bool SameUser(qintptr fd);

QByteArray Encode(const QJsonObject &message);
std::optional<QJsonObject> Decode(const QByteArray &line);

QJsonObject FromMsg(const KxTFTPMsg &msg);
KxTFTPMsg ToMsg(const QJsonObject &record);

} // namespace KxTFTPLink
