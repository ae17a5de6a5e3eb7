/*
 * Runs the internal RADIUS account screen: an add form, a visible list of names and statuses, and
 * two hidden controls. The account request only writes name, password, status and an add or delete
 * action; the list request reads the device table into a hidden tree, which KxEntryTable splits
 * into named entries and unnamed free slots. Changing a listed account sends a delete by its old
 * name, then from AccountWritten an add of the new values, with m_step recording which exchange is
 * outstanding. Every other successful write is followed by a list read, and ListRead then shows
 * the message held in m_told.
 */
#include "TFM_LRADIUSSer.h"

#include "KxAccessible.h"
#include "KxDeviceObjects.h"
#include "KxMasked.h"
#include "KxServiceKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

#define ROOT KX_DEVICE_ROOT

using namespace KxAccess;
using namespace KxSyntax;

// Each value equals its position, which the code relies on when it sets m_status and m_action by
// index.
const KxIntOption kOnOff[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const KxIntOption kActions[] = {{0, "Delete"}, {1, "Add"}, {0, nullptr}};
const KxOptionList &onOff() { static const KxOptionList l(kOnOff); return l; }
const KxOptionList &actions() { static const KxOptionList l(kActions); return l; }

// The OIDs are out of order on purpose: status is variable 2 and action variable 3, matching the
// bind indexes and the value order in Send.
const KxSNMPVarDesc kAccount[] = {
    {ROOT ".3.12.1.1", "dot11LocalRadiusUserName", DisplayString, ReadWrite},
    {ROOT ".3.12.1.2", "dot11LocalRadiusPassword", DisplayString, ReadWrite},
    {ROOT ".3.12.1.4", "dot11LocalRadiusNodeStatus", Integer, ReadWrite, &onOff()},
    {ROOT ".3.12.1.3", "dot11LocalRadiusAction", Integer, ReadWrite, &actions()},
    {nullptr},
};
const KxSNMPVarDesc kList[] = {
    {ROOT ".3.12.2.1.1.1", "dot11LocalRadiusnInfoIndex", Integer, Key | Readable},
    {ROOT ".3.12.2.1.1.2", "dot11LocalRadiusnInfoName", DisplayString, ReadOnly},
    {ROOT ".3.12.2.1.1.3", "dot11LocalRadiusInfoNodeStatus", Integer, ReadOnly, &onOff()},
    {ROOT ".3.12.2.1.1.4", "dot11InternalRadiusInfoPasswd", DisplayString, ReadOnly},
    {nullptr},
};
// Column variables of kList; variable 0, the index, is the key KxEntryTable uses by default.
enum ListVariable { ListName = 1, ListStatus = 2, ListPassword = 3 };

constexpr int kTimeout = 10000;
constexpr int kMaxName = 64;
// Bounds in octets, checked against the UTF-8 form of the password.
constexpr int kMinPassword = 8, kMaxPassword = 64;
constexpr int kEnable = 1;
const QString kWaring = QStringLiteral("Waring");

} // namespace

TFM_LRADIUSSer::TFM_LRADIUSSer(QWidget *parent)
    : KxScreen(QStringLiteral("FM_LRADIUSSer"), QStringLiteral("Advanced \\ Internal RADIUS Server"), parent)
{
    BuildForm();
    // One Guard covers both steps: if building the requests throws, no read is started and the
    // error shows in the status line.
    Guard([this] {
        BuildRequests();
        m_list->GetIntoControls();
    });
    m_status->setCurrentIndex(kEnable);
    m_name->setMaxLength(kMaxName);
}

TFM_LRADIUSSer::~TFM_LRADIUSSer() = default;

