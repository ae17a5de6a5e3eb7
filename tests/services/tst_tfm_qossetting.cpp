// 'Advanced \ Qos Setting' against the simulated device: the rule list and its button
// modes, what a rule write sends (derived sizes and counts, every column), the checks'
// messages, the rule states written at 'Apply', and deletes by index.
#include "ServiceScreenTest.h"
#include "TFM_QosSetting.h"

#include <QCheckBox>

using namespace servicetest;

namespace {

// Drives the Qos Setting screen against a simulated device whose objects qosOn builds from voip,
// web and putRule, then reads back what the screen writes. Each test builds a ScreenUnderTest and
// waits through started and listed until the rule read reports "Get OK!". It then acts on the
// widgets through fill, pick and clicks, taking a journal mark just before the action so that
// setsSince returns only the writes that action caused. Expected writes are built with ruleSet and
// vb in the journal's order, one QStringList per set with the set's status first. rows and buttons
// flatten the list and the four buttons' enabled states into strings, so a whole screen compares
// at once.
const QString kStatus = R + ".3.6.1.0";
const QString kHttp = R + ".3.6.2.1.0";
const QString kAutomatic = R + ".3.6.2.2.0";
const QString kDelete = R + ".3.6.2.4.0";
// Rule columns sit under kRules as kRules.column.row, so column 2 of row 1 is kRules + ".2.1";
// that column 2 is the state written at 'Apply'.
const QString kRules = R + ".3.6.2.5.1";

using Qos = ScreenUnderTest<TFM_QosSetting>;
using Sets = QList<QStringList>;
using Boxes = QList<QPair<QString, QString>>;

// A rule's columns 2 to 18 as the device holds them.
using Columns = QStringList;

Columns voip()
{
    // Entries in order: state, name, priority, protocol number, protocol index, host 1 from, to,
    // host count, port from, to, port count, then the same six for host 2.
    return {"2|1", "4|voip", "2|0", "2|17", "2|2", "64|192.168.0.2", "64|192.168.0.2", "2|1", "2|5060", "2|5061",
            "2|2", "64|0.0.0.0", "64|0.0.0.0", "2|0", "2|0", "2|0", "2|0"};
}
Columns web()
{
    // Only a start port, 80, is given, so its port count stays 0; host 2 is a single address and
    // counts 1.
    return {"2|1", "4|web", "2|2", "2|6", "2|1", "64|10.0.0.1", "64|10.0.0.9", "2|9", "2|80", "2|0",
            "2|0", "64|10.0.1.1", "64|10.0.1.1", "2|1", "2|0", "2|0", "2|0"};
}

void putRule(simtest::Objects &o, int row, const Columns &columns)
{
    // Entry c lands in column c + 2, so the first entry is column 2; column 1 is never set here.
    for (int c = 0; c < columns.size(); ++c)
        o.insert(kRules + "." + QString::number(c + 2) + "." + QString::number(row), columns[c]);
}

// QoS on with `count` rules: "voip", "web", then copies of "web" named r3, r4, ...
simtest::Objects qosOn(int count = 2, simtest::Objects more = {})
{
    // kStatus at "2|1" is what the screen shows as "Enable".
    simtest::Objects o = {{kStatus, "2|1"}};
    for (int r = 1; r <= count; ++r) {
        Columns c = r == 1 ? voip() : web();
        // Rows beyond the second are renamed r3, r4, and so on, so a row that moved can be told
        // apart by its name, as the delete tests do.
        if (r > 2)
            c[1] = "4|r" + QString::number(r);
        putRule(o, r, c);
    }
    o.insert(more);
    return o;
}

// The journal's varbinds of a rule write to `row`, from column `first` on.
QStringList ruleSet(int row, const Columns &columns, int first = 2)
{
    // The first entry is the set's result status; a rule write built here is expected to succeed.
    QStringList set = {"noError"};
    // Columns before first are left out, so first = 3 gives a rule write without its state column;
    // columns[c - 2] maps column 2 to entry 0.
    for (int c = first; c <= 18; ++c)
        set << vb(kRules + "." + QString::number(c) + "." + QString::number(row), columns[c - 2]);
    return set;
}

QStringList rows(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        // The check box in column 0 becomes "[x]" or "[ ]", then every column's text follows,
        // column 0 included, so a row reads "[x] | voip | ...".
        QStringList cells = {item->checkState(0) == Qt::Checked ? "[x]" : "[ ]"};
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        out << cells.join(" | ");
    }
    return out;
}

