/*
 * Backs up the device's configuration to a .kcf file on the PC and restores one from it, by SNMP
 * commands that make the device fetch or deliver the file through the screen's TFTP server. A
 * restore (OK) sends the address request, then the Get transfer command, and at once the
 * Configsave upgrade command. It closes its notice when the transfer command completes. A backup
 * (Upload) sends the address and Put commands, and only when Put succeeds does it send
 * configSetting. Its outcome waits on both that command's answer and the server's reports on the
 * file; m_backup holds that state, and OnTransfer, the completion handlers and both timers feed
 * DecideBackup, which reports once and closes the backup.
 */
#include "TFM_CfgFile.h"

#include "TFM_Waiting.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kFilter = QStringLiteral(".kcf document (*.kcf);;All Files (*)");
const QString kSaved = QStringLiteral("The configuration file saved successfully!");
const QString kNotSaved = QStringLiteral("Fail to save the configuration file!");
// A TFTP write request: the device delivers a file to the PC.
constexpr int kDeviceWrites = 2;

} // namespace

TFM_CfgFile::TFM_CfgFile(QWidget *parent)
    : KxTransferScreen(QStringLiteral("FM_CfgFile"), QStringLiteral("Tools \\ Configuration File"), parent)
{
    BuildGroups();
    m_tfpSrv = AddHidden<QLineEdit>("Ed_TfpSrv");
    m_tfpCom = AddHidden<QComboBox>("CB_TfpCom");
    m_upgCom = AddHidden<QComboBox>("CB_UpgCom");
    // Labels of the device's own form that carry nothing; kept so every control can be
    // found by its name.
    for (const char *name : {"La_TftpSrv", "La_UpComm", "La_UpgrdComm"})
        AddHidden<QLabel>(name);
    // Both timers end in DecideBackup. m_arrival fires after ArrivalWait when no file has come;
    // m_decide, at zero interval, fires one event-loop turn after a transfer report, and
    // restarting it before it fires still gives a single call.
    m_arrival.setSingleShot(true);
    m_decide.setSingleShot(true);
    m_decide.setInterval(0);
    connect(&m_arrival, &QTimer::timeout, this, &TFM_CfgFile::DecideBackup);
    connect(&m_decide, &QTimer::timeout, this, &TFM_CfgFile::DecideBackup);
    BuildRequests();
    // Every server report goes to OnTransfer, and the bool the server passes is left as it is.
    StartServer(300, [this](QObject *, const KxTFTPMsg &msg, bool &) { OnTransfer(msg); });
    // ArrivalWait only grows, never shrinks: a template Timeout of 400 with 10 Retries gives
    // 40000, which replaces 30000, while 200 with 5 gives 10000 and 30000 stays.
    if (Server())
        ArrivalWait = std::max(ArrivalWait, 10 * Server()->Template().Timeout * Server()->Retries);
}

TFM_CfgFile::~TFM_CfgFile()
{
    // Set first, so a DecideBackup call that fires while the requests shut down returns without
    // showing a message.
    m_closing = true;
    Shutdown({m_address, m_transfer, m_upgrade});
    // A notice still up is closed so the wait cursor it set is restored.
    if (m_notice)
        CloseNotice();
}

void TFM_CfgFile::BuildGroups()
{
    // Builds one group box with a caption, path edit, Browse and OK button on one grid row and
    // returns the edit; the buttons are reached later only through the object names given here.
    auto group = [this](const char *name, const QString &title, const QString &caption, const char *editName,
                        const char *browseName, const char *okName) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        auto *grid = new QGridLayout(box);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(editName));
        edit->setMinimumWidth(260);
        auto *browse = new QPushButton(QStringLiteral("Browse"), box);
        browse->setObjectName(QLatin1String(browseName));
        auto *ok = new QPushButton(QStringLiteral("OK"), box);
        ok->setObjectName(QLatin1String(okName));
        grid->addWidget(new QLabel(caption, box), 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(browse, 0, 2);
        grid->addWidget(ok, 0, 3);
        Body()->addWidget(box);
        return edit;
    };
    m_upgFile = group("GB_UpdateFile", QStringLiteral("Update Configuration File "), QStringLiteral("Update File"),
                      "Ed_UpgFile", "Bt_Browse", "Bt_OK");
    auto *between = new QLabel(QStringLiteral("Download Configuration File "), this);
    between->setObjectName(QStringLiteral("Label1"));
    Body()->addWidget(between);
    m_saveFile = group("GB_SaveFile", QStringLiteral("Load Settings to Local Hard Drive"), QStringLiteral("Save File"),
                       "Ed_SaveFile", "Bt_SavBrw", "Bt_Upload");
    // Filled only by the save dialog.
    m_saveFile->setReadOnly(true);
    m_saveFile->setStyleSheet(QStringLiteral("background: palette(button)"));
    Body()->addStretch();
    // findChild finds each button by the name given in the group lambda, so those names must stay
    // unique among the screen's children.
    connect(findChild<QPushButton *>("Bt_Browse"), &QPushButton::clicked, this, &TFM_CfgFile::Bt_BrowseClick);
    connect(findChild<QPushButton *>("Bt_OK"), &QPushButton::clicked, this, &TFM_CfgFile::Bt_OKClick);
    connect(findChild<QPushButton *>("Bt_SavBrw"), &QPushButton::clicked, this, &TFM_CfgFile::Bt_SavBrwClick);
    connect(findChild<QPushButton *>("Bt_Upload"), &QPushButton::clicked, this, &TFM_CfgFile::Bt_UploadClick);
}

