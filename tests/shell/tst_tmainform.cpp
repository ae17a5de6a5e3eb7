// The main window, the device-wide commands and the waiting dialog, driven by their
// control names against the simulated device.
#include "KxDialogs.h"
#include "KxFrontPanel.h"
#include "KxScreenFixture.h"
#include "KxRequest2Edits.h"
#include "KxSession.h"
#include "SimFixture.h"
#include "TAboutForm.h"
#include "TFM_Sytem.h"
#include "TFM_Waiting.h"
#include "TMainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Prefix of every object identifier the tests set on the simulator or expect in its journal;
// suffixes such as ".4.2.1.0" are appended to it.
const QString kRoot = QStringLiteral("1.3.6.1.4.1.32473.2.5.9");

// The varbinds of journal lines written after `from`, one list per SET PDU.
QList<QStringList> setsSince(const simtest::Simulator &sim, int from)
{
    // Journal lines are tab-separated; fields from the sixth on (index 5) are the varbinds of one
    // SET, each written as "oid|type|value". A `from` at or past the end yields an empty list, so
    // a test that wrote nothing compares against an empty list.
    QList<QStringList> sets;
    const QStringList lines = sim.journalLines();
    for (int i = from; i < lines.size(); ++i)
        sets << lines[i].split('\t').mid(5);
    return sets;
}

QAction *action(QMainWindow &window, const QString &text)
{
    // Actions are found by object name, and the tests pass the menu text as that name; when no
    // child action has that name the result is nullptr.
    return window.findChild<QAction *>(text);
}

} // namespace

// One simulator and one session serve every test slot. Each slot gets fresh scripted dialogs, and
// the globals are pointed back at the shared simulator before it runs.
class TestTMainForm : public QObject {
    Q_OBJECT

private:
    // Holds the global session opened in initTestCase; it lives as long as the test object.
    QTemporaryDir m_dir;
    // Restarts keep this device silent for one second, so tests that restart it stay short.
    simtest::Simulator m_sim{{"--reboot-seconds", "1"}};
    // Created in init and destroyed in cleanup, so scripted answers, the ModalHandler and the
    // recorded message boxes never carry over between slots; startsFromCommandLineAndProfile
    // relies on Boxes() starting empty.
    std::unique_ptr<KxScriptedDialogsScope> m_dialogs;

    // Tests that move the global device to another simulator, address or security setting call
    // this at their end; init calls it too, so the next slot starts on the shared simulator with
    // SNMP version 1.
    void pointAtSimulator()
    {
        GlobalDevice.address = "127.0.0.1";
        GlobalDevice.port = m_sim.port();
        GlobalSecurity = KxSNMPSecurity();
        GlobalSecurity.version = 1;
    }

    // waitUntilAnswering gives a negative value when the device stays silent for the whole 10000
    // ms; called after restarts so the next step does not meet a device that is still down.
    void waitForDevice() { QVERIFY(m_sim.waitUntilAnswering(10000) >= 0); }

private slots:
    void initTestCase()
    {
        // The simulator must be running before any slot; the session is opened once in the
        // temporary directory.
        QVERIFY(m_sim.start());
        OpenGlobalSession(m_dir.path());
        // The device is silent for one second after a restart: asked often, it is seen
        // back soon.
        KxRestartCheck::RetryMs = 200;
    }

    void init()
    {
        // Order matters: the dialog scope exists before any form is built, and the wait covers a
        // restart left running by the previous slot.
        m_dialogs = std::make_unique<KxScriptedDialogsScope>();
        pointAtSimulator();
        waitForDevice();
    }

    void cleanup() { m_dialogs.reset(); }

