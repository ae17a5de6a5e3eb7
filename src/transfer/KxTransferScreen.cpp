/*
 * Gives the file-moving screens a TFTP server of their own and follows one expected transfer at a
 * time. StartServer creates the server and routes each relayed status record through Observe
 * before the screen's own handler. ServeFolderOf points the server at the chosen file's folder,
 * and ExpectDevice names that file and starts the connect timer. Observe keeps the progress line
 * of the current waiting dialog and concludes the expected transfer once, which defers
 * TransferEnded to the event loop. Shutdown detaches the handler and stops the server before the
 * screen goes away.
 */
#include "KxTransferScreen.h"

#include "KxErrors.h"
#include "TFM_Waiting.h"
#include "KxHostWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

namespace {

#define TFTP_ROOT "1.3.6.1.4.1.32473.2.5.9.4.3.2"

// Each option table ends with a null-named entry and is wrapped once in a function-local static
// KxOptionList, so the descriptor tables below can point at it.
const KxIntOption kTransferCommands[] = {{2, "Get"}, {3, "Put"}, {4, "Nothing"}, {0, nullptr}};
const KxIntOption kUpgradeCommands[] = {
    {1, "Firmwareupdate"}, {2, "configSetting"}, {3, "Configsave"}, {4, "Reboot"},
    {6, "Nothing"}, {7, "certificateFileUpdate"}, {8, "keyFileUpdate"}, {0, nullptr}};
const KxOptionList &transferCommands() { static const KxOptionList list(kTransferCommands); return list; }
const KxOptionList &upgradeCommands() { static const KxOptionList list(kUpgradeCommands); return list; }

// Each descriptor table ends with a {nullptr} entry; all identifiers share the root and differ
// only in the last number.
const KxSNMPVarDesc kAddress[] = {
    {TFTP_ROOT ".1", "tftpServerIPAddress", KxSyntax::IpAddress, KxAccess::ReadWrite},
    {TFTP_ROOT ".2", "tftpRemoteFileName", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};
const KxSNMPVarDesc kTransferCommand[] = {
    {TFTP_ROOT ".4", "tftpcommand", KxSyntax::Integer, KxAccess::ReadWrite, &transferCommands()},
    {nullptr},
};
const KxSNMPVarDesc kUpgradeCommand[] = {
    {TFTP_ROOT ".5", "tftpUpgradeSettingCommand", KxSyntax::Integer, KxAccess::ReadWrite, &upgradeCommands()},
    {nullptr},
};

} // namespace

const KxSNMPVarDesc *KxTransferScreen::AddressObjects() { return kAddress; }
const KxSNMPVarDesc *KxTransferScreen::TransferCommandObjects() { return kTransferCommand; }
const KxSNMPVarDesc *KxTransferScreen::UpgradeCommandObjects() { return kUpgradeCommand; }

// The default leaves the application's event loop with code 1; StartServer calls it only when it
// is non-empty, so tests can replace or clear it.
std::function<void()> KxTransferScreen::EndModule = [] { QCoreApplication::exit(1); };
int KxTransferScreen::ConnectWaitMs = 20000;

KxTransferScreen::KxTransferScreen(const QString &objectName, const QString &caption, QWidget *parent)
    : KxScreen(objectName, caption, parent)
{
    m_connectWait.setSingleShot(true);
    connect(&m_connectWait, &QTimer::timeout, this, &KxTransferScreen::NoConnection);
    m_ended.setSingleShot(true);
    // A zero interval runs TransferEnded on the next event loop pass, never inside the server's
    // report that concluded the transfer.
    m_ended.setInterval(0);
    connect(&m_ended, &QTimer::timeout, this, [this] { TransferEnded(); });
}

KxTransferScreen::~KxTransferScreen() = default;

quint16 KxTransferScreen::TftpPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("RWN3460_TFTP_PORT", &ok);
    // An unset, non-numeric, zero, negative or too large value falls back to 69; for example
    // "70000" gives 69.
    return ok && port > 0 && port <= 65535 ? quint16(port) : quint16(69);
}

bool KxTransferScreen::StartServer(int timeout, KxTFTPHandler handler)
{
    try {
        // Kept in m_server only once Start succeeds; when Start throws, the unique_ptr deletes the
        // half-made server.
        auto server = std::make_unique<KxTFTPServer>(this);
        server->SetTimeout(timeout, 3);
        server->SetOnMessage(
            [this, handler = std::move(handler)](QObject *owner, const KxTFTPMsg &msg, bool &cancel) {
                // Observe runs first, so progress and outcome are already current when the
                // screen's handler hears the record.
                Observe(msg);
                if (handler)
                    handler(owner, msg, cancel);
            },
            this);
        // An empty folder: Name refuses every transfer until ServeFolderOf sets a real one.
        server->Start(QString(), TftpPort());
        m_server = std::move(server);
        return true;
    } catch (const KxException &e) {
        Dialogs().ShowMessage(this, QStringLiteral("TFTP Service Init Error:") + e.Text());
        if (EndModule)
            EndModule();
    }
    return false;
}