void TFM_CfgFile::BuildRequests()
{
    // The three requests are stored only after all were made; when Guard reports a failure they
    // stay null, and both upload buttons then do nothing.
    const bool built = Guard([this] {
        KxSNMPRequest2Edits *address = MakeRequest(AddressObjects(), KxItemType::Scalars, 0, false, 10000, false);
        address->BindControl(0, QStringLiteral("%s"), m_tfpSrv);
        // Index 1 sends whatever m_upgFile holds as the file name, which is why both upload
        // handlers put the served name into that edit before this request is sent.
        address->BindControl(1, QStringLiteral("%s"), m_upgFile);
        KxSNMPRequest2Edits *transfer = MakeRequest(TransferCommandObjects(), KxItemType::Scalars, 0, true, 10000);
        transfer->BindControl(0, m_tfpCom);
        transfer->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) {
            TransferCommandComplete(e);
        };
        KxSNMPRequest2Edits *upgrade = MakeRequest(UpgradeCommandObjects(), KxItemType::Scalars, 0, true, 30000, false);
        upgrade->BindControl(0, m_upgCom);
        upgrade->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) {
            UpgradeCommandComplete(e);
        };
        m_address = address;
        m_transfer = transfer;
        m_upgrade = upgrade;
    });
    if (!built)
        m_address = m_transfer = m_upgrade = nullptr;
}

void TFM_CfgFile::Bt_BrowseClick()
{
    const QString path = Dialogs().OpenFileName(this, QString(), QString(), kFilter);
    if (path.isEmpty())
        return;
    // Choosing a file to restore empties the save path.
    m_saveFile->clear();
    m_upgFile->setText(path);
}

void TFM_CfgFile::Bt_SavBrwClick()
{
    const QString path = Dialogs().SaveFileName(this, QString(), QString(), kFilter);
    if (!path.isEmpty())
        m_saveFile->setText(path);
}

void TFM_CfgFile::ShowNotice()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_notice = TFM_Waiting::ShowNotice(this, QStringLiteral("Please wait..."),
                                       QStringLiteral("The settings are saving and taking effect."), QString());
    FollowIn(m_notice);
}

void TFM_CfgFile::CloseNotice()
{
    if (!m_notice)
        return;
    TFM_Waiting::CloseNotice(this, m_notice);
    m_notice = nullptr;
    QApplication::restoreOverrideCursor();
}

void TFM_CfgFile::Bt_OKClick()
{
    const QString path = m_upgFile->text();
    if (path.isEmpty()) {
        Warn(QStringLiteral("Empty file is not accepted."));
        return;
    }
    // The extension test ignores case and looks anywhere in the path: "a.KCF" and "a.kcf.old" both
    // pass, "a.txt" does not.
    if (!QFileInfo(path).isFile() || !path.toUpper().contains(QLatin1String(".KCF"))) {
        Warn(QStringLiteral("File format error! Please try again!"));
        return;
    }
    if (!m_transfer)
        return;
    const std::optional<QString> name = ServeFolderOf(path, m_tfpSrv);
    // With no served name nothing is sent and no notice is shown.
    if (!name)
        return;
    // The edit holds the served name only while the address request reads it; the chosen path is
    // put back at the end.
    m_upgFile->setText(*name);
    // Cleared so both completion handlers take the restore's branch.
    m_backupMode = false;
    ShowNotice();
    // The device's read of the served name is announced before any command goes out.
    ExpectDevice(m_tfpSrv->text(), *name, DeviceReads);
    Guard([this] { m_address->SetFromControls(true, true); });
    KxSelectCommand(m_transfer, m_tfpCom, QStringLiteral("Get"));
    Guard([this] { m_transfer->SetFromControls(true, true); });
    // At once: the device takes both commands in the order they were sent.
    KxSelectCommand(m_upgrade, m_upgCom, QStringLiteral("Configsave"));
    Guard([this] { m_upgrade->SetFromControls(true, true); });
    m_upgFile->setText(path);
}