bool listed(const Qos &t, int count)
{
    auto *list = t.w<QTreeWidget>("LV_QosRulesUser");
    // Both the count and the "Get OK!" status must hold, so a list that already has the right size
    // from an earlier read does not end the wait before the new read is in; it gives up after 10
    // seconds.
    return QTest::qWaitFor([&] { return list->topLevelItemCount() == count && t.status("StatusBar") == "Get OK!"; },
                           10000);
}

bool started(Qos &t, int count)
{
    // A failed start prints the fixture's error, since QVERIFY alone would only report false.
    if (!t.Start()) {
        qWarning("%s", qPrintable(t.fixture.Error()));
        return false;
    }
    return listed(t, count);
}

void pick(const Qos &t, int entry)
{
    auto *list = t.w<QTreeWidget>("LV_QosRulesUser");
    // Clearing first leaves exactly one rule picked; a negative entry leaves none, which the tests
    // use to return the buttons to their unpicked mode.
    list->clearSelection();
    if (entry >= 0)
        list->topLevelItem(entry)->setSelected(true);
}

// Name, priority, protocol, then host 1 and host 2 addresses and ports.
void fill(const Qos &t, const QStringList &f)
{
    t.w<QLineEdit>("Ed_QosName")->setText(f[0]);
    // The priority entry is the combo index, not the device value: index 0 goes out as "2|3",
    // index 1 as "2|2", index 3 as "2|0".
    t.w<QComboBox>("CB_Priority")->setCurrentIndex(f[1].toInt());
    auto *protocol = t.w<QComboBox>("CB_Protocol");
    protocol->setCurrentIndex(f[2].toInt());
    // setCurrentIndex does not emit activated, so it is emitted here to let the screen enable or
    // disable the port and protocol number fields for the chosen protocol.
    emit protocol->activated(protocol->currentIndex());
    const char *fields[] = {"Ed_IpFrom1", "Ed_IpTo1", "Ed_PortFrom1", "Ed_PortTo1",
                            "Ed_IpFrom2", "Ed_IpTo2", "Ed_PortFrom2", "Ed_PortTo2"};
    // Entries past the end of f read as empty through value, so a short list leaves the remaining
    // address and port fields empty.
    for (int k = 0; k < 8; ++k)
        t.w<QLineEdit>(fields[k])->setText(f.value(3 + k));
    if (f.size() > 11) // the number of an "Other" protocol
        t.w<QLineEdit>("Ed_ProtocolName")->setText(f[11]);
}

QString buttons(const Qos &t)
{
    QString on;
    // The result is four digits for Add, Clear, Del and Apply; "1101" means Add, Clear and Apply
    // are on and Del is off.
    for (const char *b : {"Btn_Add", "Btn_Clear", "Btn_Del", "Btn_Apply"})
        on += t.w<QAbstractButton>(b)->isEnabled() ? '1' : '0';
    return on;
}

Sets setsOnce(const Qos &t, int mark, int count)
{
    // Waits for at least count sets but returns all that arrived, so a short or long journal shows
    // up in the caller's comparison rather than here.
    if (!QTest::qWaitFor([&] { return t.setsSince(mark).size() >= count; }, 10000))
        qWarning("only %d sets arrived", int(t.setsSince(mark).size()));
    return t.setsSince(mark);
}

} // namespace

