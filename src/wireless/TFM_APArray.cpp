/*
 * Edits the device's AP array settings and shows the arrays it hears and the current members. The
 * settings request binds the enable box, a hidden mode combo, the name and the password; the role
 * radio group is copied to and from that mode combo by index. Scanning runs in two steps: the scan
 * request writes the refresh entry, ScanWritten then walks the heard-array table into a hidden
 * list, and ListRead copies that list into the visible one. m_scanning blocks a second scan until
 * the walk ends. The members table is read once at build time by a New_req2Edit owned here.
 */
#include "TFM_APArray.h"

#include "KxDeviceObjects.h"
#include "KxMasked.h"
#include "KxRadioGroup.h"
#include "KxStations.h"
#include "New_req2Edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

#define ARRAY KX_DEVICE_ROOT ".3.11"

// Each option table pairs a device value with its text and ends in an entry with null text.
const KxIntOption kStatus[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const KxIntOption kMode[] = {{1, "master"}, {2, "masterbackup"}, {3, "slave"}, {0, nullptr}};
const KxIntOption kScan[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
const KxIntOption kRole[] = {{1, "Master"}, {2, "Masterbackup"}, {3, "Slave"}, {0, nullptr}};

const KxOptionList &statuses() { static const KxOptionList l(kStatus); return l; }
const KxOptionList &modes() { static const KxOptionList l(kMode); return l; }
const KxOptionList &scans() { static const KxOptionList l(kScan); return l; }
const KxOptionList &roles() { static const KxOptionList l(kRole); return l; }

// Setting indexes kSettings rows in order and serves as the binding index, so the enum and the
// table must keep the same order; Password is row 3.
enum Setting { Status, Mode, Name, Password };
const KxSNMPVarDesc kSettings[] = {
    {ARRAY ".1.1.1", "dot11APArrayStatus", KxSyntax::Integer, KxAccess::ReadWrite, &statuses()},
    {ARRAY ".1.1.2", "dot11APArrayModeSelect", KxSyntax::Integer, KxAccess::ReadWrite, &modes()},
    {ARRAY ".1.1.3", "dot11ApArrayName", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {ARRAY ".1.1.4", "dot11ApArrayPassword", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};
const KxSNMPVarDesc kScanObjects[] = {
    {ARRAY ".1.2.1.1.0", "dot11ApArrayScan", KxSyntax::Integer, KxAccess::ReadWrite, &scans()},
    {nullptr},
};
// The display names are the captions of the hidden list's columns.
#define HEARD ARRAY ".1.2.1.3.1.1"
// Heard follows kHeard's rows in order. ListRead reads cells by these indexes and leaves out
// HeardIndex, the key column.
enum Heard { HeardIndex, ArrayName, MasterIp, Mac, Masters, Backups, Slaves, Total };
const KxSNMPVarDesc kHeard[] = {
    {HEARD ".1", " ", KxSyntax::Integer, KxAccess::Key},
    {HEARD ".2", "Array Name", KxSyntax::DisplayString, KxAccess::ReadOnly},
    {HEARD ".3", "Master IP", KxSyntax::IpAddress, KxAccess::ReadOnly},
    {HEARD ".4", "MAC", KxSyntax::MacAddress, KxAccess::ReadOnly},
    {HEARD ".5", "Master", KxSyntax::Integer, KxAccess::ReadOnly},
    {HEARD ".6", "Backup Master", KxSyntax::Integer, KxAccess::ReadOnly},
    {HEARD ".7", "Slaver", KxSyntax::Integer, KxAccess::ReadOnly},
    {HEARD ".8", "Total", KxSyntax::Integer, KxAccess::ReadOnly},
    {nullptr},
};
#define MEMBER ARRAY ".2.1.1"
// The key and four read-only columns are walked, and BindListView fills the visible members list
// from them directly, with no hidden copy.
const KxSNMPVarDesc kMembers[] = {
    {MEMBER ".1", "dot11APArrayMeberListIndex", KxSyntax::Integer, KxAccess::Key},
    {MEMBER ".3", "dot11APArrayMeberListRole", KxSyntax::Integer, KxAccess::ReadOnly, &roles()},
    {MEMBER ".4", "dot11APArrayMeberListIP", KxSyntax::IpAddress, KxAccess::ReadOnly},
    {MEMBER ".5", "dot11APArrayMeberListMac", KxSyntax::MacAddress, KxAccess::ReadOnly},
    {MEMBER ".6", "dot11APArrayMeberListLoacation", KxSyntax::DisplayString, KxAccess::ReadOnly},
    {nullptr},
};

// Time-out given to every request here.
constexpr int kTimeout = 10000;
// Longest text that can be typed into the name and password fields.
constexpr int kMaxText = 32;
// Combo index selected before the scan write; in kScan's order it is the refresh entry.
constexpr int kRefreshItem = 1;

QTreeWidget *listView(QWidget *parent, const char *name, const QString &caption, const QStringList &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(caption);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    return list;
}

QGroupBox *listGroup(QWidget *parent, const QString &title, QTreeWidget *list)
{
    auto *group = new QGroupBox(title, parent);
    (new QVBoxLayout(group))->addWidget(list);
    return group;
}

} // namespace

TFM_APArray::TFM_APArray(QWidget *parent)
    : KxScreen(QStringLiteral("FM_APArray"), QStringLiteral("Advanced \\  AP Array"), parent)
{
    BuildControls();
    BuildRequests();
}

// Releases the member request while the whole screen, whose list and status bar it is bound to,
// still exists.
TFM_APArray::~TFM_APArray()
{
    m_membersRequest.reset();
}

void TFM_APArray::BuildControls()
{
    auto *array = new QGroupBox(QStringLiteral("AP Array"), this);
    auto *column = new QVBoxLayout(array);
    Body()->addWidget(array);
    m_enable = new QCheckBox(QStringLiteral("Enable AP Array "), this);
    m_enable->setObjectName(QStringLiteral("Chk_APArray"));
    m_enable->setAccessibleName(QStringLiteral("Enable AP Array"));
    column->addWidget(m_enable);

    auto *form = new QFormLayout;
    column->addLayout(form);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Ed_APArrayName"));
    m_name->setAccessibleName(QStringLiteral("AP Array name"));
    form->addRow(QStringLiteral("AP Array name "), m_name);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Ed_APArrayPW"));
    m_password->setAccessibleName(QStringLiteral("AP Array password"));
    KxMaskEdit(m_password);
    form->addRow(QStringLiteral("AP Array password "), m_password);
    m_role = new KxRadioGroup(this);
    m_role->setObjectName(QStringLiteral("RadioGroup1"));
    m_role->setAccessibleName(QStringLiteral("Role"));
    // These three items, in this order, stand for the mode combo's indexes 0 to 2. They are copied
    // across by index when the settings are read and when they are saved.
    m_role->setItems({QStringLiteral("Master"), QStringLiteral("Backup Master"), QStringLiteral("Slave")});
    m_role->setColumns(3);
    column->addWidget(m_role);
    auto *scanForm = new QFormLayout;
    column->addLayout(scanForm);

    m_connected = new QLabel(this);
    m_connected->setObjectName(QStringLiteral("Lb_ConnectStatus"));
    m_connected->setAccessibleName(QStringLiteral("Connection Status"));
    m_scan = new QPushButton(QStringLiteral("Scan"), this);
    m_scan->setObjectName(QStringLiteral("Bt_Scan"));
    m_scan->setAccessibleName(QStringLiteral("Scan AP Array List"));
    m_scan->setAutoDefault(false);
    scanForm->addRow(QStringLiteral("Connection Status"), m_connected);
    scanForm->addRow(QStringLiteral("Scan AP Array List "), m_scan);

    m_arrays = listView(this, "LV_ApArrayListUser", QStringLiteral("AP Array List"),
                        {QStringLiteral("Array name "), QStringLiteral("Master IP "), QStringLiteral("MAC "),
                         QStringLiteral("Master"), QStringLiteral("Backup Master"), QStringLiteral("Slave "),
                         QStringLiteral("Total   ")});
    m_members = listView(this, "LV_CurrentMem", QStringLiteral("Current Array Members"),
                         {QStringLiteral("Index "), QStringLiteral("Role"), QStringLiteral("IP address "),
                          QStringLiteral("MAC address "), QStringLiteral("Location ")});
    const int arrayWidths[] = {110, 105, 110, 55, 95, 50, 50};
    for (int c = 0; c < 7; ++c)
        m_arrays->setColumnWidth(c, arrayWidths[c]);
    const int memberWidths[] = {55, 95, 110, 120, 120};
    for (int c = 0; c < 5; ++c)
        m_members->setColumnWidth(c, memberWidths[c]);
    for (QTreeWidget *list : {m_arrays, m_members})
        list->setMinimumSize(590, 110);
    column->addWidget(listGroup(this, QStringLiteral("AP Array List "), m_arrays));
    column->addWidget(listGroup(this, QStringLiteral("Current Array Members "), m_members));

    m_save = AddButton(QStringLiteral("Save"), "Bt_ArraySave");
    m_save->setAccessibleName(m_save->text());

    // These hidden controls are what the requests bind to: the AP mode, the array mode that the
    // role is copied through, the scan command, and the raw heard-array rows.
    m_apMode = AddHidden<QComboBox>("Cbox_apmode");
    m_mode = AddHidden<QComboBox>("Cbox_ArrayMode");
    m_scanBox = AddHidden<QComboBox>("Cbox_Scan");
    m_heard = AddHidden<QTreeWidget>("LV_ApArrayList");

    connect(m_enable, &QCheckBox::toggled, this, &TFM_APArray::Chk_APArrayClick);
    connect(m_scan, &QPushButton::clicked, this, &TFM_APArray::Bt_ScanClick);
    connect(m_save, &QPushButton::clicked, this, &TFM_APArray::Bt_ArraySaveClick);
}

void TFM_APArray::BuildRequests()
{
    // Applied before any read so the fields start in step with the box. Later changes of the box
    // reach this rule through the toggled connection.
    ArrayEnableRule();
    const bool built = Guard([this] {
        KxSNMPRequest2Edits *apMode =
            MakeRequest(KxDevice::ApModeObjects(), KxItemType::Instance, 0, false, kTimeout, false);
        apMode->BindControl(0, m_apMode);
        bool read = false;
        Guard([&] { read = apMode->GetIntoControls(); });
        // An AP mode read at any index other than 0 disables the array outright: the box is
        // unchecked and locked, and the fields follow it. When the read fails, read stays false
        // and nothing is locked.
        if (read && m_apMode->currentIndex() != 0) {
            m_enable->setEnabled(false);
            m_enable->setChecked(false);
            ArrayEnableRule();
        }

        m_settings = MakeRequest(kSettings, KxItemType::Scalars, 0, false, kTimeout);
        m_settings->BindControl(Status, m_enable);
        m_settings->BindControl(Mode, m_mode);
        m_settings->BindControl(Name, QStringLiteral("%s"), m_name);
        m_settings->BindControl(Password, QStringLiteral("%s"), m_password);
        // The settings read has its own Guard, so a failure does not stop the build. m_mode then
        // keeps its index, and an index of -1 leaves the role unselected.
        Guard([this] { m_settings->GetIntoControls(); });
        if (m_mode->currentIndex() >= 0)
            m_role->setItemIndex(m_mode->currentIndex());

        m_scanRequest = MakeRequest(kScanObjects, KxItemType::Instance, 0, true, kTimeout);
        m_scanRequest->BindControl(0, m_scanBox);
        m_list = MakeRequest(kHeard, KxItemType::Table2, 1, true, kTimeout);
        m_list->BindListView(m_heard, true);

        m_membersRequest = std::make_unique<New_req2Edit>(this);
        m_membersRequest->VarList() = KxSNMPVarList(kMembers, KxItemType::Table2, 1);
        m_membersRequest->Request.Timeout = kTimeout;
        m_membersRequest->SetStatusBar(KxStatusTarget(StatusBar()));
        m_membersRequest->BindListView(m_members, true);
    });
    // Typing limits are set whether or not the build succeeded.
    KxSetTypingLimit(m_name, kMaxText);
    KxSetTypingLimit(m_password, kMaxText);
    // After a failed build, the request pointers that the handlers check are cleared and Scan and
    // Save are disabled, so both handlers return at once.
    if (!built) {
        m_membersRequest.reset();
        m_scanRequest = nullptr;
        m_settings = nullptr;
        m_scan->setEnabled(false);
        m_save->setEnabled(false);
        return;
    }
    // Completions are hooked only after a successful build. The member read is started last, once
    // its handler is in place.
    m_scanRequest->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ScanWritten(e); };
    m_list->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ListRead(e); };
    // MembersRead ignores the error and judges the connection only by whether any member row
    // exists; one or more rows show Connect.
    m_membersRequest->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &) { MembersRead(); };
    Guard([this] { m_membersRequest->GetIntoControls(); });
}

