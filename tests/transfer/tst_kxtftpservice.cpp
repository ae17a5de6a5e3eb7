// The user's TFTP service and its modules: several modules at once, each hearing only its
// own records; the service's end after the last module and its start by the next; a
// module that dies takes its transfers with it. Modules are this test (KxTFTPServer) and
// the command-line module in processes of their own; real clients stand in for devices.
#include "KxErrors.h"
#include "KxTFTPLink.h"
#include "KxTFTPServer.h"
#include "TftpFixture.h"

#include <QLockFile>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace tftptest;

namespace {

// The pid of the service for `port`, 0 when none runs.
qint64 ServicePid(quint16 port)
{
    QLockFile lock(KxTFTPLink::LockPath(port));
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return 0;
    return pid;
}

QStringList CurlArgs(const QString &from, quint16 port, const QString &name, bool get, const QString &local)
{
    return {"-sS", "--max-time", "20", "--interface", "host!" + from, get ? "-o" : "-T", local,
            QStringLiteral("tftp://127.0.0.1:%1/%2").arg(port).arg(name)};
}

// The command-line module naming `file` for `device` in a process of its own.
struct ModuleProcess {
    QProcess process;
    bool Start(const QString &device, bool read, const QString &file, quint16 port)
    {
        process.start(QStringLiteral(RWN3460_TFTPD), {"--device", device, read ? "--read" : "--write", file,
                                                      "--port", QString::number(port)});
        QByteArray banner;
        return process.waitForStarted(5000)
            && QTest::qWaitFor([&] { return (banner += process.readAllStandardError()).contains("named"); }, 10000);
    }
    ~ModuleProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class TestKxTFTPService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("RWN3460_TFTPD", RWN3460_TFTPD);
    }

    // Two modules back up two devices at the same time: each file arrives whole, each
    // module hears only of its own, and neither device may write the other's file.
    void twoModulesAtOnce()
    {
        const quint16 port = FreeUdpPort();
        QTemporaryDir folderA, folderB, devices;
        const QByteArray a = RandomBytes(3 * 1024 * 1024 + 17, 1), b = RandomBytes(2 * 1024 * 1024 + 5, 2);
        QVERIFY(WriteFile(devices.filePath("a"), a));
        QVERIFY(WriteFile(devices.filePath("b"), b));
        KxTFTPServer moduleA;
        QList<KxTFTPMsg> heardA;
        moduleA.SetOnMessage([&](QObject *, const KxTFTPMsg &m, bool &) { heardA << m; }, nullptr);
        moduleA.Start(folderA.path(), port);
        QVERIFY(moduleA.Name({"127.0.0.2"}, "a.kcf", 2) != 0);
        ModuleProcess moduleB;
        QVERIFY(moduleB.Start("127.0.0.5", false, folderB.filePath("b.kcf"), port));

        // The other device's name, from each device: refused before either transfer runs.
        QCOMPARE(RunClient("curl", CurlArgs("127.0.0.2", port, "b.kcf", false, devices.filePath("a"))).exitCode, 69);
        QCOMPARE(RunClient("curl", CurlArgs("127.0.0.5", port, "a.kcf", false, devices.filePath("b"))).exitCode, 69);

        QProcess deviceA, deviceB;
        deviceA.start("curl", CurlArgs("127.0.0.2", port, "a.kcf", false, devices.filePath("a")));
        deviceB.start("curl", CurlArgs("127.0.0.5", port, "b.kcf", false, devices.filePath("b")));
        QTRY_VERIFY_WITH_TIMEOUT(deviceA.state() == QProcess::NotRunning && deviceB.state() == QProcess::NotRunning, 30000);
        QCOMPARE(deviceA.exitCode(), 0);
        QCOMPARE(deviceB.exitCode(), 0);
        QCOMPARE(Sha(ReadFile(folderA.filePath("a.kcf"))), Sha(a));
        QCOMPARE(Sha(ReadFile(folderB.filePath("b.kcf"))), Sha(b));
        QVERIFY(!QFile::exists(folderA.filePath("b.kcf")) && !QFile::exists(folderB.filePath("a.kcf")));

        // A finished upload stays to answer a repeated last block, up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!heardA.isEmpty() && heardA.last().Code == KxTFTPCode::Disconnected, 15000);
        for (const KxTFTPMsg &m : std::as_const(heardA)) {
            QCOMPARE(m.FileName, QString("a.kcf"));
            QCOMPARE(m.RemoteAddress, QString("127.0.0.2"));
            QCOMPARE(m.SessionNo, 0);
        }
        QCOMPARE(heardA.first().Code, KxTFTPCode::Connected);
        QVERIFY(std::any_of(heardA.cbegin(), heardA.cend(), [&](const KxTFTPMsg &m) {
            return m.Code == KxTFTPCode::Success && m.TotalBytes == a.size();
        }));
        QByteArray linesB;
        QTRY_VERIFY_WITH_TIMEOUT((linesB += moduleB.process.readAllStandardOutput()).contains(" 0 (KxTFTP) A TFTP session is disconnected"), 15000);
        QVERIFY(linesB.contains("0 3 (KxTFTP) Success to transfer file. b.kcf " + QByteArray::number(b.size()) + "\n"));
        QVERIFY(!linesB.contains("a.kcf"));
    }