void TFM_CfgFile::Bt_UploadClick()
{
    const QString path = m_saveFile->text();
    if (path.isEmpty()) {
        Warn(QStringLiteral("Empty file is not accepted."));
        return;
    }
    if (!m_transfer)
        return;
    std::optional<QString> name = ServeFolderOf(path, m_tfpSrv);
    if (!name)
        return;
    // The same case-blind test as a restore: "backup" becomes "backup.kcf", while "backup.KCF" is
    // kept as it is.
    if (!name->toUpper().contains(QLatin1String(".KCF")))
        *name += QStringLiteral(".kcf");
    // The address request sends this name as the file the device writes; the edit is emptied
    // afterwards rather than restored.
    m_upgFile->setText(*name);
    ShowNotice();
    ExpectDevice(m_tfpSrv->text(), *name, DeviceWrites);
    Guard([this] { m_address->SetFromControls(true, true); });
    KxSelectCommand(m_transfer, m_tfpCom, QStringLiteral("Put"));
    // Backup state is set up before the Put command is sent, so its completion and any transfer
    // report find the backup open and named; an arrival timer left from an earlier backup is
    // stopped first.
    m_backupMode = true;
    m_arrival.stop();
    m_backup = Backup();
    m_backup.open = true;
    m_backup.name = *name;
    Guard([this] { m_transfer->SetFromControls(true, true); });
    m_upgFile->clear();
}

// Closes the backup and reports it once; with nothingArrived the cause is diagnosed at once,
// otherwise the expected delivery is dropped.
void TFM_CfgFile::Failed(bool nothingArrived)
{
    m_backup.open = false;
    m_arrival.stop();
    CloseNotice();
    Dialogs().MessageBox(this, kNotSaved, QStringLiteral("ERROR"));
    if (nothingArrived)
        DiagnoseNow();
    else
        ExpectNothing();
}

void TFM_CfgFile::TransferCommandComplete(const KxSNMPError &error)
{
    // A backup keeps its notice up until the file is in or given up.
    if (!m_backupMode) {
        CloseNotice();
        return;
    }
    if (error.Code != 0) {
        Failed();
        return;
    }
    // Put succeeded, so the upgrade command now asks the device to write its settings.
    KxSelectCommand(m_upgrade, m_upgCom, QStringLiteral("configSetting"));
    bool issued = false;
    Guard([&] { issued = m_upgrade->SetFromControls(true, true); });
    // A send that did not go out fails the backup only while it is still open, so a failure
    // already reported is not shown again.
    if (!issued && m_backup.open)
        Failed();
}

void TFM_CfgFile::UpgradeCommandComplete(const KxSNMPError &error)
{
    if (!m_backupMode) {
        if (error.Code != 0)
            Failed();
        return;
    }
    if (!m_backup.open)
        return; // already reported
    if (error.Code != 0) {
        Failed();
        return;
    }
    // The device has accepted; the arrival timer starts only when no file has come yet, and
    // DecideBackup settles it at once when one has.
    m_backup.commandDone = true;
    if (!m_backup.received)
        m_arrival.start(ArrivalWait);
    DecideBackup();
}

void TFM_CfgFile::OnTransfer(const KxTFTPMsg &msg)
{
    // Only reports on the open backup's own file, written by the device, count; anything else
    // leaves the backup as it is.
    if (!m_backup.open || msg.Operation != kDeviceWrites || msg.FileName != m_backup.name)
        return;
    // Sessions under way are tracked so that no decision is taken while one is still writing.
    if (msg.Code == KxTFTPCode::Connected || msg.Code == KxTFTPCode::Transferring) {
        m_backup.running.insert(msg.SessionNo);
        return;
    }
    // Any other code ends the session: Success marks the file received, a negative code marks it
    // failed, and other codes change neither.
    m_backup.running.remove(msg.SessionNo);
    if (msg.Code == KxTFTPCode::Success)
        m_backup.received = true;
    else if (msg.Code < 0)
        m_backup.failed = true;
    // Restarting the zero-interval timer folds several reports into one later DecideBackup call.
    m_decide.start();
}

void TFM_CfgFile::DecideBackup()
{
    // A closed backup or a closing screen makes every later call a no-op, so a late timer or
    // report shows nothing.
    if (!m_backup.open || m_closing)
        return;
    const bool idle = m_backup.running.isEmpty();
    // Success needs both the file and the device's answer; a file that comes before the answer
    // waits for UpgradeCommandComplete.
    if (m_backup.received && m_backup.commandDone) {
        m_backup.open = false;
        m_arrival.stop();
        CloseNotice();
        Dialogs().MessageBox(this, kSaved, QStringLiteral("OK"));
    } else if (!m_backup.received && idle
               && (m_backup.failed || (m_backup.commandDone && !m_arrival.isActive()))) {
        // Failure waits until no session runs, then needs a failed session or an accepted command
        // whose arrival time has run out. Example: command done, timer expired, no session seen,
        // failed false gives Failed(true) and a diagnosis; a failed session gives Failed(false).
        Failed(!m_backup.failed);
    }
}
