// rwn3460-tftpd --service [--port N] [--linger-ms M] [--max-blksize B]
// rwn3460-tftpd --device ADDR[,ADDR] (--read | --write) FILE... [--port N] [--timeout T] [--retries R]
//
// With --service it is the user's TFTP service, the one program that holds
// cap_net_bind_service: it owns the UDP port, serves only the transfers that modules
// name over its local socket, and ends M ms after the last module has gone. Modules
// start it themselves.
//
// Otherwise it is a module of its own for field engineers and the benchmark: it names
// the FILEs to the service (starting it when none runs) for the device at ADDR, to be
// read or written, and prints each status record as one line (session, code, text,
// file, bytes) until interrupted. The service sends progress a few times a second.
#include "KxBuildInfo.h"
#include "KxErrors.h"
#include "KxNetSnmp.h"
#include "KxTFTPServer.h"
#include "KxTFTPService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    (void)!write(g_signalPipe[1], &byte, 1);
}

int Number(const QCommandLineParser &parser, const QString &name, int fallback, int low,
           int high)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "rwn3460-tftpd: --%s wants a number from %d to %d\n",
                     qPrintable(name), low, high);
        std::exit(2);
    }
    return value;
}

// Ends the event loop on SIGINT and SIGTERM.
bool QuitOnSignals(QCoreApplication &app)
{
    if (pipe(g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return true;
}

int RunService(QCoreApplication &app, quint16 port, int lingerMs, int maxBlock)
{
    KxTFTPService service(port, lingerMs);
    if (!service.Lock()) {
        std::fprintf(stderr, "rwn3460-tftpd: a service for UDP port %u already runs for this user\n", unsigned(port));
        return 3;
    }
    service.Engine().MaxBlockSize = maxBlock;
    // A process of its own, with no window to keep responsive.
    service.Engine().DirectWaitMs = 5;
    QString error;
    if (!service.Open(error)) {
        std::fprintf(stderr, "TFTP Service Init Error:%s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&service, &KxTFTPService::Idle, &app, &QCoreApplication::quit);
    if (!QuitOnSignals(app))
        return 1;
    std::fprintf(stderr, "rwn3460-tftpd: service for UDP port %u\n", unsigned(service.Engine().Port()));
    const int rc = app.exec();
    service.Engine().Stop();
    return rc;
}

int RunModule(QCoreApplication &app, QCommandLineParser &parser, quint16 port, int timeout, int retries)
{
    const bool read = parser.isSet(QStringLiteral("read"));
    if (read == parser.isSet(QStringLiteral("write")) || parser.positionalArguments().isEmpty())
        parser.showHelp(2);
    const QStringList devices = parser.value(QStringLiteral("device")).split(QLatin1Char(','));

    // Status lines come in per session step; a terminal sees each at once, a file or pipe
    // gets them in buffered chunks and every line that is not progress right away.
    std::setvbuf(stdout, nullptr, isatty(fileno(stdout)) ? _IOLBF : _IOFBF, 1 << 16);
    KxTFTPServer server;
    server.SetTimeout(timeout, retries);
    server.SetOnMessage(
        [](QObject *, const KxTFTPMsg &m, bool &) {
            std::printf("%d %d %s %s %lld\n", m.SessionNo, m.Code, qPrintable(m.Text),
                        qPrintable(m.FileName), static_cast<long long>(m.TotalBytes));
            if (m.Code != KxTFTPCode::Transferring)
                std::fflush(stdout);
        },
        nullptr);
    try {
        for (const QString &file : parser.positionalArguments()) {
            const QFileInfo path(file);
            server.Start(path.absolutePath(), port);
            if (server.Name(devices, path.fileName(), read ? 1 : 2) == 0) {
                std::fprintf(stderr, "rwn3460-tftpd: the service did not take %s\n", qPrintable(file));
                return 1;
            }
        }
    } catch (const KxException &e) {
        std::fprintf(stderr, "TFTP Service Init Error:%s\n", qPrintable(e.Text()));
        return 1;
    }
    if (!QuitOnSignals(app))
        return 1;
    std::fprintf(stderr, "rwn3460-tftpd: %lld file(s) named on UDP port %u\n",
                 static_cast<long long>(parser.positionalArguments().size()), unsigned(server.Port()));
    const int rc = app.exec();
    server.Stop();
    std::fflush(stdout);
    return rc;
}
} // namespace

int main(int argc, char *argv[])
{
    // As in the module: Qt's own event dispatcher costs less per wake-up than GLib's, a
    // sixth of a lock-step round trip on loopback.
    KxPreferQtEventDispatcher();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The user's TFTP service, or a module that names files to it."));
    parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RWN3460_VERSION));
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("files the device reads or writes"));
    parser.addOption({QStringLiteral("service"), QStringLiteral("run as the user's TFTP service")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("UDP port (default $RWN3460_TFTP_PORT, else 69)"),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("linger-ms"),
                      QStringLiteral("service: how long it stays after the last module (3000)"),
                      QStringLiteral("M")});
    parser.addOption({QStringLiteral("max-blksize"),
                      QStringLiteral("service: largest block size granted to a client (65464)"),
                      QStringLiteral("B")});
    parser.addOption({QStringLiteral("device"),
                      QStringLiteral("the device's addresses, comma-separated"), QStringLiteral("ADDR")});
    parser.addOption({QStringLiteral("read"), QStringLiteral("the device reads the FILEs")});
    parser.addOption({QStringLiteral("write"), QStringLiteral("the device writes the FILEs")});
    parser.addOption({QStringLiteral("timeout"),
                      QStringLiteral("retransmission time-out in hundredths of a second (1000)"),
                      QStringLiteral("T")});
    parser.addOption({QStringLiteral("retries"),
                      QStringLiteral("most sends of one data block (3)"), QStringLiteral("R")});
    parser.process(app);

    const int envPort = qEnvironmentVariableIsSet("RWN3460_TFTP_PORT")
                            ? qEnvironmentVariableIntValue("RWN3460_TFTP_PORT")
                            : 69;
    const int port = Number(parser, QStringLiteral("port"), envPort, 1, 65535);
    if (parser.isSet(QStringLiteral("service"))) {
        return RunService(app, quint16(port), Number(parser, QStringLiteral("linger-ms"), 3000, 0, 3600000),
                          Number(parser, QStringLiteral("max-blksize"), KxTFTP::MaxBlockSize,
                                 KxTFTP::MinBlockSize, KxTFTP::MaxBlockSize));
    }
    if (!parser.isSet(QStringLiteral("device")))
        parser.showHelp(2);
    return RunModule(app, parser, quint16(port), Number(parser, QStringLiteral("timeout"), 1000, 1, 360000),
                     Number(parser, QStringLiteral("retries"), 3, 1, 100));
}