// Each slot builds its own Qos on its own objects, so no device or screen state carries between
// tests.
class TestTFMQosSetting : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheListedRules()
    {
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        TFM_QosSetting &s = *t.screen;
        QCOMPARE(s.windowTitle(), QString("Advanced \\ Qos Setting"));
        QCOMPARE(Unnamed(&s), QStringList());
        QCOMPARE(rows(t.w<QTreeWidget>("LV_QosRulesUser")),
                 (QStringList{"[x] | voip | Voice(VO) | 192.168.0.2~192.168.0.2 | 0.0.0.0~0.0.0.0 | UDP 5060/5061 Any",
                              "[x] | web | Best Effort(BE) | 10.0.0.1~10.0.0.9 | 10.0.1.1~10.0.1.1 | TCP 80/Any Any"}));
        QCOMPARE(t.w<QComboBox>("CB_EnableQos")->currentText(), QString("Enable"));
        // Nothing is picked yet, so Del is the only button off.
        QCOMPARE(buttons(t), QString("1101"));
        // Cleared for a new rule: "Any" has no number to type and no ports.
        QCOMPARE(t.w<QLineEdit>("Ed_QosName")->text(), QString());
        // The number field holds 256 for the default "Any", the same number a new "Any" rule sends
        // in its protocol column.
        QCOMPARE(t.w<QLineEdit>("Ed_ProtocolName")->text(), QString("256"));
        QVERIFY(!t.w<QLineEdit>("Ed_ProtocolName")->isEnabled());
        QVERIFY(!t.w<QLineEdit>("Ed_PortFrom1")->isEnabled());
        QVERIFY(t.w<QLineEdit>("Ed_IpFrom1")->isEnabled());
        Snapshot(&s, "TFM_QosSetting");
    }

    void qosOffDisablesTheRuleFields()
    {
        // An empty object set reads as QoS off with no rules listed.
        Qos t;
        QVERIFY(started(t, 0));
        for (const char *name : {"CheckBox_Http", "Ed_QosName", "CB_Protocol", "Ed_IpFrom1", "Btn_Add", "Btn_Del",
                                 "LV_QosRulesUser"})
            QVERIFY2(!t.w<QWidget>(name)->isEnabled(), name);
        QVERIFY(t.w<QAbstractButton>("Btn_Apply")->isEnabled());
        // Only the switch is written while QoS is off.
        t.w<QCheckBox>("CheckBox_Automatic")->setChecked(true);
        const int mark = t.fixture.Mark();
        t.click("Btn_Apply");
        QCOMPARE(t.setsSince(mark), (Sets{{"noError", vb(kStatus, "2|0")}}));
    }

    // A new rule goes to the first free row with its derived sizes and counts, and every
    // column is sent: an empty field as the device's "none".
    void addWritesTheFirstFreeRow_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<Columns>("written");
        QTest::newRow("TCP 80-88, host 1 of 11")
            << QStringList{"cam", "2", "1", "192.168.0.10", "192.168.0.20", "80", "88"}
            << Columns{"2|1", "4|cam", "2|1", "2|6", "2|1", "64|192.168.0.10", "64|192.168.0.20", "2|11", "2|80",
                       "2|88", "2|9", "64|0.0.0.0", "64|0.0.0.0", "2|0", "2|0", "2|0", "2|0"};
        // Priority index 0 goes out as 3 and protocol index 0 as number 256; .250 to .255 is 6
        // addresses and 1.0 to 1.5 another 6, so the count is 12 across the octet.
        QTest::newRow("range across the third octet")
            << QStringList{"span", "0", "0", "192.168.0.250", "192.168.1.5"}
            << Columns{"2|1", "4|span", "2|3", "2|256", "2|0", "64|192.168.0.250", "64|192.168.1.5", "2|12", "2|0",
                       "2|0", "2|0", "64|0.0.0.0", "64|0.0.0.0", "2|0", "2|0", "2|0", "2|0"};
        QTest::newRow("unsigned order, host 2, one port")
            << QStringList{"hi", "3", "2", "128.0.0.1", "128.0.0.2", "", "53", "10.0.0.1", "10.0.0.4", "1000", ""}
            << Columns{"2|1", "4|hi", "2|0", "2|17", "2|2", "64|128.0.0.1", "64|128.0.0.2", "2|2", "2|0", "2|53",
                       "2|0", "64|10.0.0.1", "64|10.0.0.4", "2|4", "2|1000", "2|0", "2|0"};
        // Protocol index 4 sends number 1 and zero ports; the port text 99999 and x raises no
        // dialog and is not sent.
        QTest::newRow("ICMP sends no ports, unchecked")
            << QStringList{"ping", "1", "4", "10.0.0.1", "10.0.0.1", "99999", "x"}
            << Columns{"2|1", "4|ping", "2|2", "2|1", "2|4", "64|10.0.0.1", "64|10.0.0.1", "2|1", "2|0", "2|0",
                       "2|0", "64|0.0.0.0", "64|0.0.0.0", "2|0", "2|0", "2|0", "2|0"};
        // Index 5 sends the typed number, 47, as the protocol column; the twelfth entry is what
        // makes fill write Ed_ProtocolName.
        QTest::newRow("other protocol, its number")
            << QStringList{"gre", "0", "5", "10.0.0.1", "10.0.0.1", "", "", "", "", "", "", "47"}
            << Columns{"2|1", "4|gre", "2|3", "2|47", "2|5", "64|10.0.0.1", "64|10.0.0.1", "2|1", "2|0", "2|0",
                       "2|0", "64|0.0.0.0", "64|0.0.0.0", "2|0", "2|0", "2|0", "2|0"};
    }
    void addWritesTheFirstFreeRow()
    {
        QFETCH(QStringList, fields);
        QFETCH(Columns, written);
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        fill(t, fields);
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        // The status is read straight after the click, so it still shows the in-progress text.
        QCOMPARE(t.status("StatusBar"), QString("Adding QOS!"));
        QVERIFY(listed(t, 3));
        // Row 3 is the first row without a rule when rows 1 and 2 hold voip and web.
        QCOMPARE(t.setsSince(mark), Sets{ruleSet(3, written)});
        QCOMPARE(t.fixture.Dialogs().Boxes(), Boxes{});
        // A successful add clears the form for the next rule.
        QCOMPARE(t.w<QLineEdit>("Ed_QosName")->text(), QString());
    }

    // A rule the device refuses (a name longer than it keeps): the layer's text on the
    // status line, the wait window gone, the window usable and the list as it was.
    void refusedRuleIsReported()
    {
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        const QStringList before = rows(t.w<QTreeWidget>("LV_QosRulesUser"));
        fill(t, {QString(33, 'n'), "0", "0", "10.0.0.1", "10.0.0.2"});
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        // Waits until the status moves off the in-progress text, then requires the layer's "Set: "
        // text without the success marker.
        QVERIFY(QTest::qWaitFor([&] { return t.status("StatusBar") != "Adding QOS!"; }, 10000));
        QVERIFY2(t.status("StatusBar").startsWith("Set: ") && !t.status("StatusBar").contains("Ok!"),
                 qPrintable(t.status("StatusBar")));
        const Sets sets = t.setsSince(mark);
        QCOMPARE(sets.size(), 1);
        // The journal still records the refused set, with wrongLength in place of noError.
        QCOMPARE(sets.first().first(), QString("wrongLength"));
        QVERIFY(t.screen->isEnabled());
        QCOMPARE(rows(t.w<QTreeWidget>("LV_QosRulesUser")), before);
    }

    void addRefuses_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focused");
        const QString ip = "Invalid IP address!", ipRange = "Invalid IP address Range!";
        QTest::newRow("no name") << QStringList{"", "0", "0", "10.0.0.1", "10.0.0.2"} << "Warning"
                                 << "The Name field can not be blank." << "Ed_QosName";
        QTest::newRow("host 1 start empty") << QStringList{"a", "0", "0", "", "10.0.0.2"} << "Warning" << ip
                                            << "Ed_IpFrom1";
        QTest::newRow("host 1 end 0.0.0.0") << QStringList{"a", "0", "0", "10.0.0.1", "0.0.0.0"} << "Warning" << ip
                                            << "Ed_IpTo1";
        // A start address ending in .255 is refused although the range itself is in order.
        QTest::newRow("host 1 start .255") << QStringList{"a", "0", "0", "10.0.0.255", "10.0.1.2"} << "Waring" << ip
                                           << "Ed_IpFrom1";
        QTest::newRow("host 1 reversed") << QStringList{"a", "0", "0", "10.0.0.1", "9.255.255.254"} << "Warning"
                                         << ipRange << "Ed_IpTo1";
        // Protocol index 1 enables the ports, and port 0 is refused.
        QTest::newRow("port 0") << QStringList{"a", "0", "1", "10.0.0.1", "10.0.0.2", "0"} << "Waring"
                                << "Invalid port!" << "Ed_PortFrom1";
        // Protocol index 3 with host 2 ports 1 to 65536 fails on the end port.
        QTest::newRow("port 65536") << QStringList{"a", "0", "3", "10.0.0.1", "10.0.0.2", "", "", "", "", "1", "65536"}
                                    << "Waring" << "Invalid port!" << "Ed_PortTo2";
        // 90 to 80 is reversed; the range message shows and focus goes to the end port.
        QTest::newRow("ports reversed") << QStringList{"a", "0", "2", "10.0.0.1", "10.0.0.2", "90", "80"} << "Waring"
                                        << "Invalid Port Range!" << "Ed_PortTo1";
        // The test types 256 into the number field for this row itself, after fill.
        QTest::newRow("other protocol 256") << QStringList{"a", "0", "5", "10.0.0.1", "10.0.0.2"} << "Warning"
                                            << "The protocol number should be 0~255 !" << "Ed_ProtocolName";
        // An address of three octets is refused for host 2.
        QTest::newRow("host 2 bad") << QStringList{"a", "0", "0", "10.0.0.1", "10.0.0.2", "", "", "10.0.0"} << "Waring"
                                    << ip << "Ed_IpFrom2";
        QTest::newRow("host 2 reversed") << QStringList{"a", "0", "0", "10.0.0.1", "10.0.0.2", "", "", "10.0.0.9",
                                                        "10.0.0.8"}
                                         << "Warning" << ipRange << "Ed_IpTo2";
    }
    void addRefuses()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, focused);
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        // Activating the window lets the failed check's focus change be seen through
        // QApplication::focusWidget.
        t.screen->activateWindow();
        fill(t, fields);
        if (focused == "Ed_ProtocolName")
            t.w<QLineEdit>("Ed_ProtocolName")->setText("256");
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        QCOMPARE(t.fixture.Dialogs().Boxes(), (Boxes{{title, text}}));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
        // A short wait gives any write the refusal did not stop time to reach the journal before
        // it is checked empty.
        QTest::qWait(200);
        QCOMPARE(t.setsSince(mark), Sets{});
    }

    void aPortThatIsNoNumberStopsWithTheConversionMessage()
    {
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        fill(t, {"a", "0", "1", "10.0.0.1", "10.0.0.2", "8a"});
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        // Only the conversion text is compared; the box title is not checked here.
        QCOMPARE(t.fixture.Dialogs().BoxTexts(), QStringList{"'8a' is not a valid integer value"});
        QTest::qWait(200);
        QCOMPARE(t.setsSince(mark), Sets{});
    }

    // With 64 rules there is no free row: 'Add' stays off, after the read and after a
    // click beside the rules alike.
    void aFullTableHasNoAdd()
    {
        // kMaxRules rules fill every row of the table.
        Qos t(qosOn(TFM_QosSetting::kMaxRules));
        QVERIFY(started(t, TFM_QosSetting::kMaxRules));
        // Add is off with all rows used; Del is also off while nothing is picked.
        QCOMPARE(buttons(t), QString("0101"));
        pick(t, 3);
        QCOMPARE(buttons(t), QString("0111"));
        pick(t, -1);
        QCOMPARE(buttons(t), QString("0101"));
        // Clicking the disabled Add with a valid form must send nothing.
        fill(t, {"extra", "0", "0", "10.0.0.1", "10.0.0.2"});
        const int mark = t.fixture.Mark();
        t.click("Btn_Add");
        QTest::qWait(200);
        QCOMPARE(t.setsSince(mark), Sets{});
    }

    // A device whose table holds only the rows it uses has no free row either, though
    // fewer than 64 rules are listed.
    void aTableWithoutFreeRowsHasNoAdd()
    {
        // gone covers columns 1 to 18 of every row from 3 up to kMaxRules, and qosOn adds it after
        // rows 1 and 2.
        simtest::Objects gone;
        for (int r = 3; r <= TFM_QosSetting::kMaxRules; ++r)
            for (int c = 1; c <= 18; ++c)
                gone[kRules + "." + QString::number(c) + "." + QString::number(r)] = QString();
        Qos t(qosOn(2, gone));
        QVERIFY(started(t, 2));
        QCOMPARE(buttons(t), QString("0101"));
        pick(t, 1);
        QCOMPARE(buttons(t), QString("0111"));
        pick(t, -1);
        QCOMPARE(buttons(t), QString("0101"));
    }

    // A picked rule shows its values, its "none" addresses and ports empty; 'Apply' writes
    // every rule's state first and then the picked rule into its own row, without state.
    void applyWithAPickedRuleWritesItsRow()
    {
        Qos t(qosOn());
        QVERIFY(started(t, 2));
        pick(t, 1);
        // Picking a rule turns Del on and Add off.
        QCOMPARE(buttons(t), QString("0111"));
        QCOMPARE(t.w<QLineEdit>("Ed_QosName")->text(), QString("web"));
        QCOMPARE(t.w<QComboBox>("CB_Protocol")->currentText(), QString("TCP"));
        QCOMPARE(t.w<QLineEdit>("Ed_PortFrom1")->text(), QString("80"));
        // A device port of "2|0" shows as an empty field.
        QCOMPARE(t.w<QLineEdit>("Ed_PortTo1")->text(), QString());
        QCOMPARE(t.w<QLineEdit>("Ed_IpFrom2")->text(), QString("10.0.1.1"));
        // Ed_QosRuleDel holds the picked rule's position counted from 1.
        QCOMPARE(t.w<QLineEdit>("Ed_QosRuleDel")->text(), QString("2"));
        pick(t, 0);
        QCOMPARE(t.w<QLineEdit>("Ed_IpFrom2")->text(), QString());
        QCOMPARE(t.w<QLineEdit>("Ed_PortFrom2")->text(), QString());
        t.w<QTreeWidget>("LV_QosRulesUser")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        t.w<QLineEdit>("Ed_PortTo1")->setText("5070");
        const int mark = t.fixture.Mark();
        t.click("Btn_Apply");
        QVERIFY(listed(t, 2));
        Columns changed = voip();
        // Widening voip's ports to 5060 to 5070 makes the port count 11.
        changed[9] = "2|5070";
        changed[10] = "2|11";
        // Four sets in order: both rows' states in one set, then the QoS switch, then the Http and
        // Automatic boxes, then voip's columns 3 to 18 into row 1.
        QCOMPARE(setsOnce(t, mark, 4),
                 (Sets{{"noError", vb(kRules + ".2.1", "2|1"), vb(kRules + ".2.2", "2|0")},
                       {"noError", vb(kStatus, "2|1")},
                       {"noError", vb(kHttp, "2|0"), vb(kAutomatic, "2|0")},
                       ruleSet(1, changed, 3)}));
        QCOMPARE(rows(t.w<QTreeWidget>("LV_QosRulesUser")).value(1).left(3), QString("[ ]"));
    }

    // Unchecking a rule and 'Apply' without a picked rule: states, switch and classifiers,
    // then a fresh read. With no rule listed there are no states, and the rest is written.
    void applyWritesTheStatesThenTheSettings_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Sets>("sets");
        QTest::newRow("two rules, the second unchecked")
            << 2 << Sets{{"noError", vb(kRules + ".2.1", "2|1"), vb(kRules + ".2.2", "2|0")},
                         {"noError", vb(kStatus, "2|1")},
                         {"noError", vb(kHttp, "2|1"), vb(kAutomatic, "2|0")}};
        // With no rules there is no state set, so the switch comes first.
        QTest::newRow("no rules") << 0 << Sets{{"noError", vb(kStatus, "2|1")},
                                               {"noError", vb(kHttp, "2|1"), vb(kAutomatic, "2|0")}};
    }
    void applyWritesTheStatesThenTheSettings()
    {
        QFETCH(int, count);
        QFETCH(Sets, sets);
        Qos t(qosOn(count));
        QVERIFY(started(t, count));
        if (count > 0)
            t.w<QTreeWidget>("LV_QosRulesUser")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // A checked Http box goes out as "2|1", while Automatic stays "2|0".
        t.w<QCheckBox>("CheckBox_Http")->setChecked(true);
        const int mark = t.fixture.Mark();
        t.click("Btn_Apply");
        QCOMPARE(t.setsSince(mark), sets);
        QCOMPARE(t.fixture.Dialogs().Boxes(), Boxes{});
        QVERIFY(listed(t, count));
        // The simulated device itself now holds row 2's state as unchecked.
        if (count > 0)
            QCOMPARE(t.fixture.Sim().value(kRules + ".2.2"), QString("2|0"));
    }

    void applyWithNothingToClassifyWarns()
    {
        Qos t(qosOn(1));
        QVERIFY(started(t, 1));
        // Unchecking the only rule leaves none in force, and 'Apply' shows the Best Effort
        // warning.
        t.w<QTreeWidget>("LV_QosRulesUser")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        t.click("Btn_Apply");
        QCOMPARE(t.fixture.Dialogs().Boxes(),
                 (Boxes{{"Warning", "All traffic will be treated as priority of 'Best Effort'\nbecause of priority "
                                    "classifier specified and empty rule table."}}));
    }

    void deleteWritesTheIndex_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void deleteWritesTheIndex()
    {
        QFETCH(bool, ok);
        Qos t(qosOn(3));
        QVERIFY(started(t, 3));
        pick(t, 1);
        // The queued answer is what the confirmation box returns.
        t.fixture.Dialogs().answers.push_back(ok ? QMessageBox::Ok : QMessageBox::Cancel);
        const int mark = t.fixture.Mark();
        t.click("Btn_Del");
        // The box names the picked rule, web.
        QCOMPARE(t.fixture.Dialogs().Boxes(), (Boxes{{"Warning", "Are you sure you want to delete web?"}}));
        if (!ok) {
            // A short wait gives a write time to show if Cancel did not stop it.
            QTest::qWait(200);
            QCOMPARE(t.setsSince(mark), Sets{});
            return;
        }
        // The delete writes the picked rule's position counted from 1, here 2, and not its name.
        QCOMPARE(t.setsSince(mark), (Sets{{"noError", vb(kDelete, "2|2")}}));
        QVERIFY(listed(t, 2));
        // The rules close up: the third is now the second, its state object .2.2.
        QCOMPARE(t.w<QTreeWidget>("LV_QosRulesUser")->topLevelItem(1)->text(0), QString("r3"));
    }

    // The rules after a deleted one move up at once; until the list is read again no rule
    // is picked, so a second Delete or an Apply cannot reach the rule that moved into
    // the deleted one's place.
    void nothingActsOnTheRowsMovedByADelete()
    {
        Qos t(qosOn(3));
        QVERIFY(started(t, 3));
        pick(t, 1);
        t.fixture.Dialogs().answers.push_back(QMessageBox::Ok);
        const int mark = t.fixture.Mark();
        t.click("Btn_Del");
        QCOMPARE(t.status("StatusBar"), QString("Delete OK!"));
        // Before the list's new read is in, as fast as a user may click.
        QVERIFY(t.w<QTreeWidget>("LV_QosRulesUser")->selectedItems().isEmpty());
        pick(t, 1);
        t.fixture.Dialogs().answers.push_back(QMessageBox::Ok);
        // Neither the second Delete nor the Apply, both clicked before the new read, adds a set to
        // the journal.
        t.click("Btn_Del");
        t.click("Btn_Apply");
        QVERIFY(listed(t, 2));
        QCOMPARE(t.setsSince(mark), (Sets{{"noError", vb(kDelete, "2|2")}}));
        // r3 in the second place shows the list was read again after the single delete.
        QCOMPARE(t.w<QTreeWidget>("LV_QosRulesUser")->topLevelItem(1)->text(0), QString("r3"));
    }
};

// Builds the application object and runs each private slot, feeding the _data slots' rows to their
// tests; the .moc include follows because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestTFMQosSetting)
#include "tst_tfm_qossetting.moc"