void TFM_APArray::ArrayEnableRule()
{
    const bool on = m_enable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_password, m_role, m_scan})
        w->setEnabled(on);
}

void TFM_APArray::Chk_APArrayClick()
{
    ArrayEnableRule();
}

void TFM_APArray::MembersRead()
{
    m_connected->setText(m_members->topLevelItemCount() > 0 ? QStringLiteral("Connect")
                                                            : QStringLiteral("Discsonnect"));
}

void TFM_APArray::Bt_ScanClick()
{
    // A list walked while another walk of it runs would mix the two readings' rows.
    if (!m_scanRequest || m_scanning)
        return;
    // m_scanning stays set from the scan write until ListRead runs, or until a step fails to
    // start.
    m_scanning = true;
    m_scanBox->setCurrentIndex(kRefreshItem);
    // A false Guard means the write was not sent, so no completion will clear the flag; it is
    // cleared here instead.
    if (!Guard([this] { m_scanRequest->SetFromControls(true, true); }))
        m_scanning = false;
}

// A refused scan is in the status line as the layer reported it; the list stays.
void TFM_APArray::ScanWritten(const KxSNMPError &error)
{
    if (error.Code != 0) {
        m_scanning = false;
        return;
    }
    // The list is walked only after a successful write. A walk that cannot be started clears the
    // flag at once.
    if (!Guard([this] { m_list->GetIntoControls(); }))
        m_scanning = false;
}

