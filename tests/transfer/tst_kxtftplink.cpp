// Windows over a link that holds datagrams and carries 1500-byte frames. On loopback a
// datagram is delivered while it is sent, so the socket's send buffer never fills; a
// real network card keeps each datagram charged to the socket until it is on the wire,
// and a window of large blocks then meets a full buffer. A rate-limited queue (tbf) on a
// veth pair between two network namespaces holds datagrams the same way. The test
// process moves into a namespace of its own first, so nothing outside it sees the link
// or its addresses.
#include "TftpFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sched.h>
#include <unistd.h>

using namespace tftptest;

namespace {
// Runs a setup command to its end; its output when it failed.
QString Run(const QStringList &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return command.join(' ') + QStringLiteral(": did not end");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return command.join(' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return {};
}
} // namespace

class TestKxTFTPLink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowLargerThanSendBuffer_data();
    void windowLargerThanSendBuffer();

private:
    QString m_clientSpace; // the client's namespace, empty until made
    QString m_serverAddress;
};

void TestKxTFTPLink::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("network namespaces and queues need root");
    for (const char *program : {"ip", "tc", "atftp"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
    QVERIFY2(unshare(CLONE_NEWNET) == 0, strerror(errno));

    // Addresses from the benchmarking range (RFC 2544), a /30 chosen by process number so
    // that two runs at once do not meet; they exist only inside the two namespaces.
    const int pid = int(getpid());
    const int base = (pid % 16384) * 4;
    const QString net = QStringLiteral("198.18.%1.").arg(base >> 8);
    m_serverAddress = net + QString::number((base & 255) + 1);
    const QString clientAddress = net + QString::number((base & 255) + 2);
    const QString here = QStringLiteral("rwnl%1a").arg(pid);
    const QString there = QStringLiteral("rwnl%1b").arg(pid);
    const QString space = QStringLiteral("rwn3460-link-%1").arg(pid);

    QCOMPARE(Run({"ip", "netns", "add", space}), QString());
    m_clientSpace = space;
    const QList<QStringList> steps{
        {"ip", "link", "set", "lo", "up"},
        {"ip", "link", "add", here, "type", "veth", "peer", "name", there, "netns", space},
        {"ip", "addr", "add", m_serverAddress + "/30", "dev", here},
        {"ip", "link", "set", here, "up"},
        {"ip", "netns", "exec", space, "ip", "addr", "add", clientAddress + "/30", "dev", there},
        {"ip", "netns", "exec", space, "ip", "link", "set", there, "up"},
        // 100 Mbit/s, and room for 4 MiB: datagrams wait in the queue, charged to the
        // server's socket, as they would in a network card's transmit ring.
        {"tc", "qdisc", "add", "dev", here, "root", "tbf", "rate", "100mbit", "burst", "64kb",
         "limit", "4mb"},
    };
    for (const QStringList &step : steps)
        QCOMPARE(Run(step), QString());
}

void TestKxTFTPLink::cleanupTestCase()
{
    // The veth pair goes with the namespace; this process's own namespace ends with it.
    if (!m_clientSpace.isEmpty())
        Run({"ip", "netns", "del", m_clientSpace});
}

void TestKxTFTPLink::windowLargerThanSendBuffer_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("window");
    // 8 x 64 KiB is more than a socket's default send buffer (208 KiB); 64 x 64 KiB also
    // overfills the queue, so datagrams are lost as well.
    QTest::newRow("blksize 65464 window 8") << 65464 << 8;
    QTest::newRow("blksize 65464 window 64") << 65464 << 64;
    // Blocks that fit the link's 1500-byte frames: the kernel cuts each window into
    // datagrams. Blocks that do not: it refuses to, and they go one datagram each.
    QTest::newRow("blksize 1428 window 64") << 1428 << 64;
    QTest::newRow("blksize 4000 window 16") << 4000 << 16;
}

// A full send buffer only delays the rest of the window: the download completes byte for
// byte and the session never reports a failed send.
void TestKxTFTPLink::windowLargerThanSendBuffer()
{
    QFETCH(int, blockSize);
    QFETCH(int, window);
    Served s;
    const QByteArray content = RandomBytes(3 * 1024 * 1024 + 17, quint32(window + blockSize));
    QVERIFY(WriteFile(s.Path("image.bin"), content));
    QTemporaryDir clientDir;
    const QString local = clientDir.filePath(QStringLiteral("image.bin"));

    const ClientResult r = RunClient(
        QStringLiteral("ip"),
        {"netns", "exec", m_clientSpace, "atftp", "--option",
         QStringLiteral("blksize %1").arg(blockSize), "--option",
         QStringLiteral("windowsize %1").arg(window), "-g", "-r", "image.bin", "-l", local,
         m_serverAddress, QString::number(s.Port())},
        30000);
    QVERIFY2(r.exitCode == 0, r.output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(s.OutcomeCode(0), KxTFTPCode::Success, 5000);
    QCOMPARE(s.Count(KxTFTPCode::SendFailed), 0);
    QCOMPARE(s.Outcome(0)->BlockBytes, content.size() % blockSize);
    QCOMPARE(Sha(ReadFile(local)), Sha(content));
}

QTEST_GUILESS_MAIN(TestKxTFTPLink)
#include "tst_kxtftplink.moc"
