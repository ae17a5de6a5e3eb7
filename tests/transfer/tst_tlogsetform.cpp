// 'Status \ Log \ Log Setting' against the simulated device: what it reads, the checks
// of Apply, and what each Apply writes.
#include "KxScreenFixture.h"
#include "TLogSetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using screentest::ScreenFixture;

namespace {

// These are object identifiers the tests set on the simulated device and expect in the written
// PDUs. A column and index are appended, as in kMail + ".7.1", and kMail itself extends kLog.
const QString kLog = QStringLiteral("1.3.6.1.4.1.32473.2.5.9.5.4");
const QString kMail = kLog + QStringLiteral(".11.1.1");
// kAccount is a separate scalar outside kLog. A save writes it in a PDU of its own (sets[2] in
// mailOnWritesTheMailSettings).
const QString kAccount = QStringLiteral("1.3.6.1.4.1.32473.2.5.9.4.9.5.0");
using Boxes = QList<QPair<QString, QString>>;

// findChild searches all descendants by default, so controls placed inside group boxes are found
// by object name as well.
template <class T>
T *child(QWidget &w, const QString &name)
{
    return w.findChild<T *>(name);
}
QLineEdit *edit(QWidget &w, const QString &name) { return child<QLineEdit>(w, name); }

// Valid e-mail settings, so that a test changes only what it is about.
void fillMail(TLogSetForm &screen)
{
    child<QCheckBox>(screen, "CheckBox_EMNotifca")->setChecked(true);
    edit(screen, "Edt_FEail")->setText("ap@example.com");
    edit(screen, "Ed_TMail")->setText("admin@mail.example.net");
    edit(screen, "Ed_MailServerIp")->setText("192.168.0.9");
    edit(screen, "Ed_SntpPort")->setText("25");
    // The password field starts with the mask as read ("******"), so copying it makes the
    // confirmation match. A test that types a new password must do so before calling fillMail, or
    // the two fields will differ.
    edit(screen, "Ed_Conpass")->setText(edit(screen, "Ed_Password")->text());
    edit(screen, "Ed_LogServerIp")->setText("192.168.0.100");
}

void apply(TLogSetForm &screen)
{
    // click() runs the Apply handler before it returns, so the status line and any dialog boxes
    // can be checked right after this call.
    child<QPushButton>(screen, "Bt_Apply")->click();
}

QString status(TLogSetForm &screen)
{
    // currentMessage() is empty while no message is shown, and refusedBeforeAnyWrite relies on
    // that.
    return screen.StatusBar()->currentMessage();
}

} // namespace

