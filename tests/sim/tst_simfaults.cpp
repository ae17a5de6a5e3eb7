// The simulator's network faults, seen through net-snmp's own tools: a seed repeats its
// faults, a prefix keeps genErr inside its subtree, a dropped request times out and
// changes nothing, a late answer holds up nobody else, and the journal names each fault.
#include "SimFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace simtest;

namespace {

const QString kSysName = QStringLiteral("1.3.6.1.2.1.1.5.0");
const QString kSysDescr = QStringLiteral("1.3.6.1.2.1.1.1.0");
const QString R = QStringLiteral("1.3.6.1.4.1.32473.2.5.9");
const QString kRadio = R + ".2.1.3.3.1.1.1";
const QString kBeacon = kRadio + ".17.1";
const QString kDtim = kRadio + ".18.1";

// One try, soon given up: a dropped request is not sent again.
const QString kOneTry = QStringLiteral("-t 0.4 -r 0");

bool timedOut(const RunResult &r)
{
    return r.all().contains(QLatin1String("Timeout"));
}

bool genErr(const RunResult &r)
{
    return r.all().contains(QLatin1String("genError"));
}

// The fault lines without their times: what a seed decides.
QStringList decisions(const Simulator &sim)
{
    QStringList out;
    for (const FaultEntry &f : sim.faultsSince())
        if (f.type == QLatin1String("FAULT"))
            out << QStringList{f.kind, f.command, f.items.join(' ')}.join('|');
    return out;
}

// The same mix of reads, walks and sets, one request per tool run.
void sameRequests(Simulator &sim)
{
    for (int i = 0; i < 12; ++i) {
        sim.get({i % 2 ? kBeacon : kSysDescr}, {}, kOneTry);
        run("snmpgetnext", {"-v2c", "-c", "rdcomm", "-On", "-t", "0.4", "-r", "0", sim.target(), kRadio + ".17"});
        if (i % 3 == 0)
            run("snmpset", {"-v2c", "-c", "wrcommu", "-On", "-t", "0.4", "-r", "0", sim.target(), kDtim, "i",
                            QString::number(1 + i % 10)});
    }
}

} // namespace

class TestSimFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("MIBS", ""); }

    // Every kind at once, twice with one seed: the same requests meet the same faults;
    // another seed meets others.
    void seedRepeatsTheFaults()
    {
        const QStringList common{"--get-fail", "25", "--set-fail", "25", "--drop", "20"};
        QStringList seen[3];
        const QStringList seeds{"11", "11", "12"};
        for (int run = 0; run < 3; ++run) {
            Simulator sim(common + QStringList{"--fault-seed", seeds[run]});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            sameRequests(sim);
            seen[run] = decisions(sim);
            QVERIFY(sim.stop());
        }
        QVERIFY2(seen[0].size() >= 4, qPrintable(seen[0].join('\n')));
        QCOMPARE(seen[1], seen[0]);
        QVERIFY(seen[2] != seen[0]);
        for (const char *kind : {"genErr|get|", "genErr|getnext|", "genErr|set|", "drop|"})
            QVERIFY2(seen[0].join('\n').contains(kind) || seen[2].join('\n').contains(kind), kind);
    }

    // genErr only below the prefix; a request naming objects on both sides is refused
    // with the index of the one inside.
    void prefixKeepsGenErrInItsSubtree_data()
    {
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<bool>("refused");
        QTest::newRow("outside") << QStringList{kSysDescr} << false;
        QTest::newRow("inside") << QStringList{kBeacon} << true;
        QTest::newRow("both, inside second") << QStringList{kSysDescr, kDtim} << true;
    }
    void prefixKeepsGenErrInItsSubtree()
    {
        QFETCH(QStringList, objects);
        QFETCH(bool, refused);
        Simulator sim({"--get-fail", "100", "--get-fail-under", kRadio, "--set-fail", "100", "--set-fail-under",
                       kRadio, "--journal-reads"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));

        const RunResult read = sim.get(objects, {}, kOneTry);
        QCOMPARE(genErr(read), refused);
        if (refused && objects.size() == 2)
            QVERIFY2(read.all().contains(kDtim), qPrintable(read.all())); // the failed object
        const QList<FaultEntry> faults = sim.faultsSince();
        QList<FaultEntry> injected;
        for (const FaultEntry &f : faults)
            if (f.type == QLatin1String("FAULT"))
                injected << f;
        QCOMPARE(injected.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(injected[0].kind, QString("genErr"));
            QCOMPARE(injected[0].command, QString("get"));
            QCOMPARE(injected[0].items, objects);
        } else {
            QCOMPARE(faults.size(), 1);
            QCOMPARE(faults[0].type, QString("READ"));
            QCOMPARE(faults[0].items, objects);
        }
        QVERIFY(sim.stop());
    }

    // A write below the prefix is refused and changes nothing; one outside it is done.
    void prefixKeepsSetFailuresInItsSubtree()
    {
        Simulator sim({"--set-fail", "100", "--set-fail-under", kRadio});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const QString beaconBefore = sim.value(kBeacon);
        const RunResult inside = sim.set({kBeacon, "i", "200"});
        QVERIFY2(genErr(inside), qPrintable(inside.all()));
        QCOMPARE(sim.value(kBeacon), beaconBefore);
        const RunResult outside = sim.set({kSysName, "s", "hall-ap"});
        QVERIFY2(!genErr(outside) && outside.exitCode == 0, qPrintable(outside.all()));
        QCOMPARE(sim.value(kSysName), "4x|" + hexOf("hall-ap"));

        QCOMPARE(sim.setsSince(0), QList<QStringList>({{"genErr", kBeacon + "|2|200"},
                                                       {"noError", kSysName + "|4|hall-ap"}}));
        const QList<FaultEntry> faults = sim.faultsSince();
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults[0].kind, QString("genErr"));
        QCOMPARE(faults[0].command, QString("set"));
        QCOMPARE(faults[0].items, QStringList{kBeacon + "|2|200"});
        QVERIFY(sim.stop());
    }

    // A dropped request times out at the manager; a dropped set is done by nobody.
    void dropsTimeOut()
    {
        Simulator sim({"--drop", "100"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QVERIFY(timedOut(sim.get({kSysDescr}, {}, kOneTry)));
        QVERIFY(timedOut(run("snmpset", {"-v2c", "-c", "wrcommu", "-On", "-t", "0.4", "-r", "0", sim.target(),
                                         kSysName, "s", "lost-ap"})));
        QVERIFY(sim.setsSince(0).isEmpty());
        const QList<FaultEntry> faults = sim.faultsSince();
        QCOMPARE(faults.size(), 2);
        QCOMPARE(faults[0].kind, QString("drop"));
        QCOMPARE(faults[0].items, QStringList{kSysDescr});
        QCOMPARE(faults[1].kind, QString("drop"));
        QCOMPARE(faults[1].items, QStringList{kSysName + "|4|lost-ap"});
        QVERIFY(sim.stop());
    }

    // Half of the requests lost: the value read in the end is the last one whose set
    // was not dropped.
    void droppedSetsChangeNothing()
    {
        Simulator sim({"--drop", "50", "--fault-seed", "4"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (int v = 30; v < 38; ++v)
            run("snmpset", {"-v2c", "-c", "wrcommu", "-On", "-t", "0.3", "-r", "0", sim.target(), kBeacon, "i",
                            QString::number(v)});
        const QList<QStringList> done = sim.setsSince(0);
        int dropped = 0;
        for (const FaultEntry &f : sim.faultsSince())
            dropped += f.kind == QLatin1String("drop") && f.command == QLatin1String("set");
        QVERIFY2(dropped > 0 && !done.isEmpty(), "the seed should drop some sets and not all");
        QCOMPARE(dropped + done.size(), 8);
        const RunResult read = sim.get({kBeacon}, {}, "-t 0.3 -r 20");
        QVERIFY2(read.out.contains("INTEGER: " + done.last().value(1).section(QLatin1Char('|'), 2)), qPrintable(read.all()));
        QVERIFY(sim.stop());
    }

    // Late answers: each one as late as the journal says, and one late answer holds
    // up no other request.
    void delaysAreSeenAndBlockNobody()
    {
        Simulator sim({"--answer-delay", "700", "--answer-jitter", "300", "--fault-seed", "3"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> tools;
        for (int i = 0; i < 3; ++i) {
            tools.push_back(std::make_unique<QProcess>());
            tools.back()->start("snmpget", {"-v2c", "-c", "rdcomm", "-On", "-t", "3", "-r", "0", sim.target(),
                                            kSysDescr});
        }
        for (auto &tool : tools) {
            QVERIFY(tool->waitForFinished(5000));
            QCOMPARE(tool->exitCode(), 0);
        }
        const qint64 elapsed = clock.elapsed();
        const QList<FaultEntry> faults = sim.faultsSince();
        QCOMPARE(faults.size(), 3);
        qint64 longest = 0;
        for (const FaultEntry &f : faults) {
            QCOMPARE(f.kind, QString("delay"));
            QCOMPARE(f.command, QString("get"));
            const qint64 ms = f.items.value(0).toLongLong();
            QVERIFY2(ms >= 700 && ms <= 1000, qPrintable(f.items.join(' ')));
            longest = qMax(longest, ms);
        }
        // Held back one after another, the three would take at least 2.1 s.
        QVERIFY2(elapsed >= longest, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        QVERIFY(sim.stop());
    }

    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("share over 100") << QStringList{"--get-fail", "101"};
        QTest::newRow("negative share") << QStringList{"--drop", "-1"};
        QTest::newRow("share not a number") << QStringList{"--set-fail", "ten"};
        QTest::newRow("bad prefix") << QStringList{"--get-fail-under", "1..3"};
        QTest::newRow("negative delay") << QStringList{"--answer-delay", "-5"};
    }
    void badOptionsAreRefused()
    {
        QFETCH(QStringList, args);
        const RunResult r = run(simulatorPath(), args + QStringList{"--listen", "127.0.0.1:0"}, 5000);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(args[0]), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
