// 'Tools \ Administrator Settings' against the simulated device: what Apply writes and in
// which order, the input checks, the console protocols, the password, and the address
// ranges (add, delete, and every way an add is refused).
#include "KxRequest2Controls.h"
#include "KxScreenFixture.h"
#include "TMainForm.h"
#include "TFM_Admin2.h"
#include "TFM_Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

// The two lists are read without blocking the window.
#define LISTS_READ(screen, tableRows, shownRows)                                                          \
    do {                                                                                                  \
        QTRY_COMPARE_WITH_TIMEOUT(list(screen, "ListView_IpRange")->topLevelItemCount(), tableRows, 10000); \
        QTRY_COMPARE_WITH_TIMEOUT(list(screen, "ListView_User")->topLevelItemCount(), shownRows, 10000);    \
        QTest::qWait(50); /* the walks' last steps have ended too */                                       \
    } while (false)

namespace {

// Every device object below is named under this root; the fixture keys its objects and the
// recorded sets by these strings.
const QString kRoot = QStringLiteral("1.3.6.1.4.1.32473.2.5.9");
const QString kTelnet = kRoot + ".4.4.1.0";
const QString kSsh = kRoot + ".4.4.2.0";
const QString kTimeout = kRoot + ".4.4.3.0";
const QString kUser = kRoot + ".4.1.1.1.2.1";
const QString kPassword = kRoot + ".4.1.1.1.3.1";
// System name and location are written together in one set.
const QString kSysName = QStringLiteral("1.3.6.1.2.1.1.5.0");
const QString kSysLocation = QStringLiteral("1.3.6.1.2.1.1.6.0");
const QString kPing = kRoot + ".4.12.1.0";
const QString kManager = kRoot + ".4.10.1.1.0";
const QString kVlanTag = kRoot + ".4.10.1.2.0";
const QString kApply = kRoot + ".4.2.3.0";
// These column prefixes end in '.' so a row number completes them: kStart + "3" is the start
// address of table row 3.
const QString kStart = kRoot + ".4.10.1.3.1.2.";
const QString kEnd = kRoot + ".4.10.1.3.1.3.";
const QString kDelete = kRoot + ".4.10.1.3.1.4.";

using Boxes = QList<QPair<QString, QString>>;
using Sets = QList<QStringList>;

// Warning texts compared word for word with the boxes the fixture records.
const QString kBadRange = QStringLiteral("Invalid IP address range for Administrator!");
const QString kListFull = QStringLiteral("Maximum number of IP Range List is 4!!");

// A recorded set as the tests compare it: the device's answer status first, then each varbind as
// object, type and value joined by '|'.
QStringList set(const QStringList &varbinds, const QString &status = QStringLiteral("noError"))
{
    return QStringList{status} + varbinds;
}

// The sets of Apply with the factory values, from the login on.
Sets factoryTail(const QString &manager = kManager + "|2|0")
{
    // Login, system name and location, ping, manager limits and finally the apply object, each in
    // its own set, in this order; the manager text is split at blanks so a row can pass the
    // manager and VLAN tag varbinds as one set.
    return {set({kUser + "|4|admin", kPassword + "|4|password"}),
            set({kSysName + "|4|RWN-3460", kSysLocation + "|4|"}), set({kPing + "|2|0"}),
            set(manager.split(' ')), set({kApply + "|2|1"})};
}

// The console sets a factory device gets back: Telnet on and SSH off in one set, then the timeout
// in a set of its own.
Sets telnetOn() { return {set({kTelnet + "|2|1", kSsh + "|2|0"}), set({kTimeout + "|2|3"})}; }

// Ranges in rows 1 and 3 of the device's table, row 2 free between them, row 4 free.
simtest::Objects twoRanges()
{
    return {{kStart + "1", "64|10.0.0.10"}, {kEnd + "1", "64|10.0.0.20"},
            {kStart + "3", "64|10.0.0.50"}, {kEnd + "3", "64|10.0.0.60"}};
}

QString text(const QTreeWidgetItem *row)
{
    QStringList cells;
    for (int c = 0; c < row->columnCount(); ++c)
        cells << row->text(c);
    return cells.join(' ');
}

// One string per top-level row, in list order, for whole-list comparisons.
QStringList rows(const QTreeWidget *list)
{
    QStringList all;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        all << text(list->topLevelItem(r));
    return all;
}

// The waiting notices on screen: windows of their own, as the user sees them.
int noticesShown()
{
    int shown = 0;
    // A notice that is hidden but still exists is not counted.
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += qobject_cast<TFM_Waiting *>(window) && window->isVisible() ? 1 : 0;
    return shown;
}


} // namespace