    void lampsComeAlive()
    {
        TMainForm form;
        // Lamps are looked up by control name; a missing name gives nullptr and the test stops at
        // the first use.
        auto *power = form.findChild<KxLamp *>("LED_Power");
        auto *lan24 = form.findChild<KxLamp *>("LED_24GLan");
        auto *lan5 = form.findChild<KxLamp *>("LED_5GLan");
        auto *ap = form.findChild<KxLamp *>("LED_APstatus");
        // Before any poll the power lamp shows plain white, neither Lit nor Dark.
        QCOMPARE(power->color(), QColor(Qt::white));
        form.StartRequests();
        // The start-up reads hold nothing up: their values arrive with the answers.
        QCOMPARE(form.findChild<QComboBox *>("CB_Band")->currentIndex(), -1);
        QTRY_COMPARE(form.findChild<QComboBox *>("CB_Band")->currentIndex(), 0);
        QTRY_COMPARE(form.findChild<QLineEdit *>("Ed_SysIpaddress")->text(), QString("192.168.0.50"));
        QTRY_COMPARE(form.findChild<QComboBox *>("Cbox_SaveAct")->currentText(), QString("nothing"));
        QTRY_COMPARE(form.findChild<QComboBox *>("Cbox_Restart")->currentText(), QString("nothing"));
        QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
        QTRY_COMPARE(form.findChild<QLineEdit *>("IPAddressEdit")->text(), QString("192.168.0.50"));
        QCOMPARE(form.findChild<QLineEdit *>("SubMaskEdit")->text(), QString("255.255.255.0"));
        QCOMPARE(power->color(), KxLamp::Lit);
        QCOMPARE(ap->color(), KxLamp::Lit);
        // The band may arrive after the first poll's answer: the next blink step uses it.
        QTRY_VERIFY(lan5->isHidden());
        const QColor before = lan24->color();
        // With band 0 the 2.4 GHz lamp is the one that blinks, so one step must flip it between
        // Lit and Dark.
        form.BlinkStep();
        QVERIFY(lan24->color() != before);
        QVERIFY(lan24->color() == KxLamp::Lit || lan24->color() == KxLamp::Dark);
        // The report gives the receive time in 12-hour form with an AM or PM suffix, whatever the
        // locale.
        const QRegularExpression report("^Get: \\(KxSNMP\\+\\+\\) Ok!\\. Receive at \\d\\d:\\d\\d:\\d\\d (AM|PM)\\.$");
        QVERIFY2(report.match(form.StatusText()).hasMatch(), qPrintable(form.StatusText()));
        // The text the form keeps and the text shown in the status bar must be the same.
        QCOMPARE(form.findChild<QStatusBar *>("MainStatusBar")->currentMessage(), form.StatusText());
    }

    // The poll report says AM or PM in every language, and nothing but the next report
    // replaces it: not the empty status tip a menu sends when it opens.
    void pollReportKeepsItsFixedFormAndStays()
    {
        // The default locale is saved, then set to Chinese before the form is built, so every
        // report the form writes is formatted under that locale.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        TMainForm form;
        form.show();
        form.StartRequests();
        QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
        // Restored before the checks, so later slots run under the previous default locale even
        // when a comparison below fails.
        QLocale::setDefault(previous);
        const QRegularExpression report("^Get: \\(KxSNMP\\+\\+\\) Ok!\\. Receive at \\d\\d:\\d\\d:\\d\\d (AM|PM)\\.$");
        QVERIFY2(report.match(form.StatusText()).hasMatch(), qPrintable(form.StatusText()));
        auto *bar = form.findChild<QStatusBar *>("MainStatusBar");
        const QString shown = bar->currentMessage();
        QVERIFY(!shown.isEmpty());
        // An empty status tip is what a menu sends when it opens; a non-empty tip follows, and
        // neither may replace the poll report.
        QStatusTipEvent emptyTip{QString()};
        QApplication::sendEvent(form.menuBar(), &emptyTip);
        QStatusTipEvent otherTip{QStringLiteral("a tip")};
        QApplication::sendEvent(form.menuBar(), &otherTip);
        QCOMPARE(bar->currentMessage(), shown);
    }

    void windowsAreCentred()
    {
        TMainForm form;
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        // The main window is centred on the primary screen's available area before it is shown,
        // within 2 pixels measured as a Manhattan distance.
        QVERIFY((form.geometry().center() - desk.center()).manhattanLength() <= 2);
        form.show();
        TFM_Waiting waiting(&form);
        // Stopped so the dialog never ticks on its own during the check; ticks can send a restart
        // command.
        waiting.Timer1.stop();
        // The longer line makes the dialog grow, so the check below shows that it is centred again
        // after resizing.
        waiting.SetLines("A much longer second line than the default one, to change the size", QString());
        waiting.show();
        // Within the few pixels a window frame may add.
        QVERIFY((waiting.frameGeometry().center() - form.frameGeometry().center()).manhattanLength() <= 4);
        QCOMPARE(waiting.minimumSize(), waiting.maximumSize()); // not resizable
    }

