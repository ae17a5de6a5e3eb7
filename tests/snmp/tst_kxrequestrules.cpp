// What the binding layer guarantees every screen, against the simulated device: one walk
// of a table at a time, no write of a value that came neither from the device nor from
// the user, a completion for every transfer even when showing its values raises, and a
// missing object read as the failure it is. What was written is read from the journal.
#include "KxDialogs.h"
#include "KxErrors.h"
#include "KxRequest2Edits.h"
#include "KxSession.h"
#include "SimFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

namespace {

const KxSNMPVarDesc kSystem[] = {
    {"1.3.6.1.2.1.1.4", "sysContact", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {"1.3.6.1.2.1.1.6", "sysLocation", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};

#define WEP "1.3.6.1.4.1.32473.2.5.9.2.1.3.3.2.2.1"
const KxIntOption kMethodTable[] = {{1, "Hex"}, {2, "ASCII"}, {0, nullptr}};
const KxOptionList kMethods(kMethodTable);
const KxSNMPVarDesc kWepKeys[] = {
    {" ", "wepKeyIndex", KxSyntax::Integer, KxAccess::Key},
    {WEP ".2", "wepKeyEntryMethod", KxSyntax::Integer, KxAccess::ReadWrite, &kMethods},
    {WEP ".3", "wepKeyValue", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};

// sysServices is an integer: a check box without an option list cannot show it (-517).
const KxSNMPVarDesc kServices[] = {
    {"1.3.6.1.2.1.1.7", "sysServices", KxSyntax::Integer, KxAccess::ReadOnly},
    {nullptr},
};

const KxSNMPVarDesc kAbsent[] = {
    {"1.3.6.1.2.1.1.5", "sysName", KxSyntax::DisplayString, KxAccess::ReadOnly},
    {"1.3.6.1.2.1.1.99", "sysNothing", KxSyntax::DisplayString, KxAccess::ReadOnly},
    {nullptr},
};

struct Window {
    QWidget window;
    QStatusBar *bar = new QStatusBar(&window);
    QLineEdit *contact = new QLineEdit(&window);
    QLineEdit *location = new QLineEdit(&window);
};

// The varbind OIDs of a journaled SET ("OID|TAG|VALUE" fields after the status).
QStringList oidsOf(const QStringList &set)
{
    QStringList oids;
    for (const QString &field : set.mid(1))
        oids << field.section(QLatin1Char('|'), 0, 0);
    return oids;
}

} // namespace

class TestKxRequestRules : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_bootDir;
    std::unique_ptr<simtest::Simulator> m_sim;

    void useSim(KxSNMPRequest2Controls &r, bool asynchronous, int version = 1)
    {
        r.Request.Device.address = "127.0.0.1";
        r.Request.Device.port = m_sim->port();
        r.Request.Security.version = version;
        r.Request.Timeout = 300;
        r.Request.Retries = 0;
        r.Asynchronous = asynchronous;
    }

    // A read that fails: nothing answers on this port.
    void failRead(KxSNMPRequest2Controls &r)
    {
        const quint16 port = r.Request.Device.port;
        r.Request.Device.port = simtest::freeUdpPort();
        r.Request.Timeout = 20;
        QVERIFY(!r.GetIntoControls());
        r.Request.Device.port = port;
        r.Request.Timeout = 300;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bootDir.isValid());
        OpenGlobalSession(m_bootDir.path());
        m_sim = std::make_unique<simtest::Simulator>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
    }

    void cleanupTestCase()
    {
        if (m_sim)
            m_sim->stop();
    }

    // A read asked while a walk runs starts no second walk alongside it: the list is
    // built from one walk at a time, each row once, and one more walk follows.
    void secondReadMidWalkRunsAfterIt()
    {
        QWidget window;
        auto *list = new QTreeWidget(&window);
        KxSNMPRequest2Edits r(&window);
        useSim(r, true);
        r.Request.VarList = KxSNMPVarList(kWepKeys, KxItemType::Table, 1);
        r.BindListView(list, true);
        int walks = 0;
        QList<int> rowsAtEnd;
        r.OnGetComplete = [&](KxSNMPRequest2Controls *, const KxSNMPError &e) {
            QCOMPARE(e.Code, 0);
            ++walks;
            rowsAtEnd << list->topLevelItemCount();
        };
        r.GetIntoControls();
        r.GetIntoControls();
        r.GetIntoControls(); // asked twice meanwhile: still one more walk, not two
        QTRY_COMPARE_WITH_TIMEOUT(walks, 2, 5000);
        QTest::qWait(300);
        QCOMPARE(walks, 2);
        QCOMPARE(rowsAtEnd, QList<int>({4, 4}));
        QStringList keys;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            keys << list->topLevelItem(i)->text(0);
        QCOMPARE(keys, QStringList({"1", "2", "3", "4"}));
    }

    void writeAfterAFailedRead_data()
    {
        QTest::addColumn<bool>("wholeForm");
        QTest::addColumn<bool>("typeLocation");
        QTest::addColumn<QStringList>("sent");
        // Each variable is written only as the user typed it.
        QTest::newRow("typed value alone") << false << true << QStringList({"1.3.6.1.2.1.1.6.0"});
        QTest::newRow("nothing typed, nothing sent") << false << false << QStringList();
        // A form whose meaning changes without the missing values is not written at all.
        QTest::newRow("whole form refused") << true << true << QStringList();
    }

    void writeAfterAFailedRead()
    {
        QFETCH(bool, wholeForm);
        QFETCH(bool, typeLocation);
        QFETCH(QStringList, sent);
        KxScriptedDialogsScope dialogs;
        Window w;
        KxSNMPRequest2Edits r(&w.window);
        useSim(r, false);
        r.Request.VarList = KxSNMPVarList(kSystem, KxItemType::Scalars, 0);
        r.BindControl(0, "%s", w.contact);
        r.BindControl(1, "%s", w.location);
        r.SetStatusBar(w.bar);
        r.WholeForm = wholeForm;
        w.contact->setText("left from before");
        failRead(r);
        // The failed read leaves sysContact as it showed it: empty.
        QCOMPARE(w.contact->text(), QString());
        if (typeLocation) {
            w.location->clear();
            QTest::keyClicks(w.location, "typed-room");
        }
        const int mark = m_sim->journalLines().size();
        const bool written = r.SetFromControls(true, true);
        const QList<QStringList> sets = m_sim->setsSince(mark);
        QCOMPARE(written, !sent.isEmpty());
        if (sent.isEmpty()) {
            QVERIFY(sets.isEmpty());
            QCOMPARE(w.bar->currentMessage(), KxUnreadRefusal("sysContact"));
        } else {
            QCOMPARE(sets.size(), 1);
            QCOMPARE(oidsOf(sets[0]), sent);
            QVERIFY(sets[0].join(' ').contains("typed-room"));
        }
        QVERIFY(dialogs.Boxes().isEmpty());

        // After a read that succeeds, every value is the device's and all are written.
        QVERIFY(r.GetIntoControls());
        const int again = m_sim->journalLines().size();
        QVERIFY(r.SetFromControls(true, true));
        QCOMPARE(oidsOf(m_sim->setsSince(again).value(0)), QStringList({"1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.6.0"}));
    }

    // A combo box that selects nothing does not hold the device's value: it is left
    // out, where it would otherwise be written as the first option.
    void unselectedComboIsLeftOut()
    {
        QWidget window;
        auto *list = new QTreeWidget(&window);
        auto *method = new QComboBox(&window);
        auto *value = new QLineEdit(&window);
        KxSNMPRequest2Edits r(&window);
        useSim(r, false);
        r.Request.VarList = KxSNMPVarList(kWepKeys, KxItemType::Table, 1);
        r.BindListView(list, true);
        r.BindControl(1, method);
        r.BindControl(2, "%s", value);
        QVERIFY(r.GetIntoControls());
        list->topLevelItem(1)->setSelected(true);
        method->setCurrentIndex(-1);
        const int mark = m_sim->journalLines().size();
        QVERIFY(r.SetFromControls(false, true));
        const QList<QStringList> sets = m_sim->setsSince(mark);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(oidsOf(sets[0]), QStringList({WEP ".3.2"}));
    }

    // A write that depends on another read is refused while that read has failed, and
    // the status line names what could not be read.
    void writeNeedingAFailedReadIsRefused()
    {
        Window w;
        KxSNMPRequest2Edits width(&w.window);
        useSim(width, false);
        width.Request.VarList = KxSNMPVarList(kSystem, KxItemType::Scalars, 0);
        width.BindControl(0, "%s", w.contact);
        failRead(width);
        KxSNMPRequest2Edits derived(&w.window);
        useSim(derived, true);
        derived.Request.VarList = KxSNMPVarList(kSystem, KxItemType::Scalars, 0);
        derived.Request.VarList[0].Access = KxAccess::Excluded;
        derived.BindControl(1, "%s", w.location);
        derived.SetStatusBar(w.bar);
        derived.ReadsNeeded = {&width};
        w.location->setText("derived");
        QList<int> codes;
        derived.OnSetComplete = [&](KxSNMPRequest2Controls *, const KxSNMPError &e) { codes << e.Code; };
        const int mark = m_sim->journalLines().size();
        derived.SetFromControls(true, true);
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 1, 2000);
        QVERIFY(codes[0] != 0);
        QVERIFY(m_sim->setsSince(mark).isEmpty());
        QCOMPARE(w.bar->currentMessage(), KxUnreadRefusal("sysContact"));
        QVERIFY(!derived.Busy);
    }

