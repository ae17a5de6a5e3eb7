// The table of entries behind a list, against the simulated device: rows are named by
// the key read with them, and a read that fails or is still running leaves no row to act
// on until a read succeeds again.
#include "KxEntryTable.h"
#include "KxScreenFixture.h"
#include "ServiceScreenTest.h"

#include <QTest>
#include <QTreeWidget>

using namespace servicetest;

namespace {

#define RULES "1.3.6.1.4.1.32473.2.5.9.3.6.2.5.1"
const KxSNMPVarDesc kRules[] = {
    {RULES ".1", "dot11QosRulesIndex", KxSyntax::Integer, KxAccess::Key | KxAccess::Readable},
    {RULES ".3", "dot11QosRulesName", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};

// Rules in rows 2 and 4 only: the list's positions are not the device's rows.
simtest::Objects withGaps()
{
    return {{RULES ".3.2", "4|voip"}, {RULES ".3.4", "4|web"}};
}

} // namespace

class TestKxEntryTable : public QObject {
    Q_OBJECT

private slots:
    void failedReadLeavesNoRowToActOn()
    {
        screentest::ScreenFixture fixture({}, withGaps());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        QWidget window;
        auto *hidden = new QTreeWidget(&window);
        KxSNMPRequest2Edits request(&window);
        request.VarList() = KxSNMPVarList(kRules, KxItemType::Table, 1);
        request.Request.Timeout = 200;
        request.Request.Retries = 0;
        request.Asynchronous = false;
        request.BindListView(hidden, false);
        const auto named = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return !t.Cell(row, 1).isEmpty(); };
        const auto free = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return t.Cell(row, 1).isEmpty(); };
        KxEntryTable table(&request, named, free);

        QVERIFY(request.GetIntoControls());
        table.Rebuild();
        QCOMPARE(table.Rows().Count(), 2);
        QCOMPARE(table.Rows().KeyOf(1), QString("4"));
        table.MakeCurrent(table.Rows().KeyOf(1));
        QCOMPARE(table.Current(), QString("4"));

        // The read fails: the rows it showed are part of the table at best.
        const quint16 port = request.Request.Device.port;
        request.Request.Device.port = simtest::freeUdpPort();
        QVERIFY(!request.GetIntoControls());
        table.Rebuild();
        QVERIFY(!table.Usable());
        QCOMPARE(table.Current(), QString());
        QCOMPARE(table.Rows().Count(), 0);
        table.MakeCurrent("4");
        QCOMPARE(table.Current(), QString());
        QVERIFY(!table.MakeFreeCurrent());
        QVERIFY(hidden->selectedItems().isEmpty());
        QVERIFY(table.Unread().contains("dot11QosRulesName"));

        // A read that runs is not yet a read that succeeded.
        request.Request.Device.port = port;
        request.Asynchronous = true;
        request.GetIntoControls();
        QVERIFY(!table.Usable());
        QTRY_VERIFY_WITH_TIMEOUT(table.Usable(), 5000);
        table.Rebuild();
        table.MakeCurrent("2");
        QCOMPARE(table.Current(), QString("2"));
    }
};

QTEST_MAIN(TestKxEntryTable)
#include "tst_kxentrytable.moc"
