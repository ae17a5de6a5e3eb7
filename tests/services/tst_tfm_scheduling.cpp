// 'Advanced \ Wireless Schedule' against the simulated device: the rule list with the
// device's texts, what Add writes (the day mask, the time texts, explicit all-day), a
// change as a delete of the picked rule before the add, Delete and Apply.
#include "ServiceScreenTest.h"
#include "TFM_Scheduling.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using namespace servicetest;

namespace {

// Object under R that CBox_ScheduleStatus reads at opening and that Apply writes on its own; its
// value in listed() makes the combo box show "Enable".
const QString kStatus = R + ".3.10.1.1.1.0";
// Prefix of the objects an Add or Delete writes, one per rule() number; in the sets checked here 1
// carries the name, 2 the day mask, 3 the all-day flag, 4 and 5 the start and end texts, 8 the
// SSID, and 7 is 1 for an add and 0 for a delete.
const QString kRule = R + ".3.10.1.2";
// Prefix of the table the screen reads its rule list from, column then rule number: kList + ".2.1"
// is the first rule's name, which becomes the first cell of the first row.
const QString kList = R + ".3.10.2.1.1";

using Schedule = ScreenUnderTest<TFM_Scheduling>;
using Sets = QList<QStringList>;
using Boxes = QList<QPair<QString, QString>>;

// The schedule on; "night" for SSID1 on Mon and Wed, "always" for the primary SSID.
simtest::Objects listed(simtest::Objects more = {})
{
    // The second rule lists no .5 and .6 objects; opensWithTheDeviceList expects its row to show
    // "Primary SSID" and "off" where the first rule's row shows "SSID1" and "on".
    simtest::Objects o = {
        {kStatus, "2|1"},
        {kList + ".2.1", "4|night"}, {kList + ".3.1", "4|Mon,Wed"}, {kList + ".4.1", "4|8:30-17:45"},
        {kList + ".5.1", "2|1"}, {kList + ".6.1", "2|1"}, {kList + ".7.1", "4|rwn3460-2"},
        {kList + ".2.2", "4|always"}, {kList + ".3.2", "4|All Week"}, {kList + ".4.2", "4|All Day(s)"},
        {kList + ".7.2", "4|rwn3460"},
    };
    // Adds the caller's objects to the two-rule device, as statusAndClientModeGateTheRule does
    // with one extra object; an empty more leaves the defaults.
    o.insert(more);
    return o;
}

QString rule(int object, const QString &tagValue)
{
    // Builds the expected text of one written value: object number n becomes kRule + ".n.0", so
    // rule(7, "2|0") is the value at kRule + ".7.0".
    return vb(kRule + "." + QString::number(object) + ".0", tagValue);
}

// The delete of a rule: its name, its SSID and the action.
QStringList deleteSet(const QString &name, int ssid)
{
    // A delete carries only the name, the SSID number and 0 for the action, after "noError" as the
    // device's answer; the tests pass the picked rule's listed name here, not an edited one.
    return {"noError", rule(1, "4|" + name), rule(8, "2|" + QString::number(ssid)), rule(7, "2|0")};
}

// Reads the list as text, one QStringList per top-level item holding every column's text in column
// order, so whole rows can be compared at once.
QList<QStringList> rows(const QTreeWidget *list)
{
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells;
    }
    return out;
}

// Opens the screen and waits up to 10 s for the list to hold count rows, since it fills after
// Start returns; a failed Start logs the fixture's error and returns false, so the caller's
// QVERIFY fails.
bool started(Schedule &t, int count)
{
    if (!t.Start()) {
        qWarning("%s", qPrintable(t.fixture.Error()));
        return false;
    }
    auto *list = t.w<QTreeWidget>("User_ListView");
    return QTest::qWaitFor([&] { return list->topLevelItemCount() == count; }, 10000);
}

// Waits like started for the list to reach count rows after an Add or Delete makes the screen read
// it again; a count never reached fails after 10 s.
bool listReads(const Schedule &t, int count)
{
    auto *list = t.w<QTreeWidget>("User_ListView");
    return QTest::qWaitFor([&] { return list->topLevelItemCount() == count; }, 10000);
}

