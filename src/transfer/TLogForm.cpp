/*
 * Fetches the device's system log over SNMP and TFTP and shows it as a Time, Type and Message
 * table, and can tell the device to clear its log. Get Log first writes the PC address and log
 * file name to the device, then sends the get command; the device writes the file through the
 * screen's TFTP server into its incoming folder. OnTransfer tracks the write sessions and
 * GetLogComplete the command's answer. Decide acts only once both are in and no session runs: it
 * loads the file into a hidden list, cuts each line into the table with KxCutLogLine and keeps a
 * copy beside the program. m_state carries one fetch from BeginFetch to EndFetch, and Get Log
 * stays disabled meanwhile.
 */
#include "TLogForm.h"

#include "KxHostWindow.h"
#include "KxProgramFiles.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

#define LOG_ROOT "1.3.6.1.4.1.32473.2.5.9.5.4"

// Each option list ends with a null-named entry; selecting "get" or "clear" writes 1.
const KxIntOption kGetOptions[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const KxIntOption kClearOptions[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const KxOptionList &getOptions() { static const KxOptionList list(kGetOptions); return list; }
const KxOptionList &clearOptions() { static const KxOptionList list(kClearOptions); return list; }

// Each descriptor table ends with a null entry.
const KxSNMPVarDesc kFetch[] = {
    {LOG_ROOT ".4", "systemLogTFTPServerIPAddress", KxSyntax::IpAddress, KxAccess::ReadWrite},
    {LOG_ROOT ".5", "systemLogFileName", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {LOG_ROOT ".6", "systemLogGetLog", KxSyntax::Integer, KxAccess::ReadWrite, &getOptions()},
    {nullptr},
};
const KxSNMPVarDesc kGetLog[] = {
    {LOG_ROOT ".6", "systemLogGetLog", KxSyntax::Integer, KxAccess::ReadWrite, &getOptions()},
    {nullptr},
};
const KxSNMPVarDesc kClearLog[] = {
    {LOG_ROOT ".10", "systemLogClearLocalLog", KxSyntax::Integer, KxAccess::ReadWrite, &clearOptions()},
    {nullptr},
};

constexpr int kTimeout = 1000;  // hundredths of a second
constexpr int kDeviceWrites = 2; // a TFTP write request: the device delivers a file
constexpr int kBaseWidth = 478;  // the client width the button positions are given for

} // namespace

const QString TLogForm::LogFileName = QStringLiteral("LogFile.RD");

// Cuts a line of the form "time | ... [type] message": "12:00:01 | sys [WARN] disk full" gives
// time "12:00:01", type "WARN" and message " disk full" with its leading space. Without a bar the
// time is empty; without a ']' the type is empty and the message keeps the rest.
KxLogRow KxCutLogLine(const QString &line)
{
    KxLogRow row;
    QString rest = line;
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    row.time = rest.left(bar < 0 ? 0 : bar).trimmed();
    rest.remove(0, bar + 1);
    rest.remove(0, rest.indexOf(QLatin1Char('[')) + 1);
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    row.type = rest.left(close < 0 ? 0 : close);
    rest.remove(0, close + 1);
    row.message = rest;
    return row;
}

TLogForm::TLogForm(QWidget *parent)
    : KxTransferScreen(QStringLiteral("LogForm"), QStringLiteral("Status \\ Log"), parent)
{
    BuildControls();
    BuildRequests();
    // The copy of each delivered log is kept beside the program under LogFileName.
    m_logPath = KxBesideProgram(LogFileName);
    // Without a server the window stays open but fetches nothing.
    if (!StartServer(5000, [this](QObject *, const KxTFTPMsg &msg, bool &cancel) { OnTransfer(msg, cancel); }))
        return;
    if (m_incoming.isValid()) {
        // The server serves the incoming folder, so the device's log lands there.
        Guard([this] { Server()->Start(m_incoming.path(), TftpPort()); });
    } else {
        ShowStatus(QStringLiteral("Cannot create a folder for the log file."));
        return;
    }
    ShowStatus(QStringLiteral("Refresh..."));
    // A fetch starts as soon as the window opens.
    GetBtnClick();
}

TLogForm::~TLogForm()
{
    // Set first so a Decide queued before the shutdown returns without touching the view.
    m_closing = true;
    Shutdown({m_fetch, m_getLog, m_clearLog});
}

void TLogForm::BuildControls()
{
    StatusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_outer = new QWidget(this);
    m_outer->setObjectName(QStringLiteral("Panel1"));
    m_outer->setMinimumSize(kBaseWidth - 20, 260);
    auto *group = new QGroupBox(QStringLiteral("View Log"), m_outer);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The group box is placed inside m_outer by LayOut with a 10-pixel margin, not by a layout.
    m_inner = group;
    m_view = new QTreeWidget(group);
    m_view->setObjectName(QStringLiteral("ViewListView"));
    m_view->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Message")});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid);"
                                         " border-bottom: 1px solid palette(mid); }"));
    (new QVBoxLayout(group))->addWidget(m_view);
    Body()->addWidget(m_outer, 1);

    // The buttons sit in this panel without a layout; LayOut places them.
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("Panel2"));
    m_buttons->setFixedHeight(36);
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, m_buttons);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFixedWidth(96);
        return b;
    };
    // Created left to right, so the tab order reads them as they stand.
    m_clear = button(QStringLiteral("Clear"), "Clear_Btn");
    m_get = button(QStringLiteral("Get Log"), "GetBtn");
    m_close = button(QStringLiteral("Close"), "CloseBtn");
    Body()->addWidget(m_buttons);
    connect(m_clear, &QPushButton::clicked, this, &TLogForm::Clear_BtnClick);
    connect(m_get, &QPushButton::clicked, this, &TLogForm::GetBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A resize of either panel re-runs LayOut through eventFilter.
    m_outer->installEventFilter(this);
    m_buttons->installEventFilter(this);

    // These hidden controls hold the requests' values; m_lines holds the delivered log's raw lines
    // for ShowRows.
    m_server = AddHidden<QLineEdit>("ServerEdit");
    m_fileName = AddHidden<QLineEdit>("FileNameEdit");
    m_getCombo = AddHidden<QComboBox>("GetCoBox");
    m_clearCombo = AddHidden<QComboBox>("Bt_Clear");
    m_lines = AddHidden<QListWidget>("LBLog");
    resize(kBaseWidth + 142, 420);
}

