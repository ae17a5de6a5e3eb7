/*
 * Runs the simulator and the tools tested against it as child processes, and brings their data
 * into one comparable form. readDataFile and parseToolOutput both yield Objects mapping "OID" to
 * "TAG|VALUE", with octet strings as lowercase hex, so a data file and a tool's answer can be
 * compared directly. Simulator keeps its journal and request log in its own temporary folder and
 * hands both paths to the process. Its port stays 0 until start() reads the "listening on" line,
 * so target(), get(), set() and value() need a successful start first. writeVariant derives device
 * states from the factory file, and TftpServer starts in.tftpd and probes it until it answers.
 */
#include "SimFixture.h"

#include "KxTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace simtest {

// If the program cannot start, only err is set and exitCode stays -1 with finished false; a
// program that outlives timeoutMs is killed and finished stays false.
RunResult run(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    RunResult r;
    if (!p.waitForStarted(5000)) {
        r.err = program + ": cannot start: " + p.errorString();
        return r;
    }
    // Closing stdin gives the child end-of-file, so a tool that reads input cannot wait forever.
    p.closeWriteChannel();
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    // A crash or the kill above gives -1, the same value as for a program that never started.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

quint16 freeUdpPort()
{
    return KxTest::FreeUdpPort();
}

QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

Objects readDataFile(const QString &path)
{
    Objects objects;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return objects;
    // Each data line is "OID|TAG|VALUE"; blank and '#' lines are skipped.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const QList<QByteArray> parts = raw.split('|');
        const QString oid = QString::fromLatin1(parts.value(0));
        const QByteArray tag = parts.value(1);
        // The value is cut from the raw line after the second '|' rather than taken from parts[2],
        // so a value containing '|' stays whole: "1.3.6|4|a|b" gives mid(5 + 1 + 2) = "a|b".
        const QByteArray value = raw.mid(parts.value(0).size() + tag.size() + 2);
        // Tag 4 holds raw text and is turned into hex, while 4x is already hex and only
        // lowercased; both then match the tool's Hex-STRING form.
        if (tag == "4")
            objects[oid] = "4x|" + hexOf(value);
        else if (tag == "4x")
            objects[oid] = "4x|" + QString::fromLatin1(value).toLower();
        else
            objects[oid] = QString::fromLatin1(tag + "|" + value);
    }
    return objects;
}

Objects parseToolOutput(const QString &text)
{
    Objects objects;
    QString oid, body;
    auto flush = [&] {
        if (oid.isEmpty())
            return;
        // Continuation lines were joined with spaces, so "Hex-STRING: 68 61" followed by " 6C"
        // becomes "4x|68616c" once all whitespace is removed.
        QString v = body.trimmed();
        QString normal;
        if (v.startsWith("No more variables"))
            normal.clear(); // a v2c walk's end marker repeats the last OID
        else if (v.startsWith("INTEGER: "))
            normal = "2|" + v.mid(9);
        else if (v.startsWith("Hex-STRING: "))
            normal = "4x|" + v.mid(12).remove(QRegularExpression("\\s")).toLower();
        else if (v == "\"\"")
            normal = "4x|";
        else if (v.startsWith("OID: ."))
            normal = "6|" + v.mid(6);
        else if (v.startsWith("IpAddress: "))
            normal = "64|" + v.mid(11);
        else if (v.startsWith("Counter32: "))
            normal = "65|" + v.mid(11);
        else if (v.startsWith("Gauge32: "))
            normal = "66|" + v.mid(9);
        else if (v.contains(QRegularExpression("^\\d+$")))
            normal = "67|" + v; // -Ot prints time ticks as a bare number
        else
            normal = "?|" + v; // exceptions such as noSuchObject stay visible
        // The end-of-walk marker yields an empty form, so nothing is stored and the OID keeps the
        // value read before.
        if (!normal.isEmpty())
            objects[oid] = normal;
        oid.clear();
        body.clear();
    };
    // The capture leaves out the leading dot, so keys match those of readDataFile.
    static const QRegularExpression head("^\\.([0-9.]+) = (.*)$");
    for (const QString &line : text.split('\n')) {
        auto m = head.match(line);
        if (m.hasMatch()) {
            flush();
            oid = m.captured(1);
            body = m.captured(2);
        } else if (!oid.isEmpty() && line.trimmed() != "End of MIB") {
            body += ' ' + line;
        }
    }
    // The last object has no following head line to flush it.
    flush();
    return objects;
}