std::optional<QString> KxTransferScreen::ServeFolderOf(const QString &path, QLineEdit *serverEdit)
{
    // Cleared first, so the edit stays empty on every failure; FindLocalAddress fills it when it
    // finds a PC address.
    serverEdit->clear();
    if (!m_server || !FindLocalAddress(serverEdit))
        return std::nullopt;
    // For "/tmp/fw.bin" the folder is "/tmp" and "fw.bin" is returned; "fw.bin" alone has no slash
    // and is refused.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        Warn(QStringLiteral("The file path is error."));
        return std::nullopt;
    }
    // A file in the root folder: its folder is "/", not the empty current folder. A
    // relative folder would be served from the program's working folder.
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    if (QDir::isRelativePath(folder)) {
        Warn(QStringLiteral("The file path is error."));
        return std::nullopt;
    }
    try {
        // With the service already reached, Start only changes the folder; it throws only when the
        // service has to be reached again.
        m_server->Start(folder, TftpPort());
    } catch (const KxException &e) {
        ShowStatus(e.Text());
        return std::nullopt;
    }
    serverEdit->setText(serverEdit->text().trimmed());
    return path.mid(slash + 1);
}

void KxTransferScreen::Warn(const QString &text)
{
    Dialogs().MessageBox(this, text, QStringLiteral("Warning"));
}

void KxTransferScreen::Wait(const QString &text, int countdown)
{
    // The dialog lives on the stack; m_waiting is a QPointer, so it turns null when the dialog is
    // destroyed after RunModal returns.
    TFM_Waiting waiting(this);
    waiting.SetLines(text, QString());
    waiting.Countdown = countdown;
    waiting.SendRestartCommand = false;
    if (!m_progress.isEmpty())
        waiting.SetProgress(m_progress);
    m_waiting = &waiting;
    Dialogs().RunModal(&waiting);
}

// The device's addresses as the main window knows them: the one this module manages and
// its LAN address.
static QStringList DeviceAddresses()
{
    KxHostWindow *host = HostWindow();
    return host ? QStringList{host->DeviceAddress(), host->LanAddress()} : QStringList();
}

void KxTransferScreen::ExpectDevice(const QString &pcAddress, const QString &fileName, Direction direction)
{
    // Any earlier pinhole is closed first, so at most one transfer is named at a time. When Name
    // fails, m_transfer stays 0 but the timer still runs, so a device that never comes is still
    // reported.
    Withdraw();
    if (m_server)
        m_transfer = m_server->Name(DeviceAddresses(), fileName, direction);
    m_expectedAddress = pcAddress;
    m_expectedFile = fileName;
    m_failureText.clear();
    m_failureTold = false;
    m_outcome = Outcome::Pending;
    m_connectWait.start(ConnectWaitMs);
    // Measures the real wait for DiagnoseNow, which may report before ConnectWaitMs has passed.
    m_expectClock.start();
    if (m_server)
        m_progress = QStringLiteral("waiting for the device to connect to %1 port %2").arg(pcAddress).arg(m_server->Port());
    if (m_waiting)
        m_waiting->SetProgress(m_progress);
}

void KxTransferScreen::Withdraw()
{
    if (m_server && m_transfer != 0)
        m_server->Withdraw(m_transfer);
    m_transfer = 0;
}

void KxTransferScreen::ExpectNothing()
{
    Withdraw();
    m_connectWait.stop();
    m_outcome = Outcome::None;
}

void KxTransferScreen::DiagnoseNow()
{
    // Only while the first connection is awaited: a Connected record stops the timer, and a
    // concluded transfer is no longer Pending.
    if (m_outcome != Outcome::Pending || !m_connectWait.isActive())
        return;
    m_connectWait.stop();
    TellNoConnection(int(m_expectClock.elapsed()));
}

void KxTransferScreen::FollowIn(TFM_Waiting *notice)
{
    m_waiting = notice;
    if (notice && !m_progress.isEmpty())
        notice->SetProgress(m_progress);
}

