// A module's side of the user's TFTP service: the screens start it, name the transfers
// the device is told about, and hear each session's status records on the window thread,
// as from a server of their own. The service (rwn3460-tftpd --service) holds the UDP port
// and the privilege to open it; the module holds neither, and creates no thread.
#pragma once

#include "KxTFTPEngine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class QLocalSocket;

class KxTFTPServer : public QObject {
    Q_OBJECT
public:
    // Resolves the PC's host name for LocalAddress (may block briefly on a slow resolver).
    explicit KxTFTPServer(QObject *parent = nullptr);
    ~KxTFTPServer() override;

    int Retries = 3;

    // timeout in units of 10 ms, for the transfers named afterwards.
    void SetTimeout(int timeout, int retries);
    // The handler hears the records of this server's own transfers only.
    void SetOnMessage(KxTFTPHandler handler, QObject *owner);
    // Reaches the service for UDP `port`, starting it when none runs, and keeps
    // `directory` as the folder of the transfers named afterwards. Once reached, only the
    // folder changes. Throws KxException (-1109) with the cause when the service cannot
    // be started or cannot open the port.
    void Start(const QString &directory, quint16 port);
    // Withdraws every transfer and lets running sessions end, waiting at most 10 s; then
    // leaves the service.
    void Stop();

    // Opens a pinhole: the service serves `fileName` in the current folder to requests
    // from `addresses` in the direction `operation` (1 the device reads, 2 it writes),
    // and refuses everything else. Returns the transfer's number, 0 when it could not be
    // named (no folder, no valid address, or the service refused).
    int Name(const QStringList &addresses, const QString &fileName, int operation);
    // Closes the pinhole; sessions already running go on.
    void Withdraw(int transfer);

    bool IsListening() const { return m_link != nullptr; }
    quint16 Port() const { return quint16(m_template.ServerPort); }
    QString Directory() const { return m_directory; }
    const KxTFTPMsg &Template() const { return m_template; }
    qsizetype SessionCount() const { return m_sessions.size(); }

    // The service program: $RWN3460_TFTPD, else rwn3460-tftpd beside this program (or the
    // one built with it, for a program of the build tree), else on the PATH.
    static QString ServiceProgram();

private slots:
    void ReadLink();

private:
    void Connect(quint16 port);
    bool StartService(quint16 port, QString &why);
    void Fail(const QString &reason);
    bool Send(const QJsonObject &message);
    std::optional<QJsonObject> Await(const QString &op, int ms);
    void Dispatch(const QJsonObject &message);
    void Relay(const QJsonObject &record);
    void Drop();

    KxTFTPMsg m_template;
    KxTFTPHandler m_handler;
    QObject *m_owner = nullptr;
    QString m_directory;
    QLocalSocket *m_link = nullptr;
    QList<QJsonObject> m_held; // read while a reply was awaited, handled from the loop
    QHash<int, int> m_sessionNo; // the service's session number -> this server's
    QSet<int> m_sessions;        // this server's sessions not yet disconnected
    QSet<int> m_named;
    int m_lastTransfer = 0;
    int m_dispatching = 0;
    int m_awaiting = 0;
};
