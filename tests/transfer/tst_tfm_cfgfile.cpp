// 'Tools \ Configuration File' against the simulated device, which delivers and fetches
// configuration files through the screen's own TFTP server on loopback.
#include "KxDialogs.h"
#include "TFM_CfgFile.h"
#include "TFM_Waiting.h"
#include "TransferScreenFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace transfertest;

namespace {

const QString kSysName = QStringLiteral("1.3.6.1.2.1.1.5.0");
const QString kSysLocation = QStringLiteral("1.3.6.1.2.1.1.6.0");
const QString kArrayPassword = QStringLiteral("1.3.6.1.4.1.32473.2.5.9.3.11.1.1.4.0"); // read back masked
const QString kSaved = QStringLiteral("The configuration file saved successfully!");
const QString kNotSaved = QStringLiteral("Fail to save the configuration file!");
using Boxes = QList<QPair<QString, QString>>;

// Writes all of bytes to path, replacing any earlier file, and returns false if the file cannot be
// opened or the write comes up short.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields a marker text rather than empty bytes, so a content comparison
    // fails and shows why.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QString octets(const QByteArray &text)
{
    // Puts a text in the form in which the data file and the simulator's reads give a value, so an
    // expected text compares directly with what either of them reports.
    return "4x|" + simtest::hexOf(text);
}

// A device that starts writing `name` to the server, sends one full block and then
// falls silent, as one that loses its link halfway.
bool startStalledUpload(QUdpSocket &device, quint16 serverPort, const QByteArray &name)
{
    // Port 0 lets the system choose a free local port for the fake device.
    if (!device.bind(QHostAddress::LocalHost, 0))
        return false;
    // A TFTP write request: opcode 2, the file name, a zero byte, the mode "octet" and a zero
    // byte, sent to the server's listening port.
    device.writeDatagram(QByteArray("\0\2", 2) + name + '\0' + "octet" + '\0', QHostAddress::LocalHost, serverPort);
    // Polls for up to five seconds for an ACK of the given block. The reply's sender port is
    // stored in port, because a TFTP server answers from a transfer port of its own, and the data
    // block must go there.
    auto awaitAck = [&](char block, quint16 &port) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QTest::qWait(10);
            while (device.hasPendingDatagrams()) {
                // The buffer is larger than an ACK's four bytes, and the resize trims it to what
                // was read, so only an exact ACK of this block matches.
                QByteArray ack(16, '\0');
                ack.resize(device.readDatagram(ack.data(), ack.size(), nullptr, &port));
                if (ack == QByteArray("\0\4\0", 3) + block)
                    return true;
            }
        }
        return false;
    };
    quint16 port = 0;
    // Block 0 acknowledges the write request itself.
    if (!awaitAck('\0', port))
        return false;
    // DATA block 1 with a full 512 bytes. A full block means more is to come, so the server
    // acknowledges it and keeps waiting for a block that never arrives.
    device.writeDatagram(QByteArray("\0\3\0\1", 4) + QByteArray(512, 'n'), QHostAddress::LocalHost, port);
    return awaitAck('\1', port);
}

} // namespace

class TestTFMCfgFile : public QObject {
    Q_OBJECT

private:
    // Holds the session and every backup file this fixture writes.
    QTemporaryDir m_dir;
    quint16 m_tftpPort = 0;
    std::unique_ptr<simtest::Simulator> m_sim;
    std::unique_ptr<Host> m_main;
    std::unique_ptr<KxScriptedDialogsScope> m_dialogs;

    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    static void click(QWidget &w, const char *button) { child<QPushButton>(w, button)->click(); }

    // Chooses `path` in the save dialog and starts the backup.
    void backUpTo(TFM_CfgFile &screen, const QString &path)
    {
        m_dialogs->fileNames = {path};
        click(screen, "Bt_SavBrw");
        QCOMPARE(child<QLineEdit>(screen, "Ed_SaveFile")->text(), path);
        click(screen, "Bt_Upload");
    }

private slots:
    void initTestCase()
    {
        m_tftpPort = simtest::freeUdpPort();
        QVERIFY(m_tftpPort != 0);
        // The screen's server and the simulator are given the same free port, so the device's
        // transfers reach the screen's server.
        qputenv("RWN3460_TFTP_PORT", QByteArray::number(m_tftpPort));
        m_sim = std::make_unique<simtest::Simulator>(QStringList{"--tftp-port", QString::number(m_tftpPort)});
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        OpenGlobalSession(m_dir.path());
        m_main = std::make_unique<Host>();
    }