void TFM_LRADIUSSer::BuildForm()
{
    auto *outer = new QGroupBox(QStringLiteral("Internal RADIUS Server"), this);
    Body()->addWidget(outer);
    auto *column = new QVBoxLayout(outer);
    auto *addGroup = new QGroupBox(QStringLiteral("Add RADIUS Account "), outer);
    column->addWidget(addGroup);
    auto *form = new QFormLayout(addGroup);
    m_name = new QLineEdit(addGroup);
    m_name->setObjectName(QStringLiteral("Ed_Name"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_password = new QLineEdit(addGroup);
    m_password->setObjectName(QStringLiteral("Ed_PWD"));
    KxMaskEdit(m_password);
    form->addRow(QStringLiteral("Password"), m_password);
    m_status = new QComboBox(addGroup);
    m_status->setObjectName(QStringLiteral("Cbox_Status"));
    form->addRow(QStringLiteral("Status"), m_status);
    m_save = new QPushButton(QStringLiteral("Save"), addGroup);
    m_save->setObjectName(QStringLiteral("Bt_RadiusAdd"));
    m_save->setAutoDefault(false);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_save);
    form->addRow(saveRow);

    auto *caption = new QLabel(QStringLiteral("RADIUS Account list "), outer);
    column->addWidget(caption);
    m_users = KxReportList(outer, "LV_RadiusAccountListUser", {QStringLiteral("Name "), QStringLiteral("Status")},
                           caption->text());
    // The buddy ties the caption to the list for keyboard and assistive use.
    caption->setBuddy(m_users);
    column->addWidget(m_users);
    m_delete = new QPushButton(QStringLiteral("Delete"), outer);
    m_delete->setObjectName(QStringLiteral("Bt_RadiusDel"));
    m_delete->setAutoDefault(false);
    auto *deleteRow = new QHBoxLayout;
    deleteRow->addStretch();
    deleteRow->addWidget(m_delete);
    column->addLayout(deleteRow);

    // m_action carries the value bound to variable 3; m_accounts receives the whole table read.
    m_action = AddHidden<QComboBox>("Cbox_RadAction");
    m_accounts = AddHidden<QTreeWidget>("LV_RadiusAccountList");
    StatusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Named here, before the requests bind, and again by KxScreen on every show.
    KxNameControls(this);

    connect(m_save, &QPushButton::clicked, this, &TFM_LRADIUSSer::Bt_RadiusAddClick);
    connect(m_delete, &QPushButton::clicked, this, &TFM_LRADIUSSer::Bt_RadiusDelClick);
    connect(m_users, &QTreeWidget::itemSelectionChanged, this, &TFM_LRADIUSSer::LV_RadiusAccountListUserSelect);
}

void TFM_LRADIUSSer::BuildRequests()
{
    const QString text = QStringLiteral("%s");
    // Never read: every write gives its values itself.
    m_account = MakeRequest(kAccount, KxItemType::Scalars, 0, true, kTimeout);
    m_account->BindControl(0, text, m_name);
    m_account->BindControl(1, text, m_password);
    m_account->BindControl(2, m_status);
    m_account->BindControl(3, m_action);
    m_account->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { AccountWritten(e); };
    m_list = MakeRequest(kList, KxItemType::Table, 1, true, kTimeout);
    m_list->BindListView(m_accounts, true);
    m_list->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ListRead(e); };
    // A row with a non-empty name is an entry and one with an empty name a free slot, so every row
    // falls into exactly one of the two lists.
    auto named = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return !t.Cell(row, ListName).isEmpty(); };
    auto unnamed = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return t.Cell(row, ListName).isEmpty(); };
    m_table = std::make_unique<KxEntryTable>(m_list, named, unnamed);
}

bool TFM_LRADIUSSer::Refuse(QLineEdit *field, const QString &text, bool empty)
{
    Dialogs().MessageBox(this, text, kWaring);
    // A duplicate add or a bad password clears the field, while a change to a taken name keeps it
    // for correction. The result is always false.
    if (empty)
        field->clear();
    field->setFocus();
    return false;
}

int TFM_LRADIUSSer::SelectedEntry() const
{
    const QList<QTreeWidgetItem *> picked = m_users->selectedItems();
    // -1 when nothing is picked; otherwise the position, which is also the entry number because
    // ListRead fills m_users in entry order.
    return picked.isEmpty() ? -1 : m_users->indexOfTopLevelItem(picked.first());
}