class TestTFMAdmin2 : public QObject {
    Q_OBJECT

private:
    // Finds a descendant by the object name the screen gives its control.
    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    static QLineEdit *edit(QWidget &w, const char *name) { return child<QLineEdit>(w, name); }
    static QTreeWidget *list(QWidget &w, const char *name) { return child<QTreeWidget>(w, name); }
    // click() runs the button's handler before returning, so checks right after it see the
    // handler's immediate effects.
    static void click(QWidget &w, const char *name) { child<QPushButton>(w, name)->click(); }


    static void addRange(QWidget &screen, const QString &from, const QString &to)
    {
        // The range edits and Add are disabled until the IP box is ticked, so it is ticked first.
        child<QCheckBox>(screen, "CkBx_ManagerState")->setChecked(true);
        edit(screen, "Ed_FromIP")->setText(from);
        edit(screen, "Ed_ToIP")->setText(to);
        // Enter in a range edit adds the range and does not apply the screen.
        QTest::keyClick(edit(screen, "Ed_ToIP"), Qt::Key_Return);
    }

private slots:
    void menuOpensTheScreen()
    {
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TMainForm form;
        QString opened;
        // Modal dialogs reach this handler instead of running their own loop; it records the
        // dialog's object name and title.
        fixture.Dialogs().ModalHandler = [&](QDialog *window) {
            opened = window->objectName() + " " + window->windowTitle();
            // QCOMPARE returns from its enclosing function on failure, which must return void; the
            // inner lambda gives it one so the handler can still return its int.
            [&] { QCOMPARE(window->parentWidget(), &form); }();
            return 0;
        };
        // The Admin action of the main form opens the screen as a modal dialog of the form.
        form.findChild<QAction *>("Admin")->trigger();
        QCOMPARE(opened, QString("FM_Admin2 Tools \\ Administrator Settings"));
    }