    // Each listed control must exist and be hidden.
    void hiddenCarriersAreThere()
    {
        TFM_CfgFile screen;
        for (const char *name : {"Ed_TfpSrv", "CB_TfpCom", "CB_UpgCom", "La_TftpSrv", "La_UpComm", "La_UpgrdComm"}) {
            const QWidget *control = screen.findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(control, name);
            QVERIFY2(control->isHidden(), name);
        }
    }

    void cleanupTestCase()
    {
        // The host goes before the simulator stops.
        m_main.reset();
        QVERIFY2(m_sim->stop(), qPrintable(m_sim->error()));
    }

    void init()
    {
        // A fresh scripted-dialogs scope for each test, so the recorded boxes and the queued file
        // names start empty; cleanup drops it again.
        m_dialogs = std::make_unique<KxScriptedDialogsScope>();
        // Points back at the main simulator, because some tests point at a device of their own.
        pointAt(*m_sim);
    }

    void cleanup() { m_dialogs.reset(); }

    void backupHoldsTheDevicesSettings_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        // "chosen" is the name picked in the dialog and "stored" the file that appears. A name
        // without an extension gains ".kcf". One that ends in ".KCF", or holds ".kcf" only inside
        // the name, is left as it is.
        QTest::newRow("extension appended") << "ap backup" << "ap backup.kcf";
        QTest::newRow("capitalised extension kept") << "Saved.KCF" << "Saved.KCF";
        QTest::newRow("extension inside the name kept") << "ap.kcf.old" << "ap.kcf.old";
    }

    void backupHoldsTheDevicesSettings()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        // A sysName unique to the row, so the file shows that it came from this run.
        const QByteArray name = QByteArray("backup ") + QTest::currentDataTag();
        QCOMPARE(m_sim->set({kSysName, "s", QString::fromUtf8(name)}).exitCode, 0);
        TFM_CfgFile screen;
        // A restore path that choosing a backup file must clear.
        child<QLineEdit>(screen, "Ed_UpgFile")->setText("/elsewhere/restore.kcf");
        // The journal length now; setsSince then compares only the sets made after this point.
        const int before = m_sim->journalLines().size();

        backUpTo(screen, m_dir.filePath(chosen));
        QCOMPARE(child<QLineEdit>(screen, "Ed_UpgFile")->text(), QString());
        QVERIFY(!screen.isEnabled()); // the notice is up
        QVERIFY(screen.BackupMode());
        // Under the notice's own lines, what the server sees.
        QLabel *progress = nullptr;
        // The notice is a separate top-level window, so its progress line is found by scanning
        // those windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<TFM_Waiting *>(w))
                progress = notice->Line("La_Progress");
        QVERIFY(progress);
        // Until the device connects, the progress line names the address and port the device was
        // told to use.
        QCOMPARE(progress->text(), "waiting for the device to connect to 127.0.0.1 port " + QString::number(m_tftpPort));

        // Allows up to 15 seconds for the transfer. The success notice must be the only box.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->Boxes(), Boxes({{"OK", kSaved}}), 15000);
        QVERIFY(screen.isEnabled());
        // The chosen name exists on disk only when it equals the stored one. When ".kcf" was
        // appended, nothing is written under the bare name.
        QVERIFY(!QFile::exists(m_dir.filePath(chosen)) || chosen == stored);
        // Every line of the file is the device's current value of that object.
        const simtest::Objects file = simtest::readDataFile(m_dir.filePath(stored));
        // At least ten objects, so the file holds more than the one object set here.
        QVERIFY(file.size() >= 10);
        QCOMPARE(file.value(kSysName), octets(name));
        // A few objects per request: the whole file would not fit into one answer.
        simtest::Objects device;
        const QStringList keys = file.keys();
        // Reads in slices of 40 keys. For example, 95 keys make requests of 40, 40 and 15.
        for (qsizetype i = 0; i < keys.size(); i += 40)
            device.insert(simtest::parseToolOutput(m_sim->get(keys.mid(i, 40)).out));
        // A secret is in the file as the device keeps it, and read back only masked.
        simtest::Objects expected = file;
        // take removes the password from both maps, so the comparison below covers every other
        // object. The file holds the clear value and the device reports it masked.
        QCOMPARE(expected.take(kArrayPassword), octets("arraykey1"));
        QCOMPARE(device.take(kArrayPassword), octets("********"));
        QCOMPARE(device, expected);
        // Exactly three sets since the start of this test, in this order. The address set carries
        // the stored name without its folder.
        QCOMPARE(setsSince(*m_sim, before), QList<QStringList>({addressSet(stored), transferSet(3), upgradeSet(2)}));
    }

    void restoreMakesTheFileTheDevicesSettings()
    {
        const QString path = m_dir.filePath("site A.Kcf");
        // A file of two "object|4|text" lines. Its mixed-case ".Kcf" extension is accepted for a
        // restore.
        QVERIFY(writeFile(path, (kSysName + "|4|restored-ap\n" + kSysLocation + "|4|rack 7\n").toUtf8()));
        TFM_CfgFile screen;
        // A backup path that choosing a restore file must clear.
        child<QLineEdit>(screen, "Ed_SaveFile")->setText("/somewhere/old.kcf");
        m_dialogs->fileNames = {path};
        click(screen, "Bt_Browse");
        QCOMPARE(child<QLineEdit>(screen, "Ed_UpgFile")->text(), path);
        QCOMPARE(child<QLineEdit>(screen, "Ed_SaveFile")->text(), QString());
        // The open dialog offers .kcf files first, with all files as a fallback.
        QCOMPARE(m_dialogs->shown[0].filter, QString(".kcf document (*.kcf);;All Files (*)"));
        const int before = m_sim->journalLines().size();

        click(screen, "Bt_OK");
        // Starting the restore leaves its path in the edit.
        QCOMPARE(child<QLineEdit>(screen, "Ed_UpgFile")->text(), path);
        QTRY_COMPARE_WITH_TIMEOUT(setsSince(*m_sim, before).size(), 3, 15000);
        QCOMPARE(setsSince(*m_sim, before), QList<QStringList>({addressSet("site A.Kcf"), transferSet(2), upgradeSet(3)}));
        QCOMPARE(m_sim->value(kSysName), octets("restored-ap"));
        QCOMPARE(m_sim->value(kSysLocation), octets("rack 7"));
        QTRY_VERIFY(screen.isEnabled());
        // Gives any late box time to appear before checking that none did.
        QTest::qWait(100);
        QCOMPARE(m_dialogs->Boxes(), Boxes()); // a restore that worked ends silently
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path"); // %1: a folder holding settings.txt
        QTest::addColumn<QString>("message");
        QTest::newRow("restore: empty") << "Bt_OK" << "" << "Empty file is not accepted.";
        // The .txt file exists and is refused for its extension. A .kcf that does not exist gets
        // the same message.
        QTest::newRow("restore: .txt") << "Bt_OK" << "%1/settings.txt" << "File format error! Please try again!";
        QTest::newRow("restore: missing .kcf") << "Bt_OK" << "%1/none.kcf" << "File format error! Please try again!";
        QTest::newRow("backup: empty") << "Bt_Upload" << "" << "Empty file is not accepted.";
    }

    void refusedFiles()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // settings.txt exists, so the .txt row fails on its format and not on its absence.
        QVERIFY(writeFile(m_dir.filePath("settings.txt"), "1.3.6.1.2.1.1.5.0|4|x\n"));
        TFM_CfgFile screen;
        const int before = m_sim->journalLines().size();
        // Restore rows fill the restore edit and backup rows the save edit. Any %1 becomes the
        // fixture's folder.
        child<QLineEdit>(screen, button == "Bt_OK" ? "Ed_UpgFile" : "Ed_SaveFile")->setText(path.contains("%1") ? path.arg(m_dir.path()) : path);
        click(screen, qPrintable(button));
        // The warning is already recorded when the click returns, so it is compared without
        // waiting.
        QCOMPARE(m_dialogs->Boxes(), Boxes({{"Warning", message}}));
        QVERIFY(screen.isEnabled());
        QTest::qWait(100);
        // An unchanged journal shows that no command reached the device.
        QCOMPARE(m_sim->journalLines().size(), before);
    }

    // A device that takes a while to assemble its configuration before it connects.
    void lateBackupIsWaitedFor()
    {
        // A second simulator on the screen's TFTP port, whose upload-delay option makes it connect
        // late.
        simtest::Simulator device({"--tftp-port", QString::number(m_tftpPort), "--upload-delay", "5"});
        QVERIFY2(device.start(), qPrintable(device.error()));
        pointAt(device);
        TFM_CfgFile screen;
        // The screen's default wait for the file is at least 30 seconds, well beyond this device's
        // delay.
        QVERIFY(screen.ArrivalWait >= 30000);
        const QString path = m_dir.filePath("late.kcf");

        backUpTo(screen, path);
        // Waits until the upgrade set is the last one journaled, that is, until the command has
        // gone out.
        QTRY_VERIFY(!setsSince(device, 0).isEmpty() && setsSince(device, 0).last() == upgradeSet(2));
        // Four seconds after the command, nothing has been delivered: there is no box and the
        // screen is still disabled.
        QTest::qWait(4000);
        QVERIFY(m_dialogs->Boxes().isEmpty());
        QVERIFY(!screen.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->Boxes(), Boxes({{"OK", kSaved}}), 15000);
        QVERIFY(screen.isEnabled());
        QVERIFY(simtest::readDataFile(path).contains(kSysName));
        QVERIFY2(device.stop(), qPrintable(device.error()));
    }

    void undeliveredBackupFailsAndKeepsTheOlderOne_data()
    {
        QTest::addColumn<QStringList>("deviceArgs");
        QTest::addColumn<bool>("stalls"); // the device starts the file, then stops
        QTest::addColumn<bool>("diagnosed"); // the device never came: the user is told why
        QTest::newRow("device acknowledges but never sends") << QStringList{"--lose-uploads"} << false << true;
        QTest::newRow("device stops after one block") << QStringList{"--lose-uploads"} << true << false;
        // The device's own failure report stands for itself.
        QTest::newRow("device cannot reach the server")
            << QStringList{"--tftp-port", QString::number(simtest::freeUdpPort())} << false << false;
    }

    void undeliveredBackupFailsAndKeepsTheOlderOne()
    {
        QFETCH(QStringList, deviceArgs);
        QFETCH(bool, stalls);
        QFETCH(bool, diagnosed);
        // Rows without a port of their own get the screen's port. The third row gives the device
        // an unused port, so its transfer never reaches the screen.
        if (!deviceArgs.contains("--tftp-port"))
            deviceArgs << "--tftp-port" << QString::number(m_tftpPort);
        simtest::Simulator device(deviceArgs);
        QVERIFY2(device.start(), qPrintable(device.error()));
        pointAt(device);
        // A folder of its own, so the listing below sees only this test's files.
        QTemporaryDir folder;
        const QString path = folder.filePath("old.kcf");
        // An older backup that a failed transfer must leave as it was.
        QVERIFY(writeFile(path, "older backup\n"));
        TFM_CfgFile screen;
        screen.ArrivalWait = 3000; // a short wait for the test; the default is far longer

        backUpTo(screen, path);
        // Once the device accepted the command, the notice stays up while the file is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!setsSince(device, 0).isEmpty() && setsSince(device, 0).last().mid(1) == upgradeSet(2).mid(1), 20000);
        if (setsSince(device, 0).last() == upgradeSet(2))
            QVERIFY(!screen.isEnabled());
        QUdpSocket stalled;
        // In the stalling row, a fake client starts writing the same name and stops after one
        // block, so the screen's server is left with a transfer that is never finished.
        if (stalls)
            QVERIFY(startStalledUpload(stalled, m_tftpPort, "old.kcf"));
        // value(0) is an empty pair until a box appears, so this waits for an error box in first
        // place.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->Boxes().value(0), (QPair<QString, QString>{"ERROR", kNotSaved}), 20000);
        QVERIFY(screen.isEnabled());
        QCOMPARE(readFile(path), QByteArray("older backup\n"));
        // No partial file remains beside the older backup. QTRY_ gives any removal time to finish.
        QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"old.kcf"}));
        QTest::qWait(200);
        // Only the row whose device acknowledges and never connects adds a second box, the
        // diagnosis.
        QCOMPARE(m_dialogs->Boxes().size(), diagnosed ? 2 : 1);
        if (diagnosed) {
            // Told when the device says it is done, not only once the connection wait is over.
            // The time told is the time waited since the command: the file's wait and a little.
            const QString port = QString::number(m_tftpPort);
            const QRegularExpressionMatch told =
                QRegularExpression("^The device did not connect to the TFTP server at 127\\.0\\.0\\.1 port " + port
                                   + " within (\\d+) seconds\\. Likely causes: a firewall on this PC blocks UDP to port "
                                   + port + "; the PC address 127\\.0\\.0\\.1 is on another network than the device's; "
                                   "UDP port " + port + " is not available on this PC\\.$")
                    .match(m_dialogs->BoxTexts()[1]);
            QVERIFY2(told.hasMatch(), qPrintable(m_dialogs->BoxTexts()[1]));
            // With ArrivalWait at 3000 ms, the reported wait must be between 3 and 5 seconds.
            QVERIFY2(told.captured(1).toInt() >= 3 && told.captured(1).toInt() <= 5, qPrintable(told.captured(1)));
        }
        QVERIFY2(device.stop(), qPrintable(device.error()));
    }
};

QTEST_MAIN(TestTFMCfgFile)
#include "tst_tfm_cfgfile.moc"