// Most tests share one fixture, m_f, which is started once per run and has its device state reset
// by init. Tests that need other simulator arguments or a changed object set start their own
// ScreenFixture instead.
class TestTLogSetForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScreenFixture> m_f;
    TLogSetForm *m_reference = nullptr;

    // varbinds come as flat triples of OID, type letter and value. The letters i, s and a follow
    // net-snmp's snmpset (integer, string, IP address). A failed QCOMPARE returns only from this
    // helper, so the calling test carries on after the failure is recorded.
    void deviceHas(const QStringList &varbinds) { QCOMPARE(m_f->Sim().set(varbinds).exitCode, 0); }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<ScreenFixture>();
        QVERIFY2(m_f->Start(), qPrintable(m_f->Error()));
    }
    void cleanupTestCase() { m_f.reset(); }
    void init()
    {
        // init runs before every test function and every data row. Clearing the dialogs means
        // Boxes() sees only the current test's boxes, and rewriting these objects undoes what an
        // earlier Apply wrote.
        m_f->Dialogs().Clear();
        // A mail account whose password is set, e-mail off, no log server.
        deviceHas({kMail + ".7.1", "s", "secret", kMail + ".2.1", "i", "0", kMail + ".5.1", "a", "0.0.0.0",
                   kLog + ".9.0", "a", "0.0.0.0", kMail + ".9.1", "s", "1.5", kAccount, "s", "admin"});
    }

    void openingShowsTheDevicesSettings()
    {
        // Turns e-mail on for this test only. init does not rewrite .3.1 or .10.1, so the sender
        // and the port 2525 remain on the device for the tests that follow; fillMail overwrites
        // both fields.
        deviceHas({kMail + ".2.1", "i", "1", kMail + ".3.1", "s", "ap@example.com", kMail + ".10.1", "i", "2525"});
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            QCOMPARE(edit(screen, "Ed_LogServerIp")->text(), QString()); // 0.0.0.0 shown empty
            QCOMPARE(edit(screen, "Ed_MailServerIp")->text(), QString());
            QCOMPARE(edit(screen, "Ed_UserName")->text(), QString("admin")); // kept as read
            // The field shows a fixed mask rather than the device's "secret", and the confirmation
            // field starts empty.
            QCOMPARE(edit(screen, "Ed_Password")->text(), QString("******"));
            QCOMPARE(edit(screen, "Ed_Conpass")->text(), QString());
            QCOMPARE(edit(screen, "Edt_FEail")->text(), QString("ap@example.com"));
            QCOMPARE(edit(screen, "Ed_SntpPort")->text(), QString("2525"));
            QCOMPARE(child<QComboBox>(screen, "CB_Schedule")->currentText(), QString("1.5"));
            QVERIFY(child<QCheckBox>(screen, "CheckBox_System")->isChecked());
            // The 49 entries run in half-hour steps from index 1 onward. For example, index 1 is
            // 0.5 and index 48 is 48 × 0.5 = 24.
            QCOMPARE(child<QComboBox>(screen, "CB_Schedule")->count(), 49);
            QCOMPARE(child<QComboBox>(screen, "CB_Schedule")->itemText(1), QString("0.5"));
            QCOMPARE(child<QComboBox>(screen, "CB_Schedule")->itemText(48), QString("24"));
            QCOMPARE(edit(screen, "Ed_Password")->echoMode(), QLineEdit::Password);
            QCOMPARE(edit(screen, "Edt_FEail")->maxLength(), 64);
            QCOMPARE(edit(screen, "Ed_LogServerIp")->maxLength(), 15);
            QCOMPARE(edit(screen, "Ed_Conpass")->maxLength(), 12);
            QVERIFY(screentest::SavePicture(screen, "TLogSetForm"));
            QVERIFY(edit(screen, "Ed_TMail")->isEnabled());
            // E-mail was on, so setChecked(false) changes the state and fires the box's signals.
            // All of the mail fields must then go out of reach, while the log server field stays
            // enabled.
            child<QCheckBox>(screen, "CheckBox_EMNotifca")->setChecked(false);
            for (const char *name : {"Ed_MailServerIp", "Edt_FEail", "Ed_TMail", "Ed_UserName", "Ed_Password",
                                     "Ed_Conpass", "Ed_SntpPort"})
                QVERIFY2(!edit(screen, name)->isEnabled(), name);
            QVERIFY(edit(screen, "Ed_LogServerIp")->isEnabled());
        });
    }

    // E-mail off: the settings, the e-mail status and the schedule, typed as free text.
    void mailOffWritesNoMailSettings()
    {
        // Mark() records a position in the simulator's write log, and SetsSince(mark) returns the
        // SET PDUs recorded after it. Each PDU is a status followed by varbinds written as
        // "oid|tag|value", where the tag is the BER type: 2 integer, 4 octet string, 64 IpAddress.
        const int mark = m_f->Mark();
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            edit(screen, "Ed_LogServerIp")->setText("192.168.0.100");
            child<QCheckBox>(screen, "CheckBox_Notice")->setChecked(false);
            // On the editable list this sets the edit text to a value that is not among the
            // half-hour entries. It is written exactly as typed.
            child<QComboBox>(screen, "CB_Schedule")->setCurrentText("7.25");
            apply(screen);
            QCOMPARE(status(screen), QString("Set Success!"));
        });
        // Apply writes three PDUs in order: the log settings with the server, the e-mail status
        // alone, and then the schedule. No other mail object is written while e-mail is off.
        QCOMPARE(m_f->SetsSince(mark), (QList<QStringList>{
            {"noError", kLog + ".1.0|2|1", kLog + ".2.0|2|1", kLog + ".3.0|2|0", kLog + ".9.0|64|192.168.0.100"},
            {"noError", kMail + ".2.1|2|0"},
            {"noError", kMail + ".9.1|4|7.25"},
        }));
        // Success is reported on the status line only, with no dialog box.
        QVERIFY(m_f->Dialogs().Boxes().isEmpty());
    }

    // A device without the mail account object: the other settings are still read, the
    // failure stays on the status line, and Apply writes what was read and nothing over
    // the values it could not read.
    void unreadObjectIsNotWritten()
    {
        // The second map replaces objects with "tag|value" strings. An empty value leaves the
        // account object off the device, and the schedule and port are given values different from
        // init's.
        ScreenFixture f({}, {{kAccount, QString()}, {kMail + ".9.1", "4|2.5"}, {kMail + ".10.1", "2|2525"}});
        QVERIFY2(f.Start(), qPrintable(f.Error()));
        // This is a global setting. It is not put back here, so the test functions that run after
        // this one use it too.
        GlobalSecurity.version = 0; // SNMPv1: a missing object is an error, not an empty value
        TLogSetForm *reference = nullptr;
        const int mark = f.Mark();
        f.Open<TLogSetForm>(reference, [&](TLogSetForm &screen) {
            // The failed read is named on the status line, which starts "Get: " and carries no
            // "Ok!".
            QVERIFY2(status(screen).startsWith("Get: "), qPrintable(status(screen)));
            QVERIFY2(!status(screen).contains("Ok!"), qPrintable(status(screen)));
            // Objects the device does hold are still read and shown.
            QCOMPARE(child<QComboBox>(screen, "CB_Schedule")->currentText(), QString("2.5"));
            QCOMPARE(edit(screen, "Ed_SntpPort")->text(), QString("2525"));
            fillMail(screen);
            // The unread account stays out of reach, also with e-mail switched on.
            QVERIFY(!edit(screen, "Ed_UserName")->isEnabled());
            QVERIFY(edit(screen, "Ed_SntpPort")->isEnabled());
            edit(screen, "Ed_SntpPort")->setText("2525");
            apply(screen);
            QCOMPARE(status(screen), QString("Set Success!"));
        });
        const QList<QStringList> sets = f.SetsSince(mark);
        // Three PDUs are written, and none of them carries kAccount. The schedule still goes last,
        // with the value as read.
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets.last(), (QStringList{"noError", kMail + ".9.1|4|2.5"}));
        for (const QStringList &pdu : sets)
            for (const QString &vb : pdu)
                QVERIFY2(!vb.startsWith(kAccount), qPrintable(vb));
    }

    // A read that fails while the window opens: its fields are out of reach, Apply
    // leaves it as the device has it and still writes the rest, the log server
    // included only where it was read.
    void failedReadAtOpening_data()
    {
        // object is the OID under which the simulator fails reads. unreachable lists the controls
        // that must then be disabled, and sets is the exact expected write log.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<QList<QStringList>>("sets");
        // With the log settings unread, no log PDU is written at all; only the e-mail status and
        // the schedule go out.
        QTest::newRow("log settings") << kLog + ".1"
            << QStringList{"Ed_LogServerIp", "CheckBox_System"}
            << QList<QStringList>{{"noError", kMail + ".2.1|2|0"}, {"noError", kMail + ".9.1|4|1.5"}};
        // With the e-mail status unread, its PDU is left out, and the log PDU carries the server
        // typed by the test.
        QTest::newRow("e-mail") << kMail + ".2"
            << QStringList{"CheckBox_EMNotifca", "Ed_Password"}
            << QList<QStringList>{{"noError", kLog + ".1.0|2|1", kLog + ".2.0|2|1", kLog + ".3.0|2|1",
                                   kLog + ".9.0|64|192.168.0.100"},
                                  {"noError", kMail + ".9.1|4|1.5"}};
    }
    void failedReadAtOpening()
    {
        QFETCH(QString, object);
        QFETCH(QStringList, unreachable);
        QFETCH(QList<QStringList>, sets);
        ScreenFixture f({"--get-fail", "100", "--get-fail-under", object}, {{kMail + ".9.1", "4|1.5"}});
        QVERIFY2(f.Start(), qPrintable(f.Error()));
        TLogSetForm *reference = nullptr;
        const int mark = f.Mark();
        f.Open<TLogSetForm>(reference, [&](TLogSetForm &screen) {
            QVERIFY2(status(screen).startsWith("Get: "), qPrintable(status(screen)));
            for (const QString &name : unreachable)
                QVERIFY2(!child<QWidget>(screen, name)->isEnabled(), qPrintable(name));
            // The log server is typed only when it was read. In the log-settings row it stays
            // disabled and untouched.
            if (edit(screen, "Ed_LogServerIp")->isEnabled())
                edit(screen, "Ed_LogServerIp")->setText("192.168.0.100");
            apply(screen);
            QVERIFY(f.Dialogs().Boxes().isEmpty());
            QCOMPARE(status(screen), QString("Set Success!"));
        });
        QCOMPARE(f.SetsSince(mark), sets);
        // faultsSince(0) covers everything since this simulator started, which shows that the
        // injected read failure really happened.
        QVERIFY(!f.Sim().faultsSince(0).isEmpty()); // the read did fail
    }

    // A write the device refuses (a schedule typed longer than it keeps): "Set Error!",
    // and the confirmation is emptied as after every Apply.
    void refusedWriteIsReported()
    {
        // A 65-character schedule, which the device answers with wrongLength as the last PDU.
        const QString schedule(65, '9');
        const int mark = m_f->Mark();
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            fillMail(screen);
            child<QComboBox>(screen, "CB_Schedule")->setCurrentText(schedule);
            apply(screen);
            QCOMPARE(status(screen), QString("Set Error!"));
            // The confirmation is cleared even though the write failed.
            QCOMPARE(edit(screen, "Ed_Conpass")->text(), QString());
        });
        const QList<QStringList> sets = m_f->SetsSince(mark);
        QVERIFY(!sets.isEmpty());
        QCOMPARE(sets.last(), (QStringList{"wrongLength", kMail + ".9.1|4|" + schedule}));
    }

    // E-mail on: everything but a password still masked as the device handed it out;
    // the account name as read.
    void mailOnWritesTheMailSettings_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("passwordSet");
        // "-" means leave the password field as read, so no password varbind is expected.
        QTest::newRow("masked password kept") << "-" << QStringList();
        QTest::newRow("new password") << "newpass1" << QStringList{kMail + ".7.1|4|newpass1"};
        // Not the mask the device handed out: typed, so the password to set.
        QTest::newRow("typed as asterisks") << "***" << QStringList{kMail + ".7.1|4|***"};
        QTest::newRow("emptied: an account without one") << "" << QStringList{kMail + ".7.1|4|"};
    }
    void mailOnWritesTheMailSettings()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, passwordSet);
        const int mark = m_f->Mark();
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            // The password is typed before fillMail so that fillMail copies it into the
            // confirmation.
            if (password != "-")
                edit(screen, "Ed_Password")->setText(password);
            fillMail(screen);
            apply(screen);
            QCOMPARE(status(screen), QString("Set Success!"));
            QCOMPARE(edit(screen, "Ed_Conpass")->text(), QString());
        });
        const QList<QStringList> sets = m_f->SetsSince(mark);
        // Four PDUs are written; only the mail PDU (sets[1]) and the account PDU (sets[2]) are
        // compared here.
        QCOMPARE(sets.size(), 4);
        QStringList mail = {"noError", kMail + ".2.1|2|1", kMail + ".3.1|4|ap@example.com",
                            kMail + ".4.1|4|admin@mail.example.net", kMail + ".5.1|64|192.168.0.9"};
        // When present, the password varbind sits between the mail server and the port.
        mail << passwordSet << kMail + ".10.1|2|25";
        QCOMPARE(sets[1], mail);
        QCOMPARE(sets[2], (QStringList{"noError", kAccount + "|4|admin"}));
    }

    // Each check stops Apply before anything is written.
    void refusedBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // emptied tells whether the refusal also clears the offending field.
        QTest::addColumn<bool>("emptied");
        QTest::newRow("sender without a dot") << "Edt_FEail" << "a@b" << "Wrong SMTP Sender format!" << true;
        QTest::newRow("recipient without @") << "Ed_TMail" << "admin" << "Wrong SMTP Recipient format!" << true;
        QTest::newRow("no mail server") << "Ed_MailServerIp" << "" << "Please input valid IP Address." << true;
        QTest::newRow("mail server 0.0.0.0") << "Ed_MailServerIp" << "0.0.0.0" << "Please input valid IP Address." << true;
        // fillMail copied the password into the confirmation, so emptying it makes the two differ.
        QTest::newRow("confirm left empty")
            << "Ed_Conpass" << "" << "Please input the confirm new password correctly!" << false;
        QTest::newRow("port no number") << "Ed_SntpPort" << "abc" << "Please input a SMTP port from 1 to 65535." << false;
        QTest::newRow("port 0") << "Ed_SntpPort" << "0" << "Please input a SMTP port from 1 to 65535." << false;
        QTest::newRow("port 65536") << "Ed_SntpPort" << "65536" << "Please input a SMTP port from 1 to 65535." << false;
        QTest::newRow("no log server") << "Ed_LogServerIp" << "" << "Please input valid IP Address." << true;
    }
    void refusedBeforeAnyWrite()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        const int mark = m_f->Mark();
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            fillMail(screen);
            edit(screen, field)->setText(value);
            apply(screen);
            QCOMPARE(m_f->Dialogs().Boxes(), (Boxes{{"Warning", message}}));
            // An empty value is empty whether or not the check clears it, hence the OR.
            QCOMPARE(edit(screen, field)->text().isEmpty(), emptied || value.isEmpty());
            // A refusal moves focus to the field that failed, and the status line stays empty
            // because nothing was sent.
            QCOMPARE(screen.focusWidget(), edit(screen, field));
            QCOMPARE(status(screen), QString());
        });
        QCOMPARE(m_f->SetsSince(mark).size(), 0);
    }

    void refusedWithMailOffToo()
    {
        const int mark = m_f->Mark();
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            // Even with CheckBox_System cleared and e-mail off, the empty log server field still
            // stops Apply.
            child<QCheckBox>(screen, "CheckBox_System")->setChecked(false);
            apply(screen);
            QCOMPARE(m_f->Dialogs().Boxes(), (Boxes{{"Warning", "Please input valid IP Address."}}));
        });
        QCOMPARE(m_f->SetsSince(mark).size(), 0);
    }

    void mailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "ap@example.com" << true;
        QTest::newRow("marks inside") << "a_b.c-d@mail-1.example.org" << true;
        QTest::newRow("no dot after @") << "a@b" << false;
        QTest::newRow("ends with a dot") << "a@b." << true;
        QTest::newRow("two dots in the local part") << "a..b@c.d" << false;
        QTest::newRow("local part begins with -") << "-a@b.c" << false;
        QTest::newRow("empty local part") << "@b.c" << false;
        QTest::newRow("empty first label") << "a@.c" << false;
        QTest::newRow("empty second label") << "a@b..c" << false;
        QTest::newRow("label ends with -") << "a@b-.c" << false;
        QTest::newRow("mark pair -.") << "a@b.c-.d" << false;
        QTest::newRow("other character") << "a b@c.d" << false;
        QTest::newRow("second @ in a label") << "a@b.c@d" << false;
        QTest::newRow("only two labels examined") << "a@b.c.!!" << true;
        QTest::newRow("non-ASCII letter") << "\u00e9@b.c" << false;
    }
    void mailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        m_f->Open<TLogSetForm>(m_reference, [&](TLogSetForm &screen) {
            QLineEdit *to = edit(screen, "Ed_TMail");
            to->setText(address);
            // A rejected address must clear the field and show exactly one box. An accepted one
            // leaves the text as typed and shows none.
            QCOMPARE(screen.CheckMailAddress(to, false), accepted);
            QCOMPARE(to->text(), accepted ? address : QString());
            QCOMPARE(m_f->Dialogs().Boxes().size(), accepted ? 0 : 1);
        });
    }
};

QTEST_MAIN(TestTLogSetForm)
#include "tst_tlogsetform.moc"