// The device tells accounts apart without regard to case, as a login does.
bool TFM_LRADIUSSer::NameTaken(const QString &name, int except) const
{
    // except skips the entry being changed, so renaming "alice" to "Alice" passes, while adding
    // "Alice" beside "alice" is refused; -1 skips none.
    for (int e = 0; e < m_table->Rows().Count(); ++e)
        if (e != except && m_table->Cell(m_table->Entry(e), ListName).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFM_LRADIUSSer::LV_RadiusAccountListUserSelect()
{
    const int entry = SelectedEntry();
    const QTreeWidgetItem *row = m_table->Entry(entry);
    // With no device row behind the pick, the fields are left untouched.
    if (!row)
        return;
    m_table->MakeCurrent(m_table->Rows().KeyOf(entry));
    m_name->setText(m_table->Cell(row, ListName));
    // The list shows the status as option text; an unknown text leaves the box as it was.
    const int status = m_status->findText(m_table->Cell(row, ListStatus));
    if (status >= 0)
        m_status->setCurrentIndex(status);
    m_password->setText(m_table->Cell(row, ListPassword));
}

bool TFM_LRADIUSSer::Send(const Account &account, bool add, Step step)
{
    // Index 1 is Add and 0 is Delete, per kActions.
    m_action->setCurrentIndex(add ? 1 : 0);
    // A delete goes by name: the secret travels only where the device needs it.
    QStringList values = {account.name, account.password, m_status->itemText(account.status), m_action->currentText()};
    // Without the password, the values line up with the three indexes "0,2,3" passed below.
    if (!add)
        values.removeAt(1);
    bool issued = false;
    m_step = step;
    // issued stays false when SetFromControls throws; Guard then shows the error.
    Guard([&] {
        issued = m_account->SetFromControls(false, false, add ? QStringLiteral("0,1,2,3") : QStringLiteral("0,2,3"),
                                            &values);
    });
    // Cleared again when nothing was sent, so no later answer is taken for this step.
    if (!issued)
        m_step = Step::None;
    // One exchange at a time: a second one would take over the first one's answer.
    m_save->setEnabled(!issued);
    m_delete->setEnabled(!issued);
    return issued;
}

void TFM_LRADIUSSer::Bt_RadiusAddClick()
{
    // Names and slots come from the list, so nothing is sent while its read failed or is still
    // running.
    if (!m_table->Usable()) {
        ShowStatus(m_table->Unread());
        return;
    }
    const QString name = m_name->text();
    const QString password = m_password->text();
    if (name.isEmpty()) {
        Refuse(m_name, QStringLiteral("Please input user name !"), true);
        return;
    }
    const int selected = SelectedEntry();
    // Checked before anything is written: a change must not delete an account it cannot
    // add again.
    if (NameTaken(name, selected)) {
        if (selected < 0)
            Refuse(m_name, QStringLiteral("Can't use the same name !"), true);
        else
            Refuse(m_name, QStringLiteral("The name has exist, please input username again!"), false);
        return;
    }
    // The device lists a password masked: added back as it reads, the mask would become
    // the account's password.
    if (IsMasked(password) && !password.isEmpty()) {
        Refuse(m_password, QStringLiteral("Please input the password again: the device does not show it."), true);
        return;
    }
    // The device counts octets, not characters.
    const qsizetype octets = password.toUtf8().size();
    // "pässword" has 8 characters but 9 octets and passes; any 7-octet password is refused.
    if (octets < kMinPassword || octets > kMaxPassword) {
        Refuse(m_password, QStringLiteral("The length of password should be 8~64 !"), true);
        return;
    }
    // Kept for the second half of a change, which AccountWritten sends once the delete succeeds.
    m_new = {name, password, m_status->currentIndex()};
    if (selected >= 0) {
        m_old = m_table->Cell(m_table->Entry(selected), ListName);
        // The delete carries the old name and no password. A failed send has already reset m_step
        // and re-enabled both buttons.
        Send({m_old, QString(), m_new.status}, false, Step::ChangeDelete);
    } else {
        if (!Send(m_new, true, Step::Add))
            ShowStatus(QStringLiteral("Save Fail!"));
    }
    // Cleared whatever happened; AccountWritten refills them before the add half of a change.
    m_name->clear();
    m_password->clear();
}

void TFM_LRADIUSSer::Bt_RadiusDelClick()
{
    const int selected = SelectedEntry();
    // With nothing picked, both the check and the confirmation are skipped and only the fields are
    // cleared.
    if (selected >= 0 && !m_table->Usable()) {
        ShowStatus(m_table->Unread());
        return;
    }
    if (selected >= 0
        && Dialogs().Confirm(this, QStringLiteral("Are you sure that you want to delete this entry?"),
                             QStringLiteral("Warning"))) {
        // The account the user picked, whatever the name field was changed to since.
        const Account listed{m_table->Cell(m_table->Entry(selected), ListName), QString(), m_status->currentIndex()};
        if (!Send(listed, false, Step::Delete))
            ShowStatus(QStringLiteral("Delete Fail!"));
    }
    m_name->clear();
    m_password->clear();
}

void TFM_LRADIUSSer::AccountWritten(const KxSNMPError &error)
{
    // Every answer ends its step: nothing of a failed change is left to act on later.
    const Step step = m_step;
    m_step = Step::None;
    m_save->setEnabled(true);
    m_delete->setEnabled(true);
    // Success is told once the device has taken the write, and the list read after it is in.
    if (step == Step::Add || step == Step::ChangeAdd)
        m_told = error.Code == 0 ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!");
    else if (step == Step::Delete)
        m_told = error.Code == 0 ? QStringLiteral("Delete OK!") : QStringLiteral("Delete Fail!");
    if (error.Code != 0) {
        // Shown at once, and exchange empties m_told so a later ListRead does not repeat it.
        ShowStatus(std::exchange(m_told, QString()));
        if (step == Step::ChangeAdd)
            ChangeLost();
        return;
    }
    // Add, Delete and ChangeAdd end here with a list read.
    if (step != Step::ChangeDelete) {
        Guard([this] { m_list->GetIntoControls(); });
        return;
    }
    {
        // The old account's row stays listed until the list is read again: each listed
        // row is still the entry it was read with, and no row is picked meanwhile.
        const QSignalBlocker quiet(m_users);
        m_users->clearSelection();
    }
    m_name->setText(m_new.name);
    m_password->setText(m_new.password);
    m_status->setCurrentIndex(m_new.status);
    // A failed send leaves the old account deleted and the new one absent, which ChangeLost
    // reports before reading the list.
    if (!Send(m_new, true, Step::ChangeAdd))
        ChangeLost();
}

void TFM_LRADIUSSer::ChangeLost()
{
    // The old account is gone and the new one was not taken: the user must know, and the
    // list must show the device as it is. The fields still hold the new account.
    Dialogs().MessageBox(this,
                         QStringLiteral("The changed account could not be added; its old version is no longer on "
                                        "the device."),
                         QStringLiteral("Warning"));
    Guard([this] { m_list->GetIntoControls(); });
}

void TFM_LRADIUSSer::ListRead(const KxSNMPError &error)
{
    // A failed read keeps the old rows shown but unpicked, and m_told stays pending for the next
    // good read.
    if (error.Code != 0) {
        const QSignalBlocker quiet(m_users);
        m_users->clearSelection();
        return;
    }
    m_table->Rebuild();
    // Signals are blocked so clearing and refilling do not run the selection handler.
    const QSignalBlocker quiet(m_users);
    m_users->clear();
    // Rows are added in entry order, so a row's position in m_users is its entry number.
    for (int e = 0; e < m_table->Rows().Count(); ++e) {
        const QTreeWidgetItem *row = m_table->Entry(e);
        m_users->addTopLevelItem(new QTreeWidgetItem({m_table->Cell(row, ListName), m_table->Cell(row, ListStatus)}));
    }
    if (!m_told.isEmpty())
        ShowStatus(std::exchange(m_told, QString()));
}