    void fiveGigahertzBlinksTheOtherLamp()
    {
        // Band object: 0 is 2.4 GHz and 1 is 5 GHz, matching combo index 0 and 1.
        const QString band = kRoot + ".2.1.3.3.1.1.1.34.1";
        // Set before the form is built, so the first read already sees 5 GHz.
        QVERIFY(m_sim.set({band, "i", "1"}).exitCode == 0);
        TMainForm form;
        form.StartRequests();
        QTRY_COMPARE(form.findChild<QComboBox *>("CB_Band")->currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
        auto *lan5 = form.findChild<KxLamp *>("LED_5GLan");
        auto *lan24 = form.findChild<KxLamp *>("LED_24GLan");
        // On 5 GHz the 2.4 GHz lamp is hidden and the 5 GHz lamp is the one that blinks.
        QTRY_VERIFY(lan24->isHidden());
        QVERIFY(!lan5->isHidden());
        const QColor before = lan5->color();
        form.BlinkStep();
        QVERIFY(lan5->color() != before);
        // Puts the factory band back for later slots.
        QVERIFY(m_sim.set({band, "i", "0"}).exitCode == 0);
    }

    void silentDeviceDarkensTheLampsAndEmptiesTheAddress()
    {
        // A restart keeps the device silent for a while.
        simtest::Simulator quiet({"--reboot-seconds", "8"});
        // A separate simulator whose restart lasts eight seconds, long enough for the poll to see
        // silence; the shared one stays untouched.
        QVERIFY(quiet.start());
        GlobalDevice.port = quiet.port();
        TMainForm silent;
        // Shortens how long the poll waits for an answer, so silence shows up quickly.
        silent.PollTimeout = 20;
        silent.StartRequests();
        QTRY_VERIFY_WITH_TIMEOUT(silent.LampsLit(), 5000);
        QTRY_VERIFY(!silent.findChild<QLineEdit *>("IPAddressEdit")->text().isEmpty());
        // Setting this object to 1 restarts the device, as the System screen's reboot also does.
        QVERIFY(quiet.set({kRoot + ".4.2.1.0", "i", "1"}).exitCode == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!silent.LampsLit(), 8000);
        QCOMPARE(silent.StatusText(), QString("(SNMPClass) SNMP request timed out!"));
        for (const char *name : {"LED_Power", "LED_5GLan", "LED_24GLan", "LED_APstatus"})
            QCOMPARE(silent.findChild<KxLamp *>(name)->color(), KxLamp::Dark);
        // Eight address ticks: the eighth empties the address field and asks again, and with the
        // device silent nothing refills it.
        for (int tick = 0; tick < 8; ++tick)
            silent.RefreshDeviceAddress();
        QCOMPARE(silent.findChild<QLineEdit *>("IPAddressEdit")->text(), QString());
        QTest::qWait(300); // the silent device fills nothing back in
        QCOMPARE(silent.findChild<QLineEdit *>("IPAddressEdit")->text(), QString());
        // Points the globals back at the shared simulator; the quiet one is destroyed at the end
        // of the scope.
        pointAtSimulator();
    }

    void failedPollDarkensTheLamps()
    {
        // The first form only proves that the shared simulator answers before the security
        // settings change.
        TMainForm form;
        form.StartRequests();
        QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
        // An SNMPv3 user the device does not know: refused at once, not by time-out.
        GlobalSecurity.version = 3;
        GlobalSecurity.securityModel = 3;
        GlobalSecurity.securityName = "stranger";
        TMainForm other;
        other.StartRequests();
        // The refusal shows up as an error status starting with "(SNMPv3".
        QTRY_VERIFY_WITH_TIMEOUT(other.StatusText().startsWith("(SNMPv3"), 10000);
        QVERIFY(!other.LampsLit());
        for (const char *name : {"LED_Power", "LED_5GLan", "LED_24GLan", "LED_APstatus"}) {
            QCOMPARE(other.findChild<KxLamp *>(name)->color(), KxLamp::Dark);
            // A failed poll darkens every lamp but hides none of them; hiding follows the band
            // only.
            QVERIFY(!other.findChild<KxLamp *>(name)->isHidden());
        }
        // An address that is no address is reported as the poll starts.
        GlobalDevice.address = "no-such-host.invalid";
        TMainForm broken;
        broken.StartRequests();
        // Name resolution fails inside StartRequests, so the status is already set when it
        // returns, and no QTRY is needed.
        QCOMPARE(broken.StatusText(), QString("(KxSNMP++) Invalid IP Address or DNS name!"));
        // The security and address left here are reset by the next slot's init.
        QCOMPARE(broken.findChild<KxLamp *>("LED_Power")->color(), KxLamp::Dark);
    }

    void addressFieldsAreEmptiedEveryFourteenSeconds()
    {
        TMainForm form;
        form.StartRequests();
        auto *address = form.findChild<QLineEdit *>("IPAddressEdit");
        QTRY_COMPARE(address->text(), QString("192.168.0.50"));
        // Ticks one to seven leave the field as it is.
        for (int tick = 1; tick <= 7; ++tick)
            form.RefreshDeviceAddress();
        QCOMPARE(address->text(), QString("192.168.0.50"));
        form.RefreshDeviceAddress(); // the 8th tick empties, then the answer refills
        QCOMPARE(address->text(), QString());
        // The refill comes from a new answer, so it arrives asynchronously.
        QTRY_COMPARE(address->text(), QString("192.168.0.50"));
    }

    void saveAndActivateThenDiscard()
    {
        TMainForm form;
        form.StartRequests();
        // Waits for the start-up reads, so the form holds the device's values before it acts on
        // them.
        QTRY_COMPARE(form.findChild<QComboBox *>("Cbox_Discard")->currentText(), QString("nothing"));
        int waits = 0;
        QList<int> countdowns;
        QStringList lines;
        // The waiting dialog is not run; its countdown, its restart flag as an int, and its two
        // lines are recorded, and it returns 1 at once.
        m_dialogs->ModalHandler = [&](QDialog *window) {
            if (auto *waiting = qobject_cast<TFM_Waiting *>(window)) {
                ++waits;
                countdowns << waiting->Countdown << int(waiting->SendRestartCommand);
                lines << waiting->Line("Label2")->text() << waiting->Line("Label3")->text();
            }
            return 1;
        };
        // Journal size before the command, so only the SETs written from here on are compared.
        const int before = m_sim.journalLines().size();
        form.SaveAndActivate();
        QCOMPARE(waits, 1);
        // A countdown of 60, and the dialog sends no restart of its own: the form's single SET
        // already carries the restart.
        QCOMPARE(countdowns, QList<int>({60, 0}));
        QCOMPARE(lines, QStringList({"The device is activate...", "Please DO NOT POWER OFF the device"}));
        QList<QStringList> sets = setsSince(m_sim, before);
        QCOMPARE(sets.size(), 1);
        // One SET PDU with three varbinds: 1, 0, 1 for the objects ending .4.2.3.0, .4.2.4.0 and
        // .4.2.1.0.
        QCOMPARE(sets[0], QStringList({kRoot + ".4.2.3.0|2|1", kRoot + ".4.2.4.0|2|0", kRoot + ".4.2.1.0|2|1"}));
        QCOMPARE(form.findChild<QComboBox *>("Cbox_Restart")->currentText(), QString("nothing"));
        QCOMPARE(form.findChild<QComboBox *>("Cbox_SaveAct")->currentText(), QString("apply"));
        // Once the device answers again its uptime says it restarted.
        auto *restartLine = form.findChild<QLabel *>("La_RestartCheck");
        // The uptime must be under ten seconds, which proves a fresh start.
        const QRegularExpression restarted("^The device restarted \\(up for 0:00:0\\d\\.\\d\\d\\)\\.$");
        // The label shows the short word, and its accessible description and tool tip hold the
        // full sentence.
        QTRY_COMPARE_WITH_TIMEOUT(restartLine->text(), QString("restarted"), 10000);
        QVERIFY2(restarted.match(restartLine->accessibleDescription()).hasMatch(),
                 qPrintable(restartLine->accessibleDescription()));
        QCOMPARE(restartLine->toolTip(), restartLine->accessibleDescription());
        waitForDevice();

        form.DiscardChanges();
        // The previous finding is cleared at once, so a stale "restarted" cannot pass the next
        // check.
        QCOMPARE(restartLine->text(), QString()); // until this restart is checked
        QTRY_COMPARE_WITH_TIMEOUT(restartLine->text(), QString("restarted"), 10000);
        QCOMPARE(waits, 2);
        // The second dialog counts down from 81, again without its own restart command.
        QCOMPARE(countdowns, QList<int>({60, 0, 81, 0}));
        QCOMPARE(lines.mid(2), QStringList({"The device is rebooting...", "Please DO NOT POWER OFF the device"}));
        // before + 1 skips the journal line of the first SET. This SET differs from the first only
        // in .4.2.4.0 = 1 and .4.2.1.0 = 0.
        sets = setsSince(m_sim, before + 1);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets[0], QStringList({kRoot + ".4.2.3.0|2|1", kRoot + ".4.2.4.0|2|1", kRoot + ".4.2.1.0|2|0"}));
        waitForDevice();
    }

