// The user's TFTP service: one process per user and UDP port that holds the port (and
// the privilege to open port 69), serves the transfers its modules name and nothing
// else, and sends each module the status records of its own transfers. It ends a few
// seconds after the last module has gone.
#pragma once

#include "KxTFTPEngine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class QLocalSocket;

class KxTFTPService : public QObject {
    Q_OBJECT
public:
    KxTFTPService(quint16 port, int lingerMs, QObject *parent = nullptr);
    ~KxTFTPService() override;

    KxTFTPEngine &Engine() { return m_engine; }
    // Takes the user's lock for the port; false when another service holds it.
    bool Lock();
    // Opens the local socket, then the UDP port. A port that cannot be opened is no
    // failure here: every module that comes is told why. False (with `error`) only
    // when the local socket cannot be opened.
    bool Open(QString &error);

signals:
    // The last module has gone and nothing runs any more.
    void Idle();

private slots:
    void Accept();

private:
    struct Transfer {
        int id = 0;
        QList<quint32> addresses;
        QByteArray file;
        QString folder;
        int operation = 0;
        int timeout = 1000;
        int retries = 3;
    };
    struct Module {
        QLocalSocket *socket = nullptr;
        QList<Transfer> transfers;
        QSet<int> cancelled;             // sessions the module asked to end
        QHash<int, qint64> lastProgress; // when each session's progress was last sent
    };

    void Read(quint64 id);
    void Handle(quint64 id, const QJsonObject &message);
    void Named(quint64 id, const QJsonObject &message);
    void Leave(quint64 id);
    void Send(Module &module, const QJsonObject &message);
    std::optional<KxTFTPAdmission> Gate(const KxTFTP::Request &request, const QHostAddress &from, quint16 port);
    void Report(quint64 id, int transfer, const KxTFTPMsg &msg, bool &cancel);
    void CheckIdle();
    QString PortError(const QString &reason) const;

    quint16 m_port;
    QLockFile m_lock;
    QLocalServer m_local;
    KxTFTPEngine m_engine;
    QString m_error; // why the UDP port could not be opened; empty when it is held
    QHash<quint64, Module> m_modules;
    quint64 m_lastModule = 0;
    int m_live = 0; // sessions between their first report and their last
    QTimer m_idle;
    QElapsedTimer m_clock;
};