    void opensWithTheDeviceSettings()
    {
        // twoRanges lets both lists show used and free rows.
        screentest::ScreenFixture fixture({}, twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        QCOMPARE(screen.windowTitle(), QString("Tools \\ Administrator Settings"));
        // The hidden table has 4 rows, the shown list 2 used ranges.
        LISTS_READ(screen, 4, 2);
        QCOMPARE(edit(screen, "Ed_Usr")->text(), QString("admin"));
        QVERIFY(screentest::SavePicture(screen, screen.metaObject()->className()));
        // All four password fields start with the password read from the device.
        for (const char *name : {"Ed_Pwd", "Ed_OPwd", "Ed_NPwd", "Ed_CNP"})
            QCOMPARE(edit(screen, name)->text(), QString("password"));
        QCOMPARE(edit(screen, "Ed_NPwd")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QCheckBox>(screen, "CheckBox_Console")->isChecked());
        QVERIFY(child<QRadioButton>(screen, "RB_Telnet")->isChecked());
        QVERIFY(!child<QRadioButton>(screen, "RB_SHH")->isChecked());
        // Item 5 of the timeout box is Never.
        QCOMPARE(child<QComboBox>(screen, "CB_Timeout")->currentText(), QString("5Mins"));
        QCOMPARE(child<QComboBox>(screen, "CB_Timeout")->itemText(5), QString("Never"));
        QCOMPARE(child<QComboBox>(screen, "CB_Ping")->currentText(), QString("Enable"));
        QCOMPARE(edit(screen, "Ed_SysName")->text(), QString("RWN-3460"));
        // The shown list numbers used ranges 1 and 2 although they live in rows 1 and 3; the
        // hidden table keeps the device's rows, free ones as 0.0.0.0.
        QCOMPARE(rows(list(screen, "ListView_User")),
                 QStringList({"1 10.0.0.10 10.0.0.20", "2 10.0.0.50 10.0.0.60"}));
        QCOMPARE(rows(list(screen, "ListView_IpRange")),
                 QStringList({"1 10.0.0.10 10.0.0.20 nothing", "2 0.0.0.0 0.0.0.0 nothing",
                              "3 10.0.0.50 10.0.0.60 nothing", "4 0.0.0.0 0.0.0.0 nothing"}));
        // Nothing limited: the range edits and Add wait for the IP box, Delete for a row.
        for (const char *name : {"Ed_VID", "Ed_FromIP", "Ed_ToIP"})
            QVERIFY(!edit(screen, name)->isEnabled());
        QVERIFY(!child<QPushButton>(screen, "Btn_Add")->isEnabled());
        QVERIFY(!child<QPushButton>(screen, "Btn_Del")->isEnabled());
        // Ticking the IP box offers Add once the lists are read.
        child<QCheckBox>(screen, "CkBx_ManagerState")->setChecked(true);
        QVERIFY(child<QPushButton>(screen, "Btn_Add")->isEnabled());
        // Picking a shown row offers Delete.
        list(screen, "ListView_User")->topLevelItem(1)->setSelected(true);
        QVERIFY(child<QPushButton>(screen, "Btn_Del")->isEnabled());
        QCOMPARE(edit(screen, "Ed_Usr")->accessibleName(), QString("User Name"));
        // The console box governs the protocols and the timeout.
        child<QCheckBox>(screen, "CheckBox_Console")->setChecked(false);
        QVERIFY(!child<QRadioButton>(screen, "RB_Telnet")->isChecked());
        QVERIFY(!child<QRadioButton>(screen, "RB_Telnet")->isEnabled());
        QVERIFY(!child<QComboBox>(screen, "CB_Timeout")->isEnabled());
        QCOMPARE(child<QComboBox>(screen, "CB_Telnet")->currentText(), QString("Disable"));
    }

    void managerStatusSetsTheBoxes_data()
    {
        // status is the manager object's value on the device; vid and ip say whether each box is
        // ticked and its edit enabled.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("vid");
        QTest::addColumn<bool>("ip");
        QTest::newRow("disable") << 0 << false << false;
        // The status reads as two flags: 1 for VLAN, 2 for IP, 3 for both.
        QTest::newRow("vlanID") << 1 << true << false;
        QTest::newRow("ipaddress") << 2 << false << true;
        QTest::newRow("both") << 3 << true << true;
    }
    void managerStatusSetsTheBoxes()
    {
        QFETCH(int, status);
        QFETCH(bool, vid);
        QFETCH(bool, ip);
        screentest::ScreenFixture fixture({}, {{kManager, "2|" + QString::number(status)}, {kVlanTag, "2|7"}});
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        QCOMPARE(child<QCheckBox>(screen, "CheckBox_VID")->isChecked(), vid);
        QCOMPARE(child<QCheckBox>(screen, "CkBx_ManagerState")->isChecked(), ip);
        QCOMPARE(edit(screen, "Ed_VID")->isEnabled(), vid);
        QCOMPARE(edit(screen, "Ed_FromIP")->isEnabled(), ip);
        // The tag is shown even when its box is clear and the edit disabled.
        QCOMPARE(edit(screen, "Ed_VID")->text(), QString("7"));
    }

    // Nothing changed: every check passes and every value goes back, the console
    // under the waiting notice, "apply" last.
    void applyUnchangedRewritesEverythingInOrder()
    {
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        // Shown so the waiting notice can appear as a window of its own.
        screen.show();
        LISTS_READ(screen, 4, 1);
        QStringList notices;
        // Records, through an application-wide event filter, the fixture mark and the number of
        // visible notices at the moment a waiting notice is shown.
        struct Watch : QObject {
            QStringList &seen;
            screentest::ScreenFixture &f;
            // Declared after notices, so it is destroyed first and removes its filter before the
            // list it writes to goes away.
            Watch(QStringList &s, screentest::ScreenFixture &fx) : seen(s), f(fx) { qApp->installEventFilter(this); }
            ~Watch() override { qApp->removeEventFilter(this); }
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (qobject_cast<TFM_Waiting *>(o) && e->type() == QEvent::Show)
                    seen << "shown after " + QString::number(f.Mark()) + ", windows " + QString::number(noticesShown());
                // Returning false lets every event go on to its target.
                return false;
            }
        } watch(notices, fixture);
        const int mark = fixture.Mark();
        click(screen, "OK");
        QCOMPARE(fixture.SetsSince(mark), telnetOn() + factoryTail());
        // The mark is unchanged when the notice shows, so no set had been recorded before it
        // appeared, and it was the only notice up.
        QCOMPARE(notices, QStringList({"shown after " + QString::number(mark) + ", windows 1"}));
        QVERIFY(fixture.Dialogs().Boxes().isEmpty());
        QCOMPARE(screen.StatusBar()->currentMessage(), QString("Set OK!"));
        // After Apply the screen is enabled again and the notice is gone.
        QVERIFY(screen.isEnabled());
        QCOMPARE(noticesShown(), 0);
    }