    void systemRestartAndRestore()
    {
        TFM_Sytem screen;
        const int before = m_sim.journalLines().size();
        // The first question box is answered with Cancel; Boxes() records each box as a pair of
        // title and text.
        m_dialogs->answers = {QMessageBox::Cancel};
        screen.Button1Click();
        QCOMPARE(m_dialogs->Boxes().last(), qMakePair(QString("Warning"), QString("Device will reboot, continue?")));
        QCOMPARE(m_sim.journalLines().size(), before); // cancelled: nothing written

        QString caption;
        // From here the waiting dialog only records its title. No Cancel is scripted any more, and
        // the test expects the reboot to go ahead.
        m_dialogs->ModalHandler = [&](QDialog *window) {
            caption = window->windowTitle();
            return 1;
        };
        screen.Button1Click();
        QCOMPARE(caption, QString("System is rebooting, please waiting....."));
        // Reboot is a single SET of .4.2.1.0 to 1.
        QCOMPARE(setsSince(m_sim, before), QList<QStringList>{{kRoot + ".4.2.1.0|2|1"}});
        const QRegularExpression restarted("^The device restarted \\(up for 0:00:0\\d\\.\\d\\d\\)\\.$");
        QTRY_VERIFY_WITH_TIMEOUT(restarted.match(screen.StatusBar()->currentMessage()).hasMatch(), 10000);
        waitForDevice();

        // Cleared so the check below can only match the message of this second restart.
        screen.StatusBar()->clearMessage();
        screen.Button2Click();
        QCOMPARE(m_dialogs->Boxes().last().second, QString("Restore to Factory Default Settings?"));
        // The factory-reset dialog has the same title as the reboot dialog plus a trailing "!".
        QCOMPARE(caption, QString("System is rebooting, please waiting.....!"));
        // Factory reset is a single SET of .4.2.2.0 to 1.
        QCOMPARE(setsSince(m_sim, before + 1), QList<QStringList>{{kRoot + ".4.2.2.0|2|1"}});
        QTRY_VERIFY_WITH_TIMEOUT(restarted.match(screen.StatusBar()->currentMessage()).hasMatch(), 10000);
        waitForDevice();
    }