void TLogForm::BuildRequests()
{
    Guard([this] {
        KxSNMPRequest2Edits *fetch = MakeRequest(kFetch, KxItemType::Scalars, 0, true, kTimeout, false);
        fetch->BindControl(0, QStringLiteral("%s"), m_server);
        fetch->BindControl(1, QStringLiteral("%s"), m_fileName);
        fetch->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { FetchComplete(e); };
        KxSNMPRequest2Edits *getLog = MakeRequest(kGetLog, KxItemType::Scalars, 0, true, kTimeout, false);
        getLog->BindControl(0, m_getCombo);
        getLog->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { GetLogComplete(e); };
        KxSNMPRequest2Edits *clear = MakeRequest(kClearLog, KxItemType::Scalars, 0, true, kTimeout, false);
        clear->BindControl(0, m_clearCombo);
        clear->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ClearComplete(e); };
        m_fetch = fetch;
        m_getLog = getLog;
        m_clearLog = clear;
    });
}

bool TLogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_outer || watched == m_buttons))
        LayOut();
    // The event is still passed on, so the base class's own filtering is kept.
    return KxTransferScreen::eventFilter(watched, event);
}

void TLogForm::LayOut()
{
    // A panel narrower or lower than 20 pixels gives the group a zero size rather than a negative
    // one.
    m_inner->setGeometry(10, 10, std::max(0, m_outer->width() - 20), std::max(0, m_outer->height() - 20));
    const int client = width();
    // Centres the buttons vertically in their panel.
    const int top = (m_buttons->height() - m_get->sizeHint().height()) / 2;
    auto place = [&](QPushButton *b, int share) {
        const int x = client * share / kBaseWidth; // whole pixels, cut
        b->move(m_buttons->mapFrom(this, QPoint(x, 0)).x(), top);
    };
    // Each button keeps its share of the base width: at a client width of 620, Clear goes to
    // 620*142/478 = 184, Get to 326 and Close to 477, each mapped into the panel's own
    // coordinates.
    place(m_get, 252);
    place(m_close, 368);
    place(m_clear, 142);
}

void TLogForm::GetBtnClick()
{
    ShowStatus(QStringLiteral("Refresh...!"));
    // File name and PC address are set anew for each fetch; an address that cannot be found stops
    // the fetch before any request.
    m_fileName->setText(LogFileName);
    m_server->clear();
    if (!Server() || !m_fetch)
        return;
    if (!FindLocalAddress(m_server)) {
        ShowStatus(QStringLiteral("No PC address on the device's network was found."));
        return;
    }
    BeginFetch();
    // If the first request cannot be sent, the fetch is closed at once so Get Log is enabled
    // again.
    if (!Guard([this] { m_fetch->SetFromControls(true, true); }))
        EndFetch();
}

void TLogForm::BeginFetch()
{
    // What an earlier fetch left is never taken for this one's delivery.
    QFile::remove(QDir(m_incoming.path()).filePath(LogFileName));
    m_state = Fetch();
    m_state.open = true;
    // A second fetch begun meanwhile would start this one's state afresh under it.
    m_get->setEnabled(false);
    ExpectDevice(m_server->text(), LogFileName, DeviceWrites);
}

void TLogForm::EndFetch()
{
    // Drops the expected delivery, closes the state and enables Get Log; used wherever a fetch
    // ends.
    ExpectNothing();
    m_state.open = false;
    m_get->setEnabled(true);
}