QString simulatorPath() { return QStringLiteral(RWN3460_SIM_BIN); }
QString factoryDataPath() { return QStringLiteral(RWN3460_SIM_DATA); }

// Factory lines whose OID is in changes are replaced, or dropped for an empty value; take()
// removes each handled entry, so only objects absent from the file remain in pending. Blank lines
// are not copied. Returns empty when the factory file cannot be read or the write is short.
QString writeVariant(const QString &dir, const Objects &changes, const QString &fileName)
{
    QFile factory(factoryDataPath());
    if (!factory.open(QIODevice::ReadOnly))
        return {};
    Objects pending = changes;
    QByteArray out;
    for (const QByteArray &line : factory.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString oid = text.section('|', 0, 0).trimmed();
        // Comment lines are copied unchanged even when their text starts with a changed OID.
        if (!text.startsWith('#') && pending.contains(oid)) {
            const QString value = pending.take(oid);
            if (!value.isEmpty())
                out += (oid + '|' + value + '\n').toUtf8();
            continue;
        }
        if (!line.isEmpty())
            out += line + '\n';
    }
    // New objects are appended in QMap's string order of their OIDs, not in numeric OID order.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        if (!it.value().isEmpty())
            out += (it.key() + '|' + it.value() + '\n').toUtf8();
    const QString path = QDir(dir).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
        return {};
    return path;
}

QStringList variantArgs(const QString &dir, const Objects &changes)
{
    const QString path = writeVariant(dir, changes);
    return path.isEmpty() ? QStringList() : QStringList{"--data", path};
}

Simulator::Simulator(QStringList args) : args_(std::move(args)) {}

// Kills a still-running simulator so it does not outlive the test.
Simulator::~Simulator()
{
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->kill();
        proc_->waitForFinished(5000);
    }
}

// The journal and the request log live in dir_ and are deleted with the Simulator.
QString Simulator::journalPath() const { return dir_.filePath("journal.txt"); }