    // A device that takes a restart command and stays up is told, not passed over. It has
    // been up an hour, as a device told to restart has: the uptime of one started a moment
    // ago is no longer than the answer's own delay on a busy machine.
    void restartThatNeverHappensIsReported()
    {
        // This simulator accepts the restart command but keeps running, reporting an uptime of one
        // hour.
        simtest::Simulator stays({"--no-restart", "--up-for", "3600"});
        QVERIFY(stays.start());
        GlobalDevice.port = stays.port();
        // The finding reports an uptime of one hour and some seconds.
        const QRegularExpression stayedUp("^The device answers but did not restart: it has been up for 1:00:\\d\\d\\.\\d\\d\\.$");
        {
            // The form lives in its own scope, so it is destroyed before the System screen is
            // tried against the same device.
            TMainForm form;
            form.StartRequests();
            QTRY_COMPARE(form.findChild<QComboBox *>("Cbox_Discard")->currentText(), QString("nothing"));
            form.SaveAndActivate();
            auto *restartLine = form.findChild<QLabel *>("La_RestartCheck");
            QTRY_COMPARE_WITH_TIMEOUT(restartLine->text(), QString("did not restart"), 10000);
            QVERIFY2(stayedUp.match(restartLine->accessibleDescription()).hasMatch(),
                     qPrintable(restartLine->accessibleDescription()));
            // The finding is also shown as a Warning box with the same text.
            QCOMPARE(m_dialogs->Boxes().last(), qMakePair(QString("Warning"), restartLine->accessibleDescription()));
        }
        TFM_Sytem screen;
        const int boxes = m_dialogs->Boxes().size();
        screen.Button1Click();
        QTRY_VERIFY_WITH_TIMEOUT(stayedUp.match(screen.StatusBar()->currentMessage()).hasMatch(), 10000);
        // Two new boxes: the reboot question, then the warning with the finding.
        QCOMPARE(m_dialogs->Boxes().size(), boxes + 2); // the question, then the finding
        QCOMPARE(m_dialogs->Boxes().last().second, screen.StatusBar()->currentMessage());
        // The device's last SET is the restart command, so the command was sent and simply had no
        // effect.
        QCOMPARE(setsSince(stays, 0).last(), QStringList{kRoot + ".4.2.1.0|2|1"});
        // stop returns true once the simulator has ended.
        QVERIFY(stays.stop());
    }

    // The waiting dialog runs a real nested event loop over the live main window while
    // the device restarts: the poll goes on, darkens the lamps and lights them again,
    // and the dialog ends as soon as the poll sees the device back. On either band: a
    // 5 GHz device never lights the 2.4 GHz lamp, and a dialog watching that lamp
    // would only give up, six ticks after reaching 1.
    void waitingDialogFollowsTheLivePoll_data()
    {
        // band is the value given to the band object; item is the combo index the form must then
        // report.
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("item");
        QTest::newRow("2.4 GHz") << "0" << 0;
        QTest::newRow("5 GHz") << "1" << 1;
    }

    void waitingDialogFollowsTheLivePoll()
    {
        QFETCH(QString, band);
        QFETCH(int, item);
        QTemporaryDir dir;
        // The simulator starts with the band object set to "2|" plus the row's value; an empty
        // argument list means no variant could be prepared.
        QStringList args = simtest::variantArgs(dir.path(), {{kRoot + ".2.1.3.3.1.1.1.34.1", "2|" + band}});
        QVERIFY(!args.isEmpty());
        simtest::Simulator device(args << "--reboot-seconds" << "3");
        QVERIFY2(device.start(), qPrintable(device.error()));
        GlobalDevice.port = device.port();
        TMainForm form;
        form.PollTimeout = 20;
        form.StartRequests();
        QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
        // Waits until the form has read the band, since the dialog follows the lamp of that band.
        QTRY_COMPARE(form.BandItem(), item);

        QVERIFY(device.set({kRoot + ".4.2.1.0", "i", "1"}).exitCode == 0); // silent for 3 s
        TFM_Waiting waiting(&form);
        // The restart was already sent by the SET above, so the dialog only counts down from 3 and
        // watches.
        waiting.Countdown = 3;
        waiting.SendRestartCommand = false;
        bool sawDark = false;
        bool sawLitAgain = false;
        QTimer sampler;
        // Every 50 ms the sampler notes whether all four lamps were Dark at once, and whether the
        // power lamp was Lit again after that.
        connect(&sampler, &QTimer::timeout, this, [&] {
            bool dark = true;
            for (const char *name : {"LED_Power", "LED_5GLan", "LED_24GLan", "LED_APstatus"})
                dark = dark && form.findChild<KxLamp *>(name)->color() == KxLamp::Dark;
            sawDark = sawDark || dark;
            sawLitAgain = sawLitAgain || (sawDark && form.findChild<KxLamp *>("LED_Power")->color() == KxLamp::Lit);
        });
        sampler.start(50);
        // Unlike the other slots, the dialog runs a real nested loop, for at most 15000 ms, while
        // the form keeps polling.
        m_dialogs->ModalHandler = [](QDialog *window) { return screentest::RunNestedLoop(window, 15000); };
        const int result = Dialogs().RunModal(&waiting);
        sampler.stop();
        QVERIFY(sawDark);
        QVERIFY(sawLitAgain);
        // Accepted means the dialog closed itself once the device answered.
        QCOMPARE(result, int(QDialog::Accepted)); // it closed itself
        QCOMPARE(waiting.Countdown, 0);
        // Fewer than six misses shows the dialog closed on an answer and did not give up.
        QVERIFY2(waiting.MissCount < 6, qPrintable(QString::number(waiting.MissCount)));
        QVERIFY(form.LampsLit());
        pointAtSimulator();
    }