    void raisingStepStillCompletes_data()
    {
        QTest::addColumn<bool>("get");
        QTest::newRow("showing a read value") << true;
        QTest::newRow("after a write") << false;
    }

    // An error raised while an answer is handled reaches the completion as a failure
    // with its code and text; whatever waits for the completion is not left waiting.
    void raisingStepStillCompletes()
    {
        QFETCH(bool, get);
        KxScriptedDialogsScope dialogs;
        Window w;
        auto *check = new QCheckBox(&w.window);
        KxSNMPRequest2Edits r(&w.window);
        useSim(r, true);
        r.Request.VarList = KxSNMPVarList(get ? kServices : kSystem, KxItemType::Scalars, 0);
        if (get)
            r.BindControl(0, check);
        else
            r.AfterSetHook = [] { ThrowKx(KxCode::BadPartialValue); };
        r.SetStatusBar(w.bar);
        QList<KxSNMPError> ends;
        const auto done = [&](KxSNMPRequest2Controls *, const KxSNMPError &e) { ends << e; };
        r.OnGetComplete = done;
        r.OnSetComplete = done;
        if (get)
            r.GetIntoControls();
        else
            r.SetFromControls(true, false);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 3000);
        const int code = get ? KxCode::BadPartialSyntax : KxCode::BadPartialValue;
        QCOMPARE(ends[0].Code, code);
        QCOMPARE(ends[0].Text, CodeText(code));
        QVERIFY(!r.Busy);
        QVERIFY(w.bar->currentMessage().contains(CodeText(code)));
    }

    void missingObjectFailsTheRead_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("asynchronous");
        QTest::newRow("v2c async") << 1 << true;
        QTest::newRow("v2c sync") << 1 << false;
        QTest::newRow("v1 async") << 0 << true;
    }

    // SNMPv2c answers a missing object with an exception value, SNMPv1 with noSuchName:
    // both fail the read with noSuchName's code and text.
    void missingObjectFailsTheRead()
    {
        QFETCH(int, version);
        QFETCH(bool, asynchronous);
        Window w;
        KxSNMPRequest2Edits r(&w.window);
        useSim(r, asynchronous, version);
        r.Request.VarList = KxSNMPVarList(kAbsent, KxItemType::Scalars, 0);
        r.BindControl(0, "%s", w.contact);
        r.BindControl(1, "%s", w.location);
        r.SetStatusBar(w.bar);
        QList<int> codes;
        r.OnGetComplete = [&](KxSNMPRequest2Controls *, const KxSNMPError &e) { codes << e.Code; };
        const bool ok = r.GetIntoControls();
        if (asynchronous)
            QTRY_COMPARE_WITH_TIMEOUT(codes, QList<int>({KxCode::NoSuchName}), 3000);
        else
            QVERIFY(!ok);
        QVERIFY2(w.bar->currentMessage().startsWith("Get: " + CodeText(KxCode::NoSuchName)),
                 qPrintable(w.bar->currentMessage()));
        QVERIFY(!r.ReadOk());
    }
};

QTEST_MAIN(TestKxRequestRules)
#include "tst_kxrequestrules.moc"