QStringList Simulator::journalLines() const
{
    QFile f(journalPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

QList<QStringList> Simulator::setsSince(int from) const
{
    QList<QStringList> sets;
    const QStringList lines = journalLines();
    for (int i = from; i < lines.size(); ++i) {
        const JournalEntry e = parseJournalLine(lines[i]);
        // FAULT and READ lines fail the numeric first-field check in parseJournalLine, get seq 0
        // and are left out here.
        if (e.seq > 0)
            sets << (QStringList{e.status} + e.varbinds);
    }
    return sets;
}

QList<FaultEntry> Simulator::faultsSince(int from) const
{
    QList<FaultEntry> faults;
    const QStringList lines = journalLines();
    for (int i = from; i < lines.size(); ++i) {
        const FaultEntry f = parseFaultLine(lines[i]);
        // Journal lines start with a number rather than FAULT or READ, so they come back with an
        // empty type.
        if (!f.type.isEmpty())
            faults << f;
    }
    return faults;
}

// Unlike setsSince, keeps lines that are not SET lines as entries with seq 0.
QList<JournalEntry> Simulator::journal() const
{
    QList<JournalEntry> entries;
    for (const QString &line : journalLines())
        entries << parseJournalLine(line);
    return entries;
}

QString Simulator::requestLogPath() const { return dir_.filePath("requests.txt"); }

QList<RequestEntry> Simulator::requests() const
{
    QList<RequestEntry> entries;
    QFile f(requestLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        // Lines without exactly six tab-separated fields are skipped; a non-numeric seq or ms
        // reads as 0.
        if (fields.size() != 6)
            continue;
        entries << RequestEntry{fields[0].toInt(), fields[1].toLongLong(), fields[2], fields[3], fields[4],
                                fields[5]};
    }
    return entries;
}

// Needs at least five fields with numeric seq and ms, or returns the default entry with seq 0. For
// example, "3\t120\t2c\twrcommu\tnoError\tOID|2|5" gives seq 3, status "noError" and one varbind.
JournalEntry parseJournalLine(const QString &line)
{
    const QStringList fields = line.split('\t');
    JournalEntry e;
    bool seqOk = false, msOk = false;
    const int seq = fields.value(0).toInt(&seqOk);
    const qint64 ms = fields.value(1).toLongLong(&msOk);
    if (fields.size() < 5 || !seqOk || !msOk)
        return e;
    e.seq = seq;
    e.ms = ms;
    e.version = fields[2];
    e.principal = fields[3];
    e.status = fields[4];
    e.varbinds = fields.mid(5);
    return e;
}

FaultEntry parseFaultLine(const QString &line)
{
    QStringList fields = line.split('\t');
    FaultEntry f;
    bool msOk = false;
    const qint64 ms = fields.value(1).toLongLong(&msOk);
    if (!msOk)
        return f;
    // A FAULT line carries its kind in field 2, and removing it gives both line types one layout
    // for version, principal and command. FAULT needs seven fields and READ five.
    if (fields.value(0) == QLatin1String("FAULT") && fields.size() >= 7) {
        f.kind = fields[2];
        fields.remove(2);
    } else if (fields.value(0) != QLatin1String("READ") || fields.size() < 5) {
        return f;
    }
    f.type = fields[0];
    f.ms = ms;
    f.version = fields[2];
    f.principal = fields[3];
    f.command = fields[4];
    f.items = fields.mid(5);
    return f;
}

bool Simulator::start()
{
    // The clock starts before the process does, so every time the simulator journals is at most
    // sinceStart().
    started_.start();
    proc_ = std::make_unique<QProcess>();
    // A test that a sanitizer ends runs no destructor: the simulator goes with it.
    proc_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the simulator choose a free port, which it reports on stdout; the test's own
    // arguments follow these.
    QStringList args = {"--listen", "127.0.0.1:0", "--journal", journalPath(), "--requests", requestLogPath()};
    args += args_;
    proc_->start(simulatorPath(), args);
    if (!proc_->waitForStarted(5000)) {
        error_ = "cannot start: " + proc_->errorString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    // Polls every 200 ms for up to 15 s and keeps everything read in out_, so output() still holds
    // the listening line. It stops early if the process has ended.
    while (!deadline.hasExpired()) {
        proc_->waitForReadyRead(200);
        out_ += QString::fromUtf8(proc_->readAllStandardOutput());
        auto m = listening.match(out_);
        if (m.hasMatch()) {
            port_ = static_cast<quint16>(m.captured(1).toUInt());
            return true;
        }
        if (proc_->state() == QProcess::NotRunning)
            break;
    }
    error_ = "no \"listening on\" line; stderr: " + QString::fromUtf8(proc_->readAllStandardError());
    return false;
}

// False when never started or already ended. The signal goes straight to the pid so that SIGINT
// can be chosen, and a process that outlasts the 10 s wait is left to the destructor.
bool Simulator::stop(bool interrupt)
{
    if (!proc_ || proc_->state() == QProcess::NotRunning)
        return false;
    ::kill(static_cast<pid_t>(proc_->processId()), interrupt ? SIGINT : SIGTERM);
    if (!proc_->waitForFinished(10000)) {
        error_ = "did not end within 10 s";
        return false;
    }
    const QString err = QString::fromUtf8(proc_->readAllStandardError());
    if (proc_->exitStatus() != QProcess::NormalExit || proc_->exitCode() != 0) {
        error_ = QStringLiteral("exit code %1, stderr: %2").arg(proc_->exitCode()).arg(err);
        return false;
    }
    return true;
}

QString Simulator::output()
{
    // The simulator flushes every line; what it wrote has arrived within a short wait.
    // What an event loop has already taken in is read first: it signals no more.
    if (proc_)
        out_ += QString::fromUtf8(proc_->readAllStandardOutput());
    // At most 20 waits of 50 ms, ending at the first wait that brings nothing.
    for (int i = 0; proc_ && i < 20 && proc_->waitForReadyRead(50); ++i)
        out_ += QString::fromUtf8(proc_->readAllStandardOutput());
    return out_;
}

RunResult Simulator::get(const QStringList &oids, const QStringList &cred, const QString &timing)
{
    // cred replaces the default read community entirely; timing is split on spaces, so "-t 1 -r 2"
    // becomes four arguments.
    QStringList args = cred.isEmpty() ? QStringList{"-v2c", "-c", "rdcomm"} : cred;
    args += timing.split(' ');
    // These output options produce the form parseToolOutput expects.
    args += {"-On", "-Ox", "-Ot", "-Oe", target()};
    return run("snmpget", args + oids);
}

RunResult Simulator::set(const QStringList &varbinds, const QStringList &cred)
{
    QStringList args = cred.isEmpty() ? QStringList{"-v2c", "-c", "wrcommu"} : cred;
    args += {"-t", "1", "-r", "2", "-On", "-Ox", "-Ot", "-Oe", target()};
    return run("snmpset", args + varbinds);
}

// When the OID is missing from the answer, for example after a timeout, the tool's trimmed stdout
// and stderr are returned instead.
QString Simulator::value(const QString &oid)
{
    RunResult r = get({oid});
    Objects o = parseToolOutput(r.out);
    return o.contains(oid) ? o[oid] : r.all().trimmed();
}

qint64 Simulator::waitUntilAnswering(int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        // Each try gives up after 0.2 s with no retry; the limit is checked only between tries, so
        // the wait can exceed limitMs by one try.
        RunResult r = get({"1.3.6.1.2.1.1.3.0"}, {}, "-t 0.2 -r 0");
        if (r.exitCode == 0)
            return t.elapsed();
    }
    return -1;
}

TftpServer::TftpServer() = default;

// Asks in.tftpd to end first and kills it only after 3 s.
TftpServer::~TftpServer()
{
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->terminate();
        if (!proc_->waitForFinished(3000)) {
            proc_->kill();
            proc_->waitForFinished(3000);
        }
    }
}

bool TftpServer::start()
{
    // in.tftpd is told to run as the current user, or as "root" when the lookup fails.
    const passwd *pw = getpwuid(getuid());
    const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The port was only free when checked, so each of the five attempts picks a new one.
        port_ = freeUdpPort();
        proc_ = std::make_unique<QProcess>();
        proc_->setProcessChannelMode(QProcess::MergedChannels);
        proc_->start("/usr/sbin/in.tftpd", {"-L", "-s", dir_.path(), "-c", "-p", "-u", user,
                                            "-a", QStringLiteral("127.0.0.1:%1").arg(port_)});
        if (!proc_->waitForStarted(3000)) {
            error_ = "in.tftpd: " + proc_->errorString();
            return false;
        }
        // Ready once a request for a missing file is answered with a TFTP error (curl 68).
        for (int i = 0; i < 30 && proc_->state() == QProcess::Running; ++i) {
            RunResult r = run("curl", {"-s", "--max-time", "1",
                                       QStringLiteral("tftp://127.0.0.1:%1/.probe").arg(port_)}, 3000);
            // Up to 30 probes, while the server is still running.
            if (r.exitCode == 68)
                return true;
            QThread::msleep(50);
        }
        // Merged channels put the server's messages into this error; after killing it, the loop
        // retries on another port, and after five attempts the last error stays.
        error_ = "in.tftpd did not answer: " + QString::fromUtf8(proc_->readAll());
        proc_->kill();
        proc_->waitForFinished(2000);
    }
    return false;
}

} // namespace simtest