    void countdownClosesWhenTheDeviceAnswers()
    {
        TFM_Waiting waiting;
        // Ticks are driven by hand, and DeviceAnswers stands in for the poll.
        waiting.Timer1.stop();
        waiting.SendRestartCommand = false;
        waiting.Countdown = 3;
        bool answers = false;
        waiting.DeviceAnswers = [&] { return answers; };
        waiting.show();
        waiting.Tick();
        waiting.Tick();
        // Two ticks bring the countdown from 3 to 1, and the label shows the figure.
        QCOMPARE(waiting.Countdown, 1);
        QCOMPARE(waiting.findChild<QLabel *>("La_Time")->text(), QString("1"));
        // At 1, a tick without an answer keeps the countdown at 1 and counts a miss.
        waiting.Tick(); // stuck at 1 without an answer
        QCOMPARE(waiting.MissCount, 1);
        // While counting, a close request is refused and the dialog stays open.
        QVERIFY(!waiting.close()); // refused while counting
        QVERIFY(waiting.isVisible());
        answers = true;
        // The first tick with an answer ends the countdown, accepts the dialog and hides it.
        waiting.Tick();
        QCOMPARE(waiting.Countdown, 0);
        QCOMPARE(waiting.result(), int(QDialog::Accepted));
        QVERIFY(!waiting.isVisible());
    }

    void countdownGivesUpSixTicksAfterOne()
    {
        TFM_Waiting waiting;
        waiting.Timer1.stop();
        waiting.SendRestartCommand = false;
        waiting.Countdown = 1;
        waiting.DeviceAnswers = [] { return false; };
        waiting.show();
        // Three misses at 1; the dialog is still open but may now be closed by the user.
        for (int i = 0; i < 3; ++i)
            waiting.Tick();
        QVERIFY(waiting.isVisible());
        QVERIFY(waiting.close()); // three misses: the user may close it now
        waiting.show();
        // Countdown and misses are reset to watch the give-up from a fresh start.
        waiting.Countdown = 1;
        waiting.MissCount = 0;
        for (int i = 0; i < 5; ++i)
            waiting.Tick();
        QVERIFY(waiting.isVisible());
        // The sixth miss closes the dialog by itself.
        waiting.Tick();
        QVERIFY(!waiting.isVisible());
    }

    void countdownSendsTheRestartOnItsSecondTick()
    {
        TFM_Waiting waiting;
        waiting.Timer1.stop();
        // Default countdown and restart flag, with an answering device.
        waiting.DeviceAnswers = [] { return true; };
        const int before = m_sim.journalLines().size();
        waiting.Tick();
        // The first tick writes nothing to the device.
        QCOMPARE(m_sim.journalLines().size(), before);
        waiting.Tick();
        // The second tick sends one SET, setting .4.3.2.5.0 to 4; it arrives asynchronously, hence
        // the QTRY.
        QTRY_COMPARE(m_sim.journalLines().size(), before + 1);
        QCOMPARE(setsSince(m_sim, before), QList<QStringList>{{kRoot + ".4.3.2.5.0|2|4"}});
        waiting.Tick();
        // Later ticks do not send it again.
        QCOMPARE(m_sim.journalLines().size(), before + 1); // only once
        // Lets the next slot start against an answering device.
        waitForDevice();
    }

    void noticeDisablesItsCaller()
    {
        QWidget caller;
        TFM_Waiting *notice = TFM_Waiting::ShowNotice(&caller, "The settings are saving and taking effect.",
                                                       "Please wait 10 seconds then access",
                                                       "the device with new IP Address.");
        // Showing the notice disables its caller but not the notice.
        QVERIFY(!caller.isEnabled());
        QVERIFY(notice->isEnabled()); // the notice itself stays readable
        // A notice has no countdown: its timer is idle and the seconds label is hidden.
        QVERIFY(!notice->Timer1.isActive());
        QVERIFY(notice->findChild<QLabel *>("seconds")->isHidden());
        // The third text line lands in the label named Label1.
        QCOMPARE(notice->Line("Label1")->text(), QString("the device with new IP Address."));
        // Closing the notice enables the caller again.
        TFM_Waiting::CloseNotice(&caller, notice);
        QVERIFY(caller.isEnabled());
    }