    void vlanId_data()
    {
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("manager"); // empty: refused, nothing written
        // With the VLAN box ticked and the IP box clear, the manager object is written as 1
        // together with the tag in one set.
        QTest::newRow("4095 accepted") << true << "4095" << kManager + "|2|1 " + kVlanTag + "|2|4095";
        QTest::newRow("0 accepted") << true << "0" << kManager + "|2|1 " + kVlanTag + "|2|0";
        // 0 to 4095 pass; 4096, a negative, a non-number and an empty edit are refused.
        QTest::newRow("4096 refused") << true << "4096" << "";
        QTest::newRow("negative refused") << true << "-1" << "";
        QTest::newRow("not a number refused") << true << "12a" << "";
        QTest::newRow("empty refused") << true << "" << "";
        // A cleared box writes manager 0 and no tag, so the edit's 99999 is not checked.
        QTest::newRow("box cleared: no tag") << false << "99999" << kManager + "|2|0";
    }
    void vlanId()
    {
        QFETCH(bool, limited);
        QFETCH(QString, vid);
        QFETCH(QString, manager);
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 1);
        child<QCheckBox>(screen, "CheckBox_VID")->setChecked(limited);
        edit(screen, "Ed_VID")->setText(vid);
        const int mark = fixture.Mark();
        click(screen, "OK");
        // A refused tag brings a warning, empties the edit and writes nothing, not even the
        // console sets that come first.
        if (manager.isEmpty()) {
            QCOMPARE(fixture.Dialogs().Boxes(), Boxes({{"Warning", "Please input a number between 0 and 4095.!"}}));
            QCOMPARE(edit(screen, "Ed_VID")->text(), QString());
            QVERIFY(fixture.SetsSince(mark).isEmpty());
            return;
        }
        QVERIFY(fixture.Dialogs().Boxes().isEmpty());
        QCOMPARE(fixture.SetsSince(mark), telnetOn() + factoryTail(manager));
    }

    void loginChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The edit the warning empties, or "-" when the typed value stays.
        QTest::addColumn<QString>("emptied"); // none: "-"
        QTest::newRow("wrong old password") << "Ed_OPwd" << "passw0rd"
                                            << "Please input the current password correctly!" << "-";
        // 65 characters, one over the limit.
        QTest::newRow("user name of 65") << "Ed_Usr" << QString(65, 'a') << "Please limit user name to 64 characters!"
                                         << "Ed_Usr";
        QTest::newRow("blank in user name") << "Ed_Usr" << "ad min" << "Invaild UserName!" << "Ed_Usr";
        QTest::newRow("empty user name") << "Ed_Usr" << "" << "Invaild UserName!" << "Ed_Usr";
        QTest::newRow("password of 13") << "Ed_NPwd" << "1234567890123" << "Please limit password to 12 characters!"
                                        << "Ed_NPwd";
        // Only the new password changes, so it no longer matches the confirmation, which still
        // reads password.
        QTest::newRow("confirmation differs") << "Ed_NPwd" << "newpass1"
                                              << "Please input the confirm new password correctly!" << "-";
    }
    void loginChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, emptied);
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 1);
        edit(screen, qPrintable(field))->setText(value);
        const int mark = fixture.Mark();
        click(screen, "OK");
        QCOMPARE(fixture.Dialogs().Boxes(), Boxes({{"Warning", message}}));
        // Rows with "-" keep what was typed in the field.
        if (emptied != "-")
            QCOMPARE(edit(screen, qPrintable(emptied))->text(), QString());
        else
            QCOMPARE(edit(screen, qPrintable(field))->text(), value);
        // Every login check runs before the first write.
        QVERIFY(fixture.SetsSince(mark).isEmpty());
    }

    void userNameCharacters()
    {
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 1);
        // 58 plus 6 makes 64 characters: letters of both cases, a digit and @ . _ - all pass.
        const QString name = QString(58, 'a') + "@Z.9_-"; // 64: the most there may be
        edit(screen, "Ed_Usr")->setText(name);
        const int mark = fixture.Mark();
        click(screen, "OK");
        QVERIFY(fixture.Dialogs().Boxes().isEmpty());
        // Index 2 is the login set, after the two console sets.
        QCOMPARE(fixture.SetsSince(mark).value(2), set({kUser + "|4|" + name, kPassword + "|4|password"}));
    }

    // What the console set carries for each choice, and what follows it.
    void consoleWrites_data()
    {
        // Telnet and SSH values as read, blank-separated.
        QTest::addColumn<QString>("device"); // telnet and ssh as read
        QTest::addColumn<QString>("action");
        QTest::addColumn<Sets>("console");
        // Telnet and SSH are written in one set, with the timeout in the next.
        QTest::newRow("SSH chosen: telnet off in the same set")
            << "1 0" << "ssh" << Sets{set({kTelnet + "|2|0", kSsh + "|2|1"}), set({kTimeout + "|2|3"})};
        QTest::newRow("Telnet chosen over SSH")
            << "0 1" << "telnet" << Sets{set({kTelnet + "|2|1", kSsh + "|2|0"}), set({kTimeout + "|2|3"})};
        // Unticked: both written 0 and no timeout set follows.
        QTest::newRow("console cleared: both off, no timeout")
            << "1 0" << "clear" << Sets{set({kTelnet + "|2|0", kSsh + "|2|0"})};
        // Ticked with neither protocol picked, nothing of the console is written; only the tail
        // follows.
        QTest::newRow("enabled without a protocol: no console write") << "0 0" << "check" << Sets{};
        // When both read as on the screen shows SSH, so Apply turns Telnet off.
        QTest::newRow("both on as read: the screen shows SSH, so Telnet goes off")
            << "1 1" << "none" << Sets{set({kTelnet + "|2|0", kSsh + "|2|1"}), set({kTimeout + "|2|3"})};
    }
    void consoleWrites()
    {
        QFETCH(QString, device);
        QFETCH(QString, action);
        QFETCH(Sets, console);
        const QStringList on = device.split(' ');
        screentest::ScreenFixture fixture({}, {{kTelnet, "2|" + on[0]}, {kSsh, "2|" + on[1]}});
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        // Mouse clicks need a visible window, hence show.
        screen.show();
        LISTS_READ(screen, 4, 1);
        // Radio buttons are clicked with the mouse so their handlers run as for a user.
        if (action == "ssh")
            QTest::mouseClick(child<QRadioButton>(screen, "RB_SHH"), Qt::LeftButton);
        else if (action == "telnet")
            QTest::mouseClick(child<QRadioButton>(screen, "RB_Telnet"), Qt::LeftButton);
        else if (action == "clear")
            child<QCheckBox>(screen, "CheckBox_Console")->setChecked(false);
        else if (action == "check")
            child<QCheckBox>(screen, "CheckBox_Console")->setChecked(true);
        const int mark = fixture.Mark();
        click(screen, "OK");
        QCOMPARE(fixture.SetsSince(mark), console + factoryTail());
        QCOMPARE(screen.StatusBar()->currentMessage(), QString("Set OK!"));
    }

    void passwordWrite_data()
    {
        // stored is the device's password, typed goes into both new-password edits, login is the
        // expected login set, kept is what Ed_Pwd and the device hold afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("login");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("status");
        QTest::newRow("changed") << "password" << "newpass1"
                                 << set({kUser + "|4|admin", kPassword + "|4|newpass1"}) << "newpass1" << "Set OK!";
        // Twelve characters, but more octets than the device keeps.
        QTest::newRow("refused by the device: the old one is kept")
            << "password" << QString(12, QChar(0x20AC))
            << set({kUser + "|4|admin", kPassword + "|4x|" + QByteArray(QString(12, QChar(0x20AC)).toUtf8().toHex())},
                   "wrongLength")
            << "password" << "Setting Error!";
        QTest::newRow("masked as read: not written back")
            << "********" << "********" << set({kUser + "|4|admin"}) << "********" << "Set OK!";
        // The device hands this password out as it is: asterisks typed are a password.
        QTest::newRow("typed as asterisks: written")
            << "password" << "****" << set({kUser + "|4|admin", kPassword + "|4|****"}) << "****" << "Set OK!";
        QTest::newRow("a device without a password keeps none")
            << "" << "" << set({kUser + "|4|admin", kPassword + "|4|"}) << "" << "Set OK!";
    }
    void passwordWrite()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QStringList, login);
        QFETCH(QString, kept);
        QFETCH(QString, status);
        screentest::ScreenFixture fixture({}, {{kPassword, "4|" + stored}});
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 1);
        // Both edits get the same text so the confirmation check passes.
        edit(screen, "Ed_NPwd")->setText(typed);
        edit(screen, "Ed_CNP")->setText(typed);
        const int mark = fixture.Mark();
        click(screen, "OK");
        const Sets sets = fixture.SetsSince(mark);
        QCOMPARE(sets.value(2), login);
        // 2 console sets plus 5 tail sets make 7; a refused login set does not stop the rest.
        QCOMPARE(sets.size(), 7); // the other writes still go out
        QCOMPARE(edit(screen, "Ed_Pwd")->text(), kept);
        QCOMPARE(screen.StatusBar()->currentMessage(), status);
        // The simulated device keeps the password as hex of its UTF-8 octets.
        QCOMPARE(fixture.Sim().value(kPassword), "4x|" + simtest::hexOf(kept.toUtf8()));
    }

    // Emptied by the user, the administrator's password would leave the device open.
    void emptiedPasswordIsRefused()
    {
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 1);
        // Both edits are cleared so the confirmation matches and only the empty check can refuse.
        edit(screen, "Ed_NPwd")->clear();
        edit(screen, "Ed_CNP")->clear();
        const int mark = fixture.Mark();
        click(screen, "OK");
        QCOMPARE(fixture.Dialogs().Boxes(), Boxes({{"Warning", "The new password must not be empty!"}}));
        // Focus goes back to the new password edit.
        QCOMPARE(screen.focusWidget(), edit(screen, "Ed_NPwd"));
        QVERIFY(fixture.SetsSince(mark).isEmpty());
        // The device still holds its old password.
        QCOMPARE(fixture.Sim().value(kPassword), "4x|" + simtest::hexOf("password"));
    }

    // A read that fails while the window opens: the status line names it, and Apply,
    // whose writes are derived from it, writes nothing.
    void failedReadAtOpening_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("refusal");
        // Each row names the subtree whose reads fail and the status text KxUnreadRefusal builds
        // for it.
        QTest::newRow("login") << kRoot + ".4.1.1.1" << KxUnreadRefusal("usersName");
        QTest::newRow("console") << kRoot + ".4.4.1" << KxUnreadRefusal("telnet");
        QTest::newRow("manager limits") << kRoot + ".4.10.1.1" << KxUnreadRefusal("managerIpAddressStatus");
    }
    void failedReadAtOpening()
    {
        QFETCH(QString, object);
        QFETCH(QString, refusal);
        // The fixture options make reads under the row's object fail.
        screentest::ScreenFixture fixture({"--get-fail", "100", "--get-fail-under", object});
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        // The range lists lie outside the failing subtree and are still read.
        LISTS_READ(screen, 4, 1);
        const int mark = fixture.Mark();
        click(screen, "OK");
        QCOMPARE(screen.StatusBar()->currentMessage(), refusal);
        QVERIFY(fixture.Dialogs().Boxes().isEmpty());
        // Waits so that a write still queued would be recorded before the check.
        QTest::qWait(100);
        QVERIFY(fixture.SetsSince(mark).isEmpty());
        // faultsSince(0) shows the simulator did refuse a read.
        QVERIFY(!fixture.Sim().faultsSince(0).isEmpty()); // the read did fail
    }

    // The range lists not read: neither Add nor Delete is offered, since neither a free
    // row nor the row picked is known.
    void unreadRangesOfferNoAdd()
    {
        // Reads under the range table fail, so neither list fills.
        screentest::ScreenFixture fixture({"--get-fail", "100", "--get-fail-under", kRoot + ".4.10.1.3"},
                                          twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        // Waits for at least two recorded failures, then briefly for the screen to handle them.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Sim().faultsSince(0).size() >= 2, 10000);
        QTest::qWait(100);
        child<QCheckBox>(screen, "CkBx_ManagerState")->setChecked(true);
        // The IP box still enables the edits; only Add waits for the lists.
        QVERIFY(edit(screen, "Ed_FromIP")->isEnabled());
        QVERIFY(!child<QPushButton>(screen, "Btn_Add")->isEnabled());
        QVERIFY2(!screen.StatusBar()->currentMessage().isEmpty(), "the failed read is not shown");
        const int mark = fixture.Mark();
        // Boxes taken before the add, so any box it raised would differ.
        const auto boxes = fixture.Dialogs().Boxes();
        addRange(screen, "10.0.0.30", "10.0.0.40");
        QTest::qWait(100);
        QCOMPARE(fixture.Dialogs().Boxes(), boxes); // no "list is full" for a list nobody saw
        QVERIFY(fixture.SetsSince(mark).isEmpty());
    }

    // While the lists are read, and while a range write waits for its answer, Add and
    // Delete are not offered: a click then would act on rows that are about to change.
    void rangeButtonsWaitForTheDevice()
    {
        // Each answer of the simulated device is delayed, so reads and the delete are still
        // pending during the checks.
        screentest::ScreenFixture fixture({"--answer-delay", "300"}, twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        QPushButton *add = child<QPushButton>(screen, "Btn_Add");
        QPushButton *del = child<QPushButton>(screen, "Btn_Del");
        child<QCheckBox>(screen, "CkBx_ManagerState")->setChecked(true);
        QVERIFY(!add->isEnabled()); // the lists are still on their way
        LISTS_READ(screen, 4, 2);
        QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 10000);
        list(screen, "ListView_User")->topLevelItem(1)->setSelected(true);
        QVERIFY(del->isEnabled());
        // The spy keeps every status message, so a short-lived "Delete OK!" is not missed.
        QSignalSpy status(screen.StatusBar(), &QStatusBar::messageChanged);
        const int mark = fixture.Mark();
        del->click();
        // Delete disables both buttons until its answer and the reread.
        QVERIFY(!add->isEnabled());
        QVERIFY(!del->isEnabled());
        addRange(screen, "10.0.0.30", "10.0.0.40"); // Enter in the range edit: no Add now
        QTRY_VERIFY_WITH_TIMEOUT(status.contains({"Delete OK!"}), 10000);
        QVERIFY(!add->isEnabled()); // the lists are read again first
        LISTS_READ(screen, 4, 1);
        QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 10000);
        QVERIFY(!del->isEnabled()); // the picked row went with the list
        // Only the delete went out; the Enter during the wait added nothing.
        QCOMPARE(fixture.SetsSince(mark), Sets({set({kDelete + "3|2|1"})}));
    }

    void addRange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<Sets>("sets");
        // The shown list after the add, with the screen's own numbering.
        QTest::addColumn<QStringList>("shown"); // the list afterwards
        // The list as read; every refused row leaves it so.
        const QStringList before = {"1 10.0.0.10 10.0.0.20", "2 10.0.0.50 10.0.0.60"};
        const Boxes bad = {{"Warning", kBadRange}};
        // Start, end and the row's delete object set to 0 go in one set to the first free row, row
        // 2; the shown list then numbers three ranges.
        QTest::newRow("accepted into the first free row")
            << "10.0.0.30" << "10.0.0.40" << Boxes{}
            << Sets{set({kStart + "2|64|10.0.0.30", kEnd + "2|64|10.0.0.40", kDelete + "2|2|0"})}
            << QStringList{"1 10.0.0.10 10.0.0.20", "2 10.0.0.30 10.0.0.40", "3 10.0.0.50 10.0.0.60"};
        QTest::newRow("reversed") << "10.0.0.5" << "10.0.0.1" << bad << Sets{} << before;
        QTest::newRow("end inside the first range") << "10.0.0.1" << "10.0.0.10" << bad << Sets{} << before;
        QTest::newRow("start inside a range behind the free row")
            << "10.0.0.60" << "10.0.0.70" << bad << Sets{} << before;
        QTest::newRow("invalid start") << "10.0.0.255" << "10.0.0.70"
                                       << Boxes{{"Waring", "Please input valid IP address"}} << Sets{} << before;
        // An empty end is refused as an invalid address.
        QTest::newRow("invalid end") << "10.0.0.30" << "" << Boxes{{"Waring", "Please input valid IP address"}}
                                     << Sets{} << before;
        // Passes the screen's checks; the device keeps its ranges apart and refuses it.
        QTest::newRow("enclosing a range: written, refused by the device")
            << "10.0.0.40" << "10.0.0.70" << Boxes{}
            << Sets{set({kStart + "2|64|10.0.0.40", kEnd + "2|64|10.0.0.70", kDelete + "2|2|0"},
                        "inconsistentValue")}
            << before;
    }
    void addRange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(Boxes, boxes);
        QFETCH(Sets, sets);
        QFETCH(QStringList, shown);
        screentest::ScreenFixture fixture({}, twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        screen.show();
        LISTS_READ(screen, 4, 2);
        // The spy catches the status a later answer sets.
        QSignalSpy status(screen.StatusBar(), &QStatusBar::messageChanged);
        const int mark = fixture.Mark();
        addRange(screen, from, to);
        QCOMPARE(fixture.Dialogs().Boxes(), boxes);
        // Rows that write wait for the status; the From edit is emptied only after a successful
        // write.
        if (!sets.isEmpty()) {
            const bool ok = sets.first().first() == "noError";
            QTRY_VERIFY_WITH_TIMEOUT(status.contains({ok ? "Set OK!" : "Setting Error!"}), 10000);
            QCOMPARE(edit(screen, "Ed_FromIP")->text().isEmpty(), ok);
            if (ok)
                LISTS_READ(screen, 4, shown.size());
        }
        // Waits so that a write that should not happen would still be recorded before the
        // comparison.
        QTest::qWait(100);
        QCOMPARE(fixture.SetsSince(mark), sets);
        QCOMPARE(rows(list(screen, "ListView_User")), shown);
    }

    // Four ranges in use, or three with no free row behind them: either way the list
    // is full and nothing is written.
    void listFull_data()
    {
        QTest::addColumn<simtest::Objects>("device");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<QString>("from");
        // Rows 2 and 4 are filled too.
        simtest::Objects four = twoRanges();
        four.insert({{kStart + "2", "64|10.0.0.30"}, {kEnd + "2", "64|10.0.0.40"},
                     {kStart + "4", "64|10.0.0.70"}, {kEnd + "4", "64|10.0.0.80"}});
        // Checked before any address: even an invalid one gets this answer.
        QTest::newRow("a fifth range") << four << 4 << "not an address";
        simtest::Objects three = four;
        // Row 4's objects, index column included, get empty values, after which the table reads as
        // three rows, all in use.
        for (const QString &column : {kRoot + ".4.10.1.3.1.1.", kStart, kEnd, kDelete})
            three.insert(column + "4", "");
        QTest::newRow("no free row left") << three << 3 << "10.0.0.90";
    }
    void listFull()
    {
        QFETCH(simtest::Objects, device);
        QFETCH(int, tableRows);
        QFETCH(QString, from);
        screentest::ScreenFixture fixture({}, device);
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        // Every row is in use, so both lists have tableRows rows.
        LISTS_READ(screen, tableRows, tableRows);
        const int mark = fixture.Mark();
        addRange(screen, from, "10.0.0.95");
        // The list-full warning empties both range edits.
        QCOMPARE(fixture.Dialogs().Boxes(), Boxes({{"Waring", kListFull}}));
        QCOMPARE(edit(screen, "Ed_FromIP")->text(), QString());
        QCOMPARE(edit(screen, "Ed_ToIP")->text(), QString());
        QTest::qWait(100);
        QVERIFY(fixture.SetsSince(mark).isEmpty());
    }

    // The second shown range lives in row 3 of the device: only that row's delete
    // object is written, and the row is free afterwards.
    void deleteEndToEnd()
    {
        screentest::ScreenFixture fixture({}, twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        screen.show();
        LISTS_READ(screen, 4, 2);
        QSignalSpy status(screen.StatusBar(), &QStatusBar::messageChanged);
        // The second shown range lives in device row 3.
        list(screen, "ListView_User")->topLevelItem(1)->setSelected(true);
        const int mark = fixture.Mark();
        click(screen, "Btn_Del");
        QTRY_VERIFY_WITH_TIMEOUT(status.contains({"Delete OK!"}), 10000);
        LISTS_READ(screen, 4, 1);
        QCOMPARE(fixture.SetsSince(mark), Sets({set({kDelete + "3|2|1"})}));
        QCOMPARE(rows(list(screen, "ListView_User")), QStringList({"1 10.0.0.10 10.0.0.20"}));
        QCOMPARE(fixture.Sim().value(kStart + "3"), QString("64|0.0.0.0"));
        // No row is picked after the reread.
        QVERIFY(!child<QPushButton>(screen, "Btn_Del")->isEnabled());
        // The freed row takes the next range.
        addRange(screen, "10.0.0.30", "10.0.0.40");
        QTRY_VERIFY_WITH_TIMEOUT(status.contains({"Set OK!"}), 10000);
        // Value 1 of the second set since mark is its first varbind: the add took row 2, the
        // lowest free, not the freed row 3.
        QCOMPARE(fixture.SetsSince(mark).value(1).value(1), kStart + "2|64|10.0.0.30");
    }

    // The device's table as read no longer holds the picked range (here: its row is
    // gone from the hidden list after another row was picked there): nothing is sent.
    void deleteWithoutMatchingRowWritesNothing()
    {
        screentest::ScreenFixture fixture({}, twoRanges());
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        TFM_Admin2 screen;
        LISTS_READ(screen, 4, 2);
        QTreeWidget *table = list(screen, "ListView_IpRange");
        table->topLevelItem(0)->setSelected(true);
        delete table->topLevelItem(2);
        list(screen, "ListView_User")->topLevelItem(1)->setSelected(true);
        const int mark = fixture.Mark();
        click(screen, "Btn_Del");
        // The error is shown at once, with no write.
        QCOMPARE(screen.StatusBar()->currentMessage(), QString("Delete Error!"));
        // Waits so any late write would be recorded.
        QTest::qWait(200);
        QVERIFY(fixture.SetsSince(mark).isEmpty());
        QCOMPARE(fixture.Sim().value(kStart + "1"), QString("64|10.0.0.10"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestTFMAdmin2)
#include "tst_tfm_admin2.moc"