// Clearing first leaves only the given row selected, the one the screen's Delete and change-by-Add
// act on; row must be below topLevelItemCount(), as topLevelItem returns null otherwise.
void pick(const Schedule &t, int row)
{
    auto *list = t.w<QTreeWidget>("User_ListView");
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
}

// Sets the four time fields as raw text, so a test can pass padded or out-of-range values, e.g. "
// 8" and "45 " in addWrites.
void times(const Schedule &t, const QString &startHour, const QString &startMinute, const QString &endHour,
           const QString &endMinute)
{
    t.w<QLineEdit>("Ed_StartHour")->setText(startHour);
    t.w<QLineEdit>("Ed_StartMinute")->setText(startMinute);
    t.w<QLineEdit>("Ed_EndHour")->setText(endHour);
    t.w<QLineEdit>("Ed_EndMinute")->setText(endMinute);
}

// setCurrentIndex does not emit activated, which Qt raises only for user choices, so the signal is
// emitted by hand for the screen to fill Ed_SchSsid; item 3, for example, shows "rwn3460-4".
void chooseSsid(const Schedule &t, int item)
{
    auto *index = t.w<QComboBox>("Cbox_SchIndex");
    index->setCurrentIndex(item);
    emit index->activated(item);
}

} // namespace

class TestTFMScheduling : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheDeviceList()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        TFM_Scheduling &s = *t.screen;
        QCOMPARE(s.windowTitle(), QString("Advanced \\ Wireless Schedule"));
        QCOMPARE(Unnamed(&s), QStringList());
        // The device's texts "Mon,Wed", "8:30-17:45", "All Week" and "All Day(s)" appear in the
        // list unchanged.
        QCOMPARE(rows(t.w<QTreeWidget>("User_ListView")),
                 (QList<QStringList>{{"night", "SSID1", "rwn3460-2", "Mon,Wed", "8:30-17:45", "on"},
                                     {"always", "Primary SSID", "rwn3460", "All Week", "All Day(s)", "off"}}));
        QCOMPARE(s.ListedCount(), 2);
        QCOMPARE(t.w<QComboBox>("CBox_ScheduleStatus")->currentText(), QString("Enable"));
        // At opening Ed_SchSsid shows "rwn3460", the name the second rule lists for the primary
        // SSID, and the field is disabled.
        QCOMPARE(t.w<QLineEdit>("Ed_SchSsid")->text(), QString("rwn3460"));
        QVERIFY(!t.w<QLineEdit>("Ed_SchSsid")->isEnabled());
        QVERIFY(t.w<QRadioButton>("RB_Day")->isChecked());
        // Nothing is picked yet, so Delete starts disabled while Add is usable.
        QVERIFY(!t.w<QPushButton>("Btn_Del")->isEnabled());
        QVERIFY(t.w<QPushButton>("Btn_Add")->isEnabled());
        chooseSsid(t, 3);
        QCOMPARE(t.w<QLineEdit>("Ed_SchSsid")->text(), QString("rwn3460-4"));
        Snapshot(&s, "TFM_Scheduling");
    }

    void statusAndClientModeGateTheRule()
    {
        // No objects at all: the status is not on, so Add stays disabled while Apply and the
        // status box remain usable.
        Schedule off;
        QVERIFY(started(off, 0));
        QVERIFY(!off.w<QPushButton>("Btn_Add")->isEnabled());
        QVERIFY(off.w<QPushButton>("Btn_Apply")->isEnabled());
        QVERIFY(off.w<QComboBox>("CBox_ScheduleStatus")->isEnabled());
        // The one extra object disables the status box; Add still follows the status read at
        // opening, which listed() sets on.
        Schedule client(listed({{R + ".2.1.3.3.1.1.1.28.1", "2|4"}}));
        QVERIFY(started(client, 2));
        QVERIFY(!client.w<QComboBox>("CBox_ScheduleStatus")->isEnabled());
        QVERIFY(client.w<QPushButton>("Btn_Add")->isEnabled()); // as the status read at opening says
    }

    void addWrites_data()
    {
        QTest::addColumn<bool>("allWeek");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QStringList>("shown"); // the device's days and time frame
        // Both timed rows expect addWrites' padded " 8"/"05" and "17"/"45 " as "8:5" and "17:45":
        // the texts are trimmed and taken as numbers, so the leading zero of "05" goes.
        const QStringList timed = {rule(4, "4|8:5"), rule(5, "4|17:45")};
        // 10 matches one bit per day counted from Sunday (Mon 2 + Wed 8), and 127 in the next row
        // is all seven bits; object 3 stays 0 as the rule is not all-day.
        QTest::newRow("Mon and Wed, 8:5 to 17:45")
            << false << QStringList{"CheckBox_Mon", "CheckBox_Wed"} << false
            << QStringList{rule(2, "2|10"), rule(3, "2|0"), timed[0], timed[1]}
            << QStringList{"Mon,Wed", "8:5-17:45"};
        QTest::newRow("seven days") << false
                                    << QStringList{"CheckBox_Sun", "CheckBox_Mon", "CheckBox_Tue", "CheckBox_Wed",
                                                   "CheckBox_Thu", "CheckBox_Fri", "CheckBox_Sat"}
                                    << false << QStringList{rule(2, "2|127"), rule(3, "2|0"), timed[0], timed[1]}
                                    << QStringList{"Sun,Mon,Tue,Wed,Thu,Fri,Sat", "8:5-17:45"};
        // All week sends a mask of 0 and all-day 1, with no time texts at all.
        QTest::newRow("all week, all day") << true << QStringList{} << true
                                           << QStringList{rule(2, "2|0"), rule(3, "2|1")}
                                           << QStringList{"All Week", "All Day(s)"};
    }
    void addWrites()
    {
        QFETCH(bool, allWeek);
        QFETCH(QStringList, days);
        QFETCH(bool, allDay);
        QFETCH(QStringList, set);
        QFETCH(QStringList, shown);
        Schedule t(listed());
        QVERIFY(started(t, 2));
        // Item 1 is SSID1, written as rule(8, "2|1") and shown as "rwn3460-2" in the new row.
        chooseSsid(t, 1);
        t.w<QLineEdit>("Ed_ScheduleName")->setText("work");
        if (allWeek)
            t.click("RB_Week");
        for (const QString &day : days)
            t.click(qPrintable(day));
        // Typed before All Day is clicked, so the all-day case also shows that the click empties
        // the times it replaces.
        times(t, " 8", "05", "17", "45 ");
        if (allDay) {
            t.click("CheckBox_AllDay");
            QCOMPARE(t.w<QLineEdit>("Ed_StartHour")->text(), QString());
        }
        // setsSince(mark) then returns only the writes after this point, leaving out what the
        // opening wrote.
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        QTRY_COMPARE_WITH_TIMEOUT(t.status("StatusBar"), QString("Save OK!"), 10000);
        QVERIFY(listReads(t, 3));
        // The expected single set frames the row's values with "noError" and the name in front and
        // the SSID, object 9 and the add action behind.
        set.prepend(rule(1, "4|work"));
        set.prepend("noError");
        set << rule(8, "2|1") << rule(9, "2|1") << rule(7, "2|1");
        QCOMPARE(t.setsSince(mark), Sets{set});
        // The new rule comes third, after the two listed ones; its last column is not compared.
        const QStringList row = rows(t.w<QTreeWidget>("User_ListView"))[2];
        QCOMPARE((QStringList{row[0], row[1], row[2], row[3], row[4]}),
                 (QStringList{"work", "SSID1", "rwn3460-2", shown[0], shown[1]}));
        QCOMPARE(t.fixture.Dialogs().Boxes(), Boxes{});
    }

    void addRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("time"); // start hour, start minute, end hour, end minute
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("emptied");
        // The name is checked first, so "no name" refuses even with valid times; every other row
        // breaks one time field.
        QTest::newRow("no name") << "" << QStringList{"8", "0", "9", "0"} << "The Name field can not be blank." << "";
        // 24, 25 and -1 are refused as hours and 60 as a minute, and the refused field named in
        // "emptied" is cleared; for an empty field the number conversion message shows and no
        // field is checked.
        QTest::newRow("hour 24") << "w" << QStringList{"24", "0", "9", "0"} << "Invalid Hour!" << "Ed_StartHour";
        QTest::newRow("end hour 25") << "w" << QStringList{"8", "0", "25", "0"} << "Invalid Hour!" << "Ed_EndHour";
        QTest::newRow("hour -1") << "w" << QStringList{"-1", "0", "9", "0"} << "Invalid Hour!" << "Ed_StartHour";
        QTest::newRow("minute 60") << "w" << QStringList{"8", "60", "9", "0"} << "Invalid Minute!" << "Ed_StartMinute";
        QTest::newRow("end minute empty") << "w" << QStringList{"8", "0", "9", ""}
                                          << "'' is not a valid integer value" << "";
    }
    void addRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, time);
        QFETCH(QString, box);
        QFETCH(QString, emptied);
        Schedule t(listed());
        QVERIFY(started(t, 2));
        t.w<QLineEdit>("Ed_ScheduleName")->setText(name);
        // Friday is ticked so the day check cannot be what refuses.
        t.click("CheckBox_Fri");
        times(t, time[0], time[1], time[2], time[3]);
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        QCOMPARE(t.fixture.Dialogs().BoxTexts(), QStringList{box});
        // A refusal writes nothing to the device.
        QCOMPARE(t.setsSince(mark), Sets{});
        if (!emptied.isEmpty())
            QCOMPARE(t.w<QLineEdit>(qPrintable(emptied))->text(), QString());
    }

    void noDayChosenIsRefused()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        t.w<QLineEdit>("Ed_ScheduleName")->setText("w");
        // All-day spares the time fields, so the only thing missing is a day.
        t.click("CheckBox_AllDay");
        t.click("Btn_Add");
        QCOMPARE(t.fixture.Dialogs().Boxes(), (Boxes{{"Warning", "Please Select Day(s)"}}));
    }

    void pickingARuleShowsIt()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        // Row 1 is "always": "All Week" checks RB_Week and "All Day(s)" checks the all-day box,
        // which disables the time fields.
        pick(t, 1);
        QVERIFY(t.w<QRadioButton>("RB_Week")->isChecked());
        QVERIFY(t.w<QCheckBox>("CheckBox_AllDay")->isChecked());
        QVERIFY(!t.w<QLineEdit>("Ed_StartHour")->isEnabled());
        // Row 0 then splits the device's "8:30-17:45" back into the fields as 8, 30, 17 and 45.
        pick(t, 0);
        QCOMPARE(t.w<QLineEdit>("Ed_ScheduleName")->text(), QString("night"));
        QCOMPARE(t.w<QComboBox>("Cbox_SchIndex")->currentText(), QString("SSID1"));
        QCOMPARE(t.w<QLineEdit>("Ed_SchSsid")->text(), QString("rwn3460-2"));
        // Every day box but all-day is gathered, so one left checked from the "All Week" rule
        // would show up here.
        QStringList checked;
        for (QCheckBox *day : t.screen->findChildren<QCheckBox *>())
            if (day->objectName() != "CheckBox_AllDay" && day->isChecked())
                checked << day->objectName();
        QCOMPARE(checked, (QStringList{"CheckBox_Mon", "CheckBox_Wed"})); // the previous seven cleared
        QVERIFY(!t.w<QCheckBox>("CheckBox_AllDay")->isChecked());
        QCOMPARE((QStringList{t.w<QLineEdit>("Ed_StartHour")->text(), t.w<QLineEdit>("Ed_StartMinute")->text(),
                              t.w<QLineEdit>("Ed_EndHour")->text(), t.w<QLineEdit>("Ed_EndMinute")->text()}),
                 (QStringList{"8", "30", "17", "45"}));
        QVERIFY(t.w<QPushButton>("Btn_Del")->isEnabled());
        // The screen remembers the picked rule's name; a later Add deletes that rule first and
        // Delete sends it, whatever the name field then holds.
        QCOMPARE(t.screen->RememberedName(), QString("night"));
    }

    void aRenameDeletesThePickedRule()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        pick(t, 0);
        t.w<QLineEdit>("Ed_ScheduleName")->setText("late");
        // Item 2 is SSID2; the delete still carries the picked rule's SSID 1 as listed.
        chooseSsid(t, 2);
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        // One delete and one add leave two rows, "always" first and the renamed rule after it.
        QVERIFY(listReads(t, 2));
        QTRY_COMPARE(t.w<QTreeWidget>("User_ListView")->topLevelItem(1)->text(0), QString("late"));
        const Sets sets = t.setsSince(mark);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0], deleteSet("night", 1));
        // The add keeps the picked rule's days and times: mask 10 from Mon and Wed, and "8:30" and
        // "17:45".
        QCOMPARE(sets[1].mid(0, 6), (QStringList{"noError", rule(1, "4|late"), rule(2, "2|10"), rule(3, "2|0"),
                                                 rule(4, "4|8:30"), rule(5, "4|17:45")}));
        // Index 6, after "noError", the name and objects 2 to 5, is the SSID object, now 2.
        QCOMPARE(sets[1].value(6), rule(8, "2|2"));
        QCOMPARE(t.w<QTreeWidget>("User_ListView")->topLevelItem(1)->text(1), QString("SSID2"));
    }

    void aRefusedChangeKeepsTheRule()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        pick(t, 0);
        // The bad minute is found before anything is sent, so the picked rule is not deleted.
        t.w<QLineEdit>("Ed_EndMinute")->setText("60");
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        QCOMPARE(t.fixture.Dialogs().BoxTexts(), QStringList{"Invalid Minute!"});
        QCOMPARE(t.setsSince(mark), Sets{});
    }

    void deleteSendsThePickedRule()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        // Btn_Del is disabled until a pick, so this click shows no box; the mark is taken later,
        // so it is outside the checked sets anyway.
        t.click("Btn_Del"); // nothing picked: nothing happens
        pick(t, 0);
        // The edited name is ignored: the delete sends the remembered "night".
        t.w<QLineEdit>("Ed_ScheduleName")->setText("edited");
        const int mark = t.fixture.Mark();
        t.click("Btn_Del");
        // After the confirmation the delete goes through, the list loses a row and the name field
        // is emptied.
        QCOMPARE(t.fixture.Dialogs().Boxes(), (Boxes{{"Warning", "Are you sure that you want to delete this entry?"}}));
        QTRY_COMPARE_WITH_TIMEOUT(t.status("StatusBar"), QString("Delete OK!"), 10000);
        QVERIFY(listReads(t, 1));
        QCOMPARE(t.setsSince(mark), Sets{deleteSet("night", 1)});
        QCOMPARE(t.w<QLineEdit>("Ed_ScheduleName")->text(), QString());
    }

    void clearForgetsThePickedRule()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        pick(t, 0);
        // Clear forgets the remembered rule, so the following Delete asks nothing and sends
        // nothing; the day boxes come back unchecked and enabled.
        t.click("Btn_Clear");
        QCOMPARE(t.screen->RememberedName(), QString());
        const int mark = t.fixture.Mark();
        t.click("Btn_Del");
        QCOMPARE(t.fixture.Dialogs().Boxes(), Boxes{});
        QCOMPARE(t.setsSince(mark), Sets{});
        QVERIFY(!t.w<QCheckBox>("CheckBox_Mon")->isChecked());
        QVERIFY(t.w<QCheckBox>("CheckBox_Mon")->isEnabled());
    }

    void applyWritesOnlyTheStatus()
    {
        Schedule t(listed());
        QVERIFY(started(t, 2));
        pick(t, 0);
        auto *status = t.w<QComboBox>("CBox_ScheduleStatus");
        // Item 0 turns the schedule off, which disables Add and makes Apply write 0.
        status->setCurrentIndex(0);
        emit status->activated(0);
        QVERIFY(!t.w<QPushButton>("Btn_Add")->isEnabled());
        const int mark = t.fixture.Mark();
        t.click("Btn_Apply");
        // Only the status is written, even with a rule picked.
        QCOMPARE(t.setsSince(mark), (Sets{{"noError", vb(kStatus, "2|0")}}));
        QCOMPARE(t.status("StatusBar"), QString("Save OK!"));
    }
};

QTEST_MAIN(TestTFMScheduling)
#include "tst_tfm_scheduling.moc"