    void wirelessEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::newRow("clients") << "Client Infomation" << "ClientInformation";
        QTest::newRow("WDS peers") << "WDS Information" << "FM_WDSInfo";
        QTest::newRow("MAC access list") << "Wireless MAC ACL" << "FM_FilterMACACL";
        QTest::newRow("performance") << "Performance" << "FM_Performace";
        QTest::newRow("WLAN partition") << "WLAN Partition" << "FM_WLANPart";
        QTest::newRow("intrusion") << "Intrusion" << "FM_RogueAP";
    }
    void wirelessEntriesOpenTheirScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        TMainForm form;
        QString shown;
        // Only the opened dialog's object name is recorded; rejecting at once means no screen
        // talks to the device.
        m_dialogs->ModalHandler = [&](QDialog *window) {
            shown = window->objectName();
            return int(QDialog::Rejected);
        };
        action(form, entry)->trigger();
        QCOMPARE(shown, screen);
    }

    // The Wireless screen runs its own nested loop over the main window; whatever band it
    // leaves on the device, the main window reads it again once the screen is gone.
    void wirelessEntryRereadsTheBand()
    {
        const QString band = kRoot + ".2.1.3.3.1.1.1.34.1";
        // Later tests expect the factory band, also when this one fails half-way.
        auto restore = qScopeGuard([&] { m_sim.set({band, "i", "0"}); });
        TMainForm form;
        form.StartRequests();
        QTRY_COMPARE(form.findChild<QComboBox *>("CB_Band")->currentIndex(), 0);
        QString shown;
        QString screenBand;
        int changed = -1;
        // The screen runs for 600 ms so it reads the band, its combo text is kept, and then the
        // device's band is changed to 5 GHz behind its back.
        m_dialogs->ModalHandler = [&](QDialog *window) {
            shown = window->objectName() + " " + window->windowTitle();
            screentest::RunNestedLoop(window, 600);
            if (auto *box = window->findChild<QComboBox *>("CB_Band"))
                screenBand = box->currentText();
            changed = m_sim.set({band, "i", "1"}).exitCode;
            return int(QDialog::Rejected);
        };
        action(form, "Wireless")->trigger();
        QCOMPARE(shown, QString("FM_Wirless Home \\ Wireless"));
        QCOMPARE(screenBand, QString("2.4GHz"));
        QCOMPARE(changed, 0);
        // After the screen closes, the main window reads the band again and sees the change.
        QTRY_COMPARE(form.findChild<QComboBox *>("CB_Band")->currentIndex(), 1);
        // On success the guard is dismissed and the band is put back with its result checked.
        restore.dismiss();
        QVERIFY(m_sim.set({band, "i", "0"}).exitCode == 0);
    }

    void menuAndAbout()
    {
        TMainForm form;
        // The QoS entry exists but is hidden from the menu.
        QVERIFY(!action(form, "Qos Setting")->isVisible());
        QVERIFY(action(form, "System")->isEnabled());
        QVERIFY(action(form, "Save and Activate")->isEnabled());
        QString shown;
        m_dialogs->ModalHandler = [&](QDialog *window) {
            shown = window->objectName();
            auto *ok = window->findChild<QPushButton *>("OKButton");
            auto *build = window->findChild<QLabel *>("LB_Build");
            // An immediately called void lambda, because QVERIFY and QCOMPARE return from the
            // enclosing function, and the handler has to return an int.
            [&] {
                QVERIFY(build->isHidden());
                // Shift+F3 alone leaves the build label hidden; Shift+Alt+F3 reveals it.
                QTest::keyClick(ok, Qt::Key_F3, Qt::ShiftModifier);
                QVERIFY(build->isHidden());
                QTest::keyClick(ok, Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier);
                QVERIFY(!build->isHidden());
                QCOMPARE(build->text(), QString("R35(2009/06/09)"));
            }();
            return 1;
        };
        action(form, "About")->trigger();
        QCOMPARE(shown, QString("AboutForm"));
    }

    // The QoS entry is never offered by the menu; the window's own key opens its screen.
    void qosSettingOpensOnlyByItsKey()
    {
        TMainForm form;
        form.show();
        // The window must be active for the key clicks below to reach it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QAction *entry = action(form, "Qos Setting");
        QVERIFY(!entry->isVisible());
        QStringList opened;
        m_dialogs->ModalHandler = [&](QDialog *window) {
            opened << window->objectName() + " " + window->windowTitle();
            return 1;
        };
        // Its own shortcut, if it had one, could not fire while it is hidden.
        QVERIFY(entry->shortcut().isEmpty());
        // Ctrl+Q alone opens nothing; only Ctrl+Alt+Q opens the QoS screen.
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(opened, QStringList());
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(opened, QStringList{"FM_QosSetting Advanced \\ Qos Setting"});
    }

    // Each entry opens its screen modally over the main window and destroys it after.
    void menuOpensTheFirstScreens()
    {
        TMainForm form;
        QStringList opened;
        // QPointer clears itself when its dialog is deleted, which the loop at the end relies on.
        QList<QPointer<QDialog>> windows;
        m_dialogs->ModalHandler = [&](QDialog *window) {
            opened << window->objectName() + " " + window->windowTitle();
            windows << window;
            // The same void-lambda form as in menuAndAbout, so the check can be made inside an
            // int-returning handler.
            [&] { QCOMPARE(window->parentWidget(), &form); }();
            return 1;
        };
        for (const char *entry : {"Information", "LAN", "Device Info", "DHCP Server", "Vlan Setting", "Scheduling",
                                  "Traffic Control", "Internal RADIUS Server"})
            action(form, entry)->trigger();
        QCOMPARE(opened, QStringList({"FM_Information Home \\ Information", "FM_LanCfg Home \\ LAN",
                                      "FM_DevInfo Status \\ Device Info", "FM_DHCP Advanced \\ DHCP Server",
                                      "FM_VlanSetting Advanced \\ VLAN Settings",
                                      "FM_Scheduling Advanced \\ Wireless Schedule",
                                      "FM_TrafficCtrl Advanced \\ Traffic Control",
                                      "FM_LRADIUSSer Advanced \\ Internal RADIUS Server"}));
        // Every screen has been deleted by the time its entry returns.
        for (const QPointer<QDialog> &window : windows)
            QVERIFY(window.isNull());
    }

    void startsFromCommandLineAndProfile_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("starts");
        // %1 is replaced by the shared simulator's port when the profile is written.
        QTest::newRow("complete profile")
            << QByteArray("[Program Information]\nAgentPort=%1\nVersion=1\nContextName=\nContextEngineID=\n"
                          "SecurityModel=1\nSecurityLevel=0\nSecurityName=\nAuthProtocol=0\nPrivProtocol=0\n")
            << true;
        // Numbers the profile must carry are read strictly, as the host manager writes them.
        QTest::newRow("no security model")
            << QByteArray("[Program Information]\nAgentPort=%1\nVersion=1\n") << false;
    }

    void startsFromCommandLineAndProfile()
    {
        QFETCH(QByteArray, profile);
        QFETCH(bool, starts);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("profiles");
        QFile registry(dir.filePath("registry.ini"));
        QVERIFY(registry.open(QIODevice::WriteOnly));
        // The registry file points the program at the profiles directory, where each device
        // profile is named after its address.
        registry.write("[SOFTWARE]\nKestrix\\Tarsel5.1\\MibFile\\Path=" + dir.path().toUtf8() + "/profiles/\n");
        registry.close();
        QFile device(dir.filePath("profiles/127.0.0.1.cfg"));
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.write(QString::fromUtf8(profile).arg(m_sim.port()).toUtf8());
        device.close();
        // This environment variable tells the program where to read the registry file.
        qputenv("RWN3460_REGISTRY", dir.filePath("registry.ini").toLocal8Bit());
        const QString cwd = QDir::currentPath();
        // The previous directory is restored after the form's scope, so the form is destroyed
        // while it is still current.
        QDir::setCurrent(dir.path()); // the boots counter file lands here
        {
            TMainForm form;
            // The arguments give the address and the two community strings; the result says
            // whether the window starts.
            QCOMPARE(form.FormCreate({"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"}), starts);
            if (starts) {
                QCOMPARE(form.windowTitle(), QString("RWN-3460 : 127.0.0.1"));
                QTRY_VERIFY_WITH_TIMEOUT(form.LampsLit(), 5000);
                QVERIFY(m_dialogs->Boxes().isEmpty());
            } else {
                QCOMPARE(m_dialogs->BoxTexts(), QStringList{"'' is not a valid integer value"});
            }
        }
        QDir::setCurrent(cwd);
        qunsetenv("RWN3460_REGISTRY");
        pointAtSimulator();
    }

    void startedWithoutArguments()
    {
        QTemporaryDir registryDir;
        // The registry file is never created in this directory, and no arguments are given.
        qputenv("RWN3460_REGISTRY", registryDir.filePath("registry.ini").toLocal8Bit());
        TMainForm form;
        QVERIFY(!form.FormCreate({}));
        // Without arguments start-up fails and shows only this box.
        QCOMPARE(m_dialogs->BoxTexts(), QStringList{"This module is only used in the Tarsel or HP-Openview."});
        qunsetenv("RWN3460_REGISTRY");
        pointAtSimulator();
    }
};

// Creates the application and runs the private slots in order. The .moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTMainForm)
#include "tst_tmainform.moc"