    // The service ends a few seconds after the last module has gone and lets go of the
    // port; the next module starts it again.
    void serviceEndsAndStartsAgain()
    {
        const quint16 port = FreeUdpPort();
        QTemporaryDir folder, client;
        QVERIFY(WriteFile(folder.filePath("fw.bin"), RandomBytes(5000, 3)));
        qint64 first = 0;
        {
            KxTFTPServer module;
            module.Start(folder.path(), port);
            first = ServicePid(port);
            QVERIFY(first != 0);
            QVERIFY(module.Name({"127.0.0.1"}, "fw.bin", 1) != 0);
            QCOMPARE(RunClient("curl", CurlArgs("127.0.0.1", port, "fw.bin", true, client.filePath("1"))).exitCode, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ServicePid(port) == 0, 10000);
        QVERIFY(QUdpSocket().bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress));

        KxTFTPServer next;
        next.Start(folder.path(), port);
        const qint64 second = ServicePid(port);
        QVERIFY(second != 0 && second != first);
        // The new service knows nothing named before it.
        QCOMPARE(RunClient("curl", CurlArgs("127.0.0.1", port, "fw.bin", true, client.filePath("2"))).exitCode, 69);
        QVERIFY(next.Name({"127.0.0.1"}, "fw.bin", 1) != 0);
        QCOMPARE(RunClient("curl", CurlArgs("127.0.0.1", port, "fw.bin", true, client.filePath("3"))).exitCode, 0);
        QCOMPARE(ReadFile(client.filePath("3")), ReadFile(folder.filePath("fw.bin")));
    }

    // A module killed outright: its transfer is refused from then on, and the service,
    // left with no module, ends.
    void dyingModuleWithdraws()
    {
        const quint16 port = FreeUdpPort();
        QTemporaryDir folder, client;
        QVERIFY(WriteFile(folder.filePath("fw.bin"), RandomBytes(3000, 4)));
        ModuleProcess module;
        QVERIFY(module.Start("127.0.0.2", true, folder.filePath("fw.bin"), port));
        QCOMPARE(RunClient("curl", CurlArgs("127.0.0.2", port, "fw.bin", true, client.filePath("1"))).exitCode, 0);
        const qint64 service = ServicePid(port);
        QVERIFY(service != 0);
        module.process.kill();
        QVERIFY(module.process.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(RunClient("curl", CurlArgs("127.0.0.2", port, "fw.bin", true, client.filePath("2"))).exitCode,
                                  69, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(service), 0) != 0, 10000);
    }

    // A service that cannot be started is a failure with its cause, not a hang.
    void missingServiceProgram()
    {
        qputenv("RWN3460_TFTPD", "/nonexistent/rwn3460-tftpd");
        KxTFTPServer module;
        try {
            module.Start(QStringLiteral("/tmp"), FreeUdpPort());
            QFAIL("started without a service");
        } catch (const KxException &e) {
            QCOMPARE(e.HelpContext(), KxTFTPCode::SocketFailed);
            QVERIFY2(e.Text().startsWith("(KxTFTP) Fail to open socket!Please check if the network is ready. (cannot start the TFTP service /nonexistent/rwn3460-tftpd:"),
                     qPrintable(e.Text()));
        }
        qputenv("RWN3460_TFTPD", RWN3460_TFTPD);
        QVERIFY(!module.IsListening());
    }
};

QTEST_GUILESS_MAIN(TestKxTFTPService)
#include "tst_kxtftpservice.moc"