void TLogForm::FetchComplete(const KxSNMPError &error)
{
    if (error.Code != 0) {
        EndFetch();
        ShowStatus(error.Text);
        return;
    }
    // Server and file name are set on the device first; only then is the get command sent.
    KxSelectCommand(m_getLog, m_getCombo, QStringLiteral("get"));
    if (!Guard([this] { m_getLog->SetFromControls(true, true); }))
        EndFetch();
}

void TLogForm::GetLogComplete(const KxSNMPError &error)
{
    if (error.Code != 0) {
        EndFetch();
        ShowStatus(error.Text);
        return;
    }
    // A device that answers after its file has arrived is decided here; one that answers first is
    // decided when its last session ends.
    m_state.answered = true;
    Decide();
}

void TLogForm::OnTransfer(const KxTFTPMsg &msg, bool &cancel)
{
    // The window serves nothing to read and takes no other file than the log.
    if (msg.Operation != kDeviceWrites || msg.FileName != LogFileName) {
        cancel = true;
        return;
    }
    if (msg.Code == KxTFTPCode::Connected || msg.Code == KxTFTPCode::Transferring) {
        m_state.running.insert(msg.SessionNo);
        return;
    }
    m_state.running.remove(msg.SessionNo);
    // A write that finishes while no fetch is open is not counted.
    if (msg.Code == KxTFTPCode::Success && m_state.open)
        m_state.received = true;
    // Outcomes are shown from the event loop, never from inside a transfer's report.
    if (m_state.answered)
        QTimer::singleShot(0, this, &TLogForm::Decide);
}

void TLogForm::Decide()
{
    if (m_closing || !m_state.open || !m_state.answered || !m_state.running.isEmpty())
        return; // a delivery still under way decides when it ends
    QByteArray delivered;
    // A fetch fails when no session succeeded or the file cannot be read; an empty delivered file
    // still succeeds, with an empty table.
    if (!m_state.received || !LoadDelivered(delivered)) {
        // Rows of an earlier fetch would pass for this one's.
        m_view->clear();
        // Why the device never came goes to a message; the status line keeps "Get fail.".
        DiagnoseNow();
        EndFetch();
        ShowStatus(QStringLiteral("Get fail."));
        return;
    }
    EndFetch();
    ShowRows();
    // The rows are the device's log either way; the file beside the program may still be
    // an older one, and the user is told so.
    const QString failure = KeepDelivered(delivered);
    ShowStatus(failure.isEmpty() ? QStringLiteral("Get OK.")
                                 : QStringLiteral("Get OK, but the log could not be kept in %1: %2")
                                       .arg(QDir::toNativeSeparators(m_logPath), failure));
}

bool TLogForm::LoadDelivered(QByteArray &bytes)
{
    QFile file(QDir(m_incoming.path()).filePath(LogFileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // A read error fails the fetch and leaves m_lines as it was.
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringList lines;
    QTextStream in(bytes);
    // readLine strips both "\n" and "\r\n" endings, so each entry is one log line.
    while (!in.atEnd())
        lines << in.readLine();
    m_lines->clear();
    m_lines->addItems(lines);
    return true;
}

QString TLogForm::KeepDelivered(const QByteArray &bytes)
{
    // The served folder is left empty again whatever happens to the copy.
    const auto empty = qScopeGuard([this] { QFile::remove(QDir(m_incoming.path()).filePath(LogFileName)); });
    // Written beside the kept file and renamed over it: a reader sees the old log or
    // the new one, and a failure leaves the old one whole.
    QSaveFile kept(m_logPath);
    // Each step must succeed; the first to fail returns its error text, and an empty string means
    // the copy is kept.
    if (!kept.open(QIODevice::WriteOnly) || kept.write(bytes) != bytes.size() || !kept.commit())
        return kept.errorString();
    return QString();
}

void TLogForm::ShowRows()
{
    m_view->clear();
    for (int i = 0; i < m_lines->count(); ++i) {
        const QString line = m_lines->item(i)->text();
        // Blank lines give no row.
        if (line.isEmpty())
            continue;
        const KxLogRow row = KxCutLogLine(line);
        m_view->addTopLevelItem(new QTreeWidgetItem(QStringList{row.time, row.type, row.message}));
    }
    // Columns are sized to the new rows once all are added.
    for (int c = 0; c < m_view->columnCount(); ++c)
        m_view->resizeColumnToContents(c);
}

void TLogForm::Clear_BtnClick()
{
    // Without a built clear request the button does nothing.
    if (!m_clearLog)
        return;
    KxSelectCommand(m_clearLog, m_clearCombo, QStringLiteral("clear"));
    Guard([this] { m_clearLog->SetFromControls(true, true); });
}

void TLogForm::ClearComplete(const KxSNMPError &error)
{
    // The list is emptied only once the device has emptied its log.
    if (error.Code != 0) {
        ShowStatus(error.Text);
        return;
    }
    // Only the shown table is emptied; the copy kept beside the program stays.
    m_view->clear();
}