// The first end after the device was told to come decides; the owner hears of it from
// the event loop, never from inside the server's report.
void KxTransferScreen::Conclude(Outcome outcome, const QString &failure)
{
    // The first conclusion wins; later records or timeouts for the same transfer change nothing.
    if (m_outcome != Outcome::Pending)
        return;
    m_outcome = outcome;
    m_failureText = failure;
    m_connectWait.stop();
    // The file went through: nothing more is served. After a failure the device may
    // still try again, until the user starts another transfer or closes the window.
    if (outcome == Outcome::Received)
        Withdraw();
    m_ended.start();
}

void KxTransferScreen::Observe(const KxTFTPMsg &msg)
{
    if (msg.Code == KxTFTPCode::Connected) {
        m_progress = QStringLiteral("the device is connected");
    } else if (msg.Code == KxTFTPCode::Transferring) {
        // A file the device reads has a known size, one it writes only when announced.
        const qint64 size = msg.FileSize;
        // For example 512 bytes of a 2048-byte file gives "512 of 2048 bytes (25%)"; the product
        // is computed in qint64.
        m_progress = size > 0 ? QStringLiteral("%1 of %2 bytes (%3%)")
                                    .arg(msg.TotalBytes).arg(size).arg(msg.TotalBytes * 100 / size)
                              : QStringLiteral("%1 bytes").arg(msg.TotalBytes);
    } else if (msg.Code == KxTFTPCode::Success) {
        m_progress = QStringLiteral("received");
    } else if (msg.Code < 0) {
        // Negative codes are failures, and their text becomes the progress line.
        m_progress = msg.Text;
    }
    if (m_waiting && !m_progress.isEmpty())
        m_waiting->SetProgress(m_progress);
    if (msg.Code == KxTFTPCode::Connected)
        m_connectWait.stop();
    // Records for other file names still update the progress line but never decide the outcome.
    const bool expected = m_outcome == Outcome::Pending && msg.FileName == m_expectedFile;
    if (expected && msg.Code == KxTFTPCode::Success)
        Conclude(Outcome::Received);
    else if (expected && msg.Code < 0)
        Conclude(Outcome::Failed, msg.Text);
    // A device that stops answering mid-transfer: how far it got tells a full flash or
    // a dropped link from a file that never started.
    if (msg.Code == KxTFTPCode::Timeout) {
        const QString text = QStringLiteral("The transfer of \"%1\" stalled after %2 bytes: the device %3 no more.")
                                 .arg(msg.FileName)
                                 .arg(msg.TotalBytes)
                                 .arg(msg.Operation == 1 ? QStringLiteral("acknowledged") : QStringLiteral("sent"));
        // Marks the failure as already explained, so the owner need not repeat the stall message.
        if (expected)
            m_failureTold = true;
        Stalled(text);
    }
}

void KxTransferScreen::Stalled(const QString &text)
{
    ShowStatus(text);
    Dialogs().ShowMessage(this, text);
}

void KxTransferScreen::NoConnection()
{
    TellNoConnection(ConnectWaitMs);
}

void KxTransferScreen::TellNoConnection(int waitedMs)
{
    if (!m_server)
        return;
    const QString port = QString::number(m_server->Port());
    const QString text =
        QStringLiteral("The device did not connect to the TFTP server at %1 port %2 within %3 seconds. "
                       "Likely causes: a firewall on this PC blocks UDP to port %2; the PC address %1 "
                       "is on another network than the device's; UDP port %2 is not available on this PC.")
            .arg(m_expectedAddress, port)
            .arg(qMax(1, (waitedMs + 500) / 1000));
    ShowStatus(text);
    // Set before Conclude, so FailureTold is already true when TransferEnded runs.
    m_failureTold = true;
    Dialogs().ShowMessage(this, text);
    Conclude(Outcome::Failed, text);
}

void KxTransferScreen::Shutdown(std::initializer_list<KxSNMPRequest2Edits *> requests)
{
    // Timers first, so neither NoConnection nor TransferEnded fires while Stop processes events.
    m_connectWait.stop();
    m_ended.stop();
    for (KxSNMPRequest2Edits *request : requests) {
        if (request)
            request->Request.Enabled = false;
    }
    if (m_server) {
        // Records that arrive while Stop waits reach neither Observe nor the screen's handler.
        m_server->SetOnMessage({}, nullptr);
        m_server->Stop();
        m_server.reset();
    }
}

void KxSelectCommand(KxSNMPRequest2Edits *request, QComboBox *box, const QString &text)
{
    // Expects variable 0 of the request to carry an option list, as the transfer and upgrade
    // command tables do.
    request->VarList()[0].OptionList->Select(box, text);
}