void TFM_APArray::ListRead(const KxSNMPError &error)
{
    // The flag is cleared first so that a failed walk still lets Scan start again. On error the
    // visible list keeps its previous rows.
    m_scanning = false;
    if (error.Code != 0)
        return;
    using KxStations::Cell;
    m_arrays->clear();
    for (int i = 0; i < m_heard->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_heard->topLevelItem(i);
        // Cells are taken by Heard index from ArrayName to Total, which gives the seven columns of
        // m_arrays' headers and drops the key column.
        auto *item = new QTreeWidgetItem(QStringList{
            Cell(m_list, row, ArrayName), Cell(m_list, row, MasterIp), Cell(m_list, row, Mac),
            Cell(m_list, row, Masters), Cell(m_list, row, Backups), Cell(m_list, row, Slaves),
            Cell(m_list, row, Total)});
        item->setCheckState(0, Qt::Unchecked);
        m_arrays->addTopLevelItem(item);
    }
    ShowStatus(QStringLiteral("Scan OK!"));
}

void TFM_APArray::Bt_ArraySaveClick()
{
    // Null after a failed build.
    if (!m_settings)
        return;
    // The role is the array's mode: written as a whole or not at all.
    if (RefuseUnread({m_settings}))
        return;
    // The role is copied into the mode combo by position. With no role chosen (-1), the mode keeps
    // the value that was read.
    if (m_role->itemIndex() >= 0)
        m_mode->setCurrentIndex(m_role->itemIndex());
    // The device hands its password out masked: a field still holding the mask (or
    // nothing) keeps the device's password.
    KxSNMPVariable &password = m_settings->VarList()[Password];
    // The access value is saved so the exclusion lasts only for this write. It is restored
    // afterwards with Excluded cleared, whatever it held before.
    const unsigned access = password.Access;
    if (IsMasked(m_password->text()))
        password.Access |= KxAccess::Excluded;
    bool saved = false;
    // Running the write inside Guard lets a failed write still reach the access restore below.
    Guard([this, &saved] { saved = m_settings->SetFromControls(true, true); });
    password.Access = access & ~KxAccess::Excluded;
    // The array list is read-only: a write of it would carry no variable, so none is sent.
    ShowStatus(saved ? QStringLiteral("Save OK!") : QStringLiteral("Save file!"));
}
