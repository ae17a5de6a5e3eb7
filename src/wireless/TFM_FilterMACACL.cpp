/*
 * Builds the wireless MAC access-control screen and ties each control to an SNMP request. The
 * screen holds the band, the access-control mode, a typed-address field, the device's address list
 * and the clients currently seen. An add or delete is a single write of the device's add or delete
 * object, and a successful write re-reads the address table into two views: a hidden full list
 * used for duplicate checks and delete lookups, and the shown list. m_changes counts blocking
 * writes in flight; Hold and Settle switch the window between busy and idle, and done does nothing
 * while busy. Clients are gathered through a trigger object and a table walk, then copied into the
 * shown client view.
 */
#include "TFM_FilterMACACL.h"

#include "KxDeviceObjects.h"
#include "KxDialogs.h"
#include "KxStations.h"
#include "New_req2Edit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KxStations;

namespace {

// Base of the MAC ACL objects under the device root; each descriptor below appends its own suffix
// to it.
#define ACL KX_DEVICE_ROOT ".2.1.3.3.2.3"

// Value and text pairs for the access-control combo box, ended by an entry with null text;
// kDisable (2) is the item index of "Disable" when the items keep this order.
const KxIntOption kModes[] = {{1, "Accept"}, {2, "Reject"}, {3, "Disable"}, {0, nullptr}};
// Built once on first call and kept for the program's life, so kMode can hold its address.
const KxOptionList &modes() { static const KxOptionList l(kModes); return l; }

// Each descriptor array ends with a null entry that marks its end.
const KxSNMPVarDesc kMode[] = {
    {ACL ".2.1.1.1", "dot11MacAccessControl", KxSyntax::Integer, KxAccess::ReadWrite, &modes()},
    {nullptr},
};
// Writing an address to this object asks the device to add it to its list; two requests share this
// descriptor, one for the typed address and one for the picked client.
const KxSNMPVarDesc kAdd[] = {
    {ACL ".2.1.2.1", "dot11MacAccessControlMacAddressAdd", KxSyntax::MacAddress, KxAccess::ReadWrite},
    {nullptr},
};
// Writing an address here asks the device to remove it from its list.
const KxSNMPVarDesc kDelete[] = {
    {ACL ".2.1.3.1", "dot11MacAccessControlMacAddressDelete", KxSyntax::MacAddress, KxAccess::ReadWrite},
    {nullptr},
};
// Table walked for the device's list: variable 0 is the key index and variable 1 the address.
const KxSNMPVarDesc kList[] = {
    {ACL ".3.1.1", "dot11MacAccessControlListIndex", KxSyntax::Integer, KxAccess::Key | KxAccess::Readable},
    {ACL ".3.1.2", "dot11MacAccessControlListMacAddress", KxSyntax::MacAddress, KxAccess::ReadOnly},
    {nullptr},
};
// Position of the address variable in kList, passed to Cell to read the address from a row of
// either list view.
constexpr int kListMac = 1;

// Timeout for most requests; the trigger and the full-list walk pass shorter values of their own.
constexpr int kTimeout = 10000;
constexpr int kDisable = 2;        // item of CB_AccessControl
constexpr int kWirelessClient = 3; // item of Cbox_ACLAPmode
// Selects the request that ReadList and ListRead act on: FullList is m_listRequest feeding the
// hidden m_getMac, and ShownList is m_userListRequest feeding m_userList.
enum { FullList, ShownList };

// autoDefault is off, so a focused button does not become the dialog's default button and take
// Return presses.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

// Rows have no children, so the root decoration is turned off.
QTreeWidget *listView(QWidget *parent, const char *name, const QString &caption, const QStringList &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(caption);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    return list;
}

} // namespace

// The length test runs first and the comparison is case-insensitive; for example "00a0b1c2d3e4"
// matches "00A0B1C2D3E4", but a 13-character text never matches a 12-character one.
bool SameMac(const QString &typed, const QString &listed)
{
    return typed.size() == listed.size() && typed.compare(listed, Qt::CaseInsensitive) == 0;
}

TFM_FilterMACACL::TFM_FilterMACACL(QWidget *parent)
    : KxScreen(QStringLiteral("FM_FilterMACACL"), QStringLiteral("Advanced \\ Wireless MAC ACL"), parent)
{
    StatusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Controls must exist before BuildRequests, which binds requests to them.
    BuildControls();
    BuildRequests();
}

TFM_FilterMACACL::~TFM_FilterMACACL()
{
    // Destroys the shown-list request before m_clients, which as the later-declared member would
    // otherwise be destroyed first.
    m_userListRequest.reset();
}

// Lays out the visible controls first and the hidden ones after. The hidden combo boxes, trees and
// edits are what the SNMP requests read from and write to, so the handlers pass values to requests
// by filling them.
void TFM_FilterMACACL::BuildControls()
{
    QFormLayout *top = AddGroup();
    m_band = new QComboBox(this);
    m_band->setObjectName(QStringLiteral("CB_Band"));
    m_band->setAccessibleName(QStringLiteral("Band"));
    top->addRow(QStringLiteral("Band"), m_band);
    m_accessControl = new QComboBox(this);
    m_accessControl->setObjectName(QStringLiteral("CB_AccessControl"));
    m_accessControl->setAccessibleName(QStringLiteral("Access Control"));
    m_accessControl->setMinimumWidth(120);
    top->addRow(QStringLiteral("Access Control"), m_accessControl);
    m_macAdd = new QLineEdit(this);
    m_macAdd->setObjectName(QStringLiteral("Ed_MacAdd"));
    m_macAdd->setAccessibleName(QStringLiteral("MAC Address"));
    m_addTyped = button(this, "Btn_Add", QStringLiteral("Add"));
    auto *addLine = new QHBoxLayout;
    addLine->addWidget(m_macAdd);
    addLine->addWidget(m_addTyped);
    top->addRow(QStringLiteral("MAC Address"), addLine);

    auto *lists = new QHBoxLayout;
    auto *listGroup = new QGroupBox(QStringLiteral("MAC Address"), this);
    auto *listColumn = new QVBoxLayout(listGroup);
    m_userList = listView(this, "LV_UerMACAddress", QStringLiteral("MAC Address"),
                          {QStringLiteral("ID"), QStringLiteral("MAC Address")});
    m_userList->setColumnWidth(0, 40);
    m_userList->setMinimumWidth(190);
    m_delete = button(this, "Bt_Del", QStringLiteral("Delete"));
    listColumn->addWidget(m_userList);
    listColumn->addWidget(m_delete, 0, Qt::AlignRight);
    lists->addWidget(listGroup, 1);

    auto *clientGroup = new QGroupBox(QStringLiteral("Current Client Information "), this);
    auto *clientColumn = new QVBoxLayout(clientGroup);
    m_clientUsers = listView(this, "LV_ClientUser", QStringLiteral("Current Client Information"),
                             {QStringLiteral("MAC Address"), QStringLiteral("SSID"), QStringLiteral("Band"),
                              QStringLiteral("Authentication"), QStringLiteral("Signal")});
    const int widths[] = {110, 75, 45, 100, 50};
    for (int c = 0; c < 5; ++c)
        m_clientUsers->setColumnWidth(c, widths[c]);
    m_clientUsers->setMinimumWidth(400);
    m_addClient = button(this, "Bt_Add", QStringLiteral("Add"));
    // Starts disabled; LV_ClientUserClick enables it only once a client row is selected and access
    // control is not Disable.
    m_addClient->setEnabled(false);
    clientColumn->addWidget(m_clientUsers);
    clientColumn->addWidget(m_addClient, 0, Qt::AlignRight);
    lists->addWidget(clientGroup, 2);
    Body()->addLayout(lists);

    // Hold and Settle toggle Save and Delete together.
    m_save = AddButton(QStringLiteral("Save"), "Bt_Apply");
    m_save->setAccessibleName(m_save->text());

    m_apMode = AddHidden<QComboBox>("Cbox_ACLAPmode");
    m_getInfo = AddHidden<QComboBox>("CB_GetInfo");
    m_clientTable = AddHidden<QTreeWidget>("LV_ClientTable");
    m_macAdd2 = AddHidden<QLineEdit>("Ed_MacAdd2");
    m_macAddr = AddHidden<QLineEdit>("Ed_MACAddr");
    m_index = AddHidden<QLabel>("LA_Index");
    m_getMac = AddHidden<QTreeWidget>("LV_GetMAC");

    connect(m_accessControl, &QComboBox::currentIndexChanged, this, &TFM_FilterMACACL::CB_AccessControlChange);
    connect(m_clientUsers, &QTreeWidget::itemSelectionChanged, this, &TFM_FilterMACACL::LV_ClientUserClick);
    connect(m_addTyped, &QPushButton::clicked, this, &TFM_FilterMACACL::Btn_AddClick);
    // Return adds only while the Add button is enabled, so the Disable mode blocks both paths.
    connect(m_macAdd, &QLineEdit::returnPressed, this, [this] {
        if (m_addTyped->isEnabled())
            Btn_AddClick();
    });
    connect(m_addClient, &QPushButton::clicked, this, &TFM_FilterMACACL::Bt_AddClick);
    connect(m_delete, &QPushButton::clicked, this, &TFM_FilterMACACL::Bt_DelClick);
    connect(m_save, &QPushButton::clicked, this, &TFM_FilterMACACL::Bt_ApplyClick);
}

// Creates every request inside one Guard. If building fails, the state is cleared so the handlers'
// m_listRequest checks turn them into no-ops, and the window is left idle so it can close.
void TFM_FilterMACACL::BuildRequests()
{
    const bool built = Guard([this] {
        KxSNMPRequest2Edits *apMode = MakeRequest(KxDevice::ApModeObjects(), KxItemType::Instance, 0, false, kTimeout, false);
        apMode->BindControl(0, m_apMode);
        m_modeRequest = MakeRequest(kMode, KxItemType::Instance, 0, false, kTimeout);
        m_modeRequest->BindControl(0, m_accessControl);
        KxSNMPRequest2Edits *band = MakeRequest(KxDevice::BandObjects(), KxItemType::Instance, 0, false, kTimeout, false);
        band->BindControl(0, m_band);
        // Each first read is guarded on its own, so one failing read does not stop the others.
        for (KxSNMPRequest2Edits *r : {apMode, m_modeRequest, band})
            Guard([r] { r->GetIntoControls(); });
        m_band->setEnabled(false);

        // The gatherer gets the trigger request, the control the trigger is bound to and the table
        // request; its callbacks are set below, once building has succeeded.
        m_clientTableRequest = MakeRequest(ClientTable(), KxItemType::Table2, 1, true, kTimeout, false);
        m_clientTableRequest->BindListView(m_clientTable, true);
        KxSNMPRequest2Edits *trigger = MakeRequest(ClientTriggerObjects(), KxItemType::Instance, 1, true, 1000, false);
        trigger->BindControl(0, m_getInfo);
        m_clients = std::make_unique<KxGather>(trigger, m_getInfo, m_clientTableRequest);

        m_addRequest = MakeRequest(kAdd, KxItemType::Instance, 0, true, kTimeout, false);
        // Each of the three write requests reads its address from its own edit: the typed address
        // from m_macAdd, the picked client from m_macAdd2, and the delete target from m_macAddr.
        m_addRequest->BindControl(0, QStringLiteral("%h"), m_macAdd);
        m_addClientRequest = MakeRequest(kAdd, KxItemType::Instance, 0, true, kTimeout, false);
        m_addClientRequest->BindControl(0, QStringLiteral("%h"), m_macAdd2);
        m_deleteRequest = MakeRequest(kDelete, KxItemType::Instance, 0, true, kTimeout, false);
        m_deleteRequest->BindControl(0, QStringLiteral("%h"), m_macAddr);
        // Full-list walk into the hidden m_getMac; it also binds the index and address to m_index
        // and m_macAddr.
        m_listRequest = MakeRequest(kList, KxItemType::Table2, 1, true, 2000, false);
        m_listRequest->BindControl(0, m_index);
        m_listRequest->BindControl(1, QStringLiteral("%h"), m_macAddr);
        m_listRequest->BindListView(m_getMac, true);

        // The shown list uses its own New_req2Edit over the same kList table, owned by this
        // window, so the two lists are read by separate requests.
        m_userListRequest = std::make_unique<New_req2Edit>(this);
        m_userListRequest->VarList() = KxSNMPVarList(kList, KxItemType::Table2, 1);
        m_userListRequest->Request.Timeout = kTimeout;
        m_userListRequest->BindListView(m_userList, true);
    });
    // Set even when building fails; 12 matches the exact length Btn_AddClick demands.
    KxSetTypingLimit(m_macAdd, 12);
    KxSetTypingLimit(m_macAdd2, 12);
    if (!built) {
        m_clients.reset();
        m_userListRequest.reset();
        m_listRequest = nullptr;
        m_idle = true;
        return;
    }

    m_clients->TriggerFailed = [this](const KxSNMPError &error) {
        ShowStatus(QStringLiteral("Detect timed out!") + error.Text);
    };
    m_clients->Walking = [this] { ShowStatus(QStringLiteral("Get Client info...!")); };
    m_clients->TableRead = [this](const KxSNMPError &error) {
        ShowStatus(error.Text);
        // Only a clean read rebuilds the shown client view; on an error the status shows the text
        // and the old rows stay.
        if (error.Code == 0)
            BuildAclClientList();
    };
    // Typed adds and deletes are blocking and decrement m_changes when they complete; a client add
    // never holds the window.
    m_addRequest->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { Changed(e, true); };
    m_deleteRequest->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { Changed(e, true); };
    m_addClientRequest->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) {
        Changed(e, false);
    };
    m_listRequest->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ListRead(FullList, e); };
    m_userListRequest->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) {
        ListRead(ShownList, e);
    };

    // Start order: clear the client view, start the client gathering, mark the window busy, then
    // read both lists. Each list's completion calls Settle, so the window is freed only after both
    // walks end.
    m_clientUsers->clear();
    m_clients->Start();
    Hold();
    ShowStatus(QStringLiteral("Refresh..."));
    ReadLists();
    m_macAdd->clear();
    // Access control cannot be changed while the radio mode item is Wireless Client.
    m_accessControl->setEnabled(m_apMode->currentIndex() != kWirelessClient);
    // Applies the starting enable states of the add controls and the client Add button.
    CB_AccessControlChange();
    LV_ClientUserClick();
}

void TFM_FilterMACACL::done(int result)
{
    // Closing is ignored while a blocking write or a list walk is pending.
    if (!m_idle)
        return;
    KxScreen::done(result);
}

void TFM_FilterMACACL::Hold()
{
    m_idle = false;
    m_save->setEnabled(false);
    m_delete->setEnabled(false);
}

// Callable after any completion: it returns early while a blocking write is counted or either walk
// is still running, so only the last one to finish frees the window.
void TFM_FilterMACACL::Settle()
{
    if (m_changes > 0 || m_listRequest->Reading() || (m_userListRequest && m_userListRequest->Reading()))
        return;
    m_idle = true;
    m_save->setEnabled(true);
    m_delete->setEnabled(true);
}

void TFM_FilterMACACL::ReadLists()
{
    ReadList(FullList);
    ReadList(ShownList);
}

// SkipValue is set to NoMac before every read of the shown list. If starting the read throws, the
// error is shown and Settle runs at once, because no completion will follow.
void TFM_FilterMACACL::ReadList(int list)
{
    KxSNMPRequest2Edits *request = list == FullList ? m_listRequest : m_userListRequest.get();
    if (list == ShownList)
        m_userListRequest->SkipValue = NoMac;
    try {
        request->GetIntoControls();
    } catch (const KxException &e) {
        ShowStatus(e.Text());
        Settle();
    }
}

void TFM_FilterMACACL::ListRead(int list, const KxSNMPError &error)
{
    // Another read of this list follows at once: it tells the outcome.
    KxSNMPRequest2Edits *request = list == FullList ? m_listRequest : m_userListRequest.get();
    if (request->Reading())
        return;
    // Reached only when no further walk of this list is running; an error code shows its text,
    // otherwise "Get OK!".
    ShowStatus(error.Code != 0 ? error.Text : QStringLiteral("Get OK!"));
    Settle();
}

// A successful write re-reads both lists and clears both address edits. On an error the lists are
// kept and Settle may free the window. Example: a typed add succeeds, m_changes goes from 1 to 0,
// ReadLists starts both walks, and the window frees when their ListRead calls settle.
void TFM_FilterMACACL::Changed(const KxSNMPError &error, bool blocking)
{
    if (blocking)
        --m_changes;
    if (error.Code != 0) {
        ShowStatus(error.Text);
        Settle();
        return;
    }
    ShowStatus(QStringLiteral("Refresh..."));
    ReadLists();
    m_macAdd->clear();
    m_macAdd2->clear();
}

void TFM_FilterMACACL::Write(KxSNMPRequest2Edits *request)
{
    // Client adds skip the counter and Hold, so they never keep the window busy.
    const bool blocking = request != m_addClientRequest;
    if (blocking) {
        ++m_changes;
        Hold();
    }
    try {
        request->SetFromControls(true, true);
    } catch (const KxException &e) {
        // Nothing was sent, so no completion will come to let go of the window.
        if (blocking)
            --m_changes;
        ShowStatus(e.Text());
        Settle();
    }
}

void TFM_FilterMACACL::CB_AccessControlChange()
{
    // Leaving Disable does not re-enable the client Add button; that waits for the next selection
    // change handled by LV_ClientUserClick.
    const bool disabled = m_accessControl->currentIndex() == kDisable;
    m_macAdd->setEnabled(!disabled);
    m_addTyped->setEnabled(!disabled);
    if (disabled)
        m_addClient->setEnabled(false);
}

void TFM_FilterMACACL::LV_ClientUserClick()
{
    // The first selected client's address, trimmed, goes into the hidden m_macAdd2, which
    // m_addClientRequest writes from.
    QTreeWidgetItem *row = m_clientUsers->selectedItems().value(0);
    if (!row || m_accessControl->currentIndex() == kDisable) {
        m_addClient->setEnabled(false);
        return;
    }
    m_macAdd2->setText(row->text(0).trimmed());
    m_addClient->setEnabled(true);
}

// Copies each gathered row into the shown client view by variable through Cell, skips rows whose
// address is NoMac, and turns the authentication value into text.
void TFM_FilterMACACL::BuildAclClientList()
{
    m_clientUsers->clear();
    for (int i = 0; i < m_clientTable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_clientTable->topLevelItem(i);
        const QString mac = Cell(m_clientTableRequest, row, Mac);
        if (mac == NoMac)
            continue;
        m_clientUsers->addTopLevelItem(new QTreeWidgetItem(QStringList{
            mac, Cell(m_clientTableRequest, row, Ssid), Cell(m_clientTableRequest, row, Band),
            ClientAuthenticationText(Cell(m_clientTableRequest, row, Authentication)),
            Cell(m_clientTableRequest, row, Rssi)}));
    }
}

// Checks run in order: exactly 12 characters, not NoMac, not already in the hidden full list. Only
// then is the typed address written. For example, "001122AABBCC" is refused as a duplicate when
// the list holds "001122aabbcc".
void TFM_FilterMACACL::Btn_AddClick()
{
    // m_listRequest is null when BuildRequests failed.
    if (!m_listRequest)
        return;
    const QString typed = m_macAdd->text();
    if (typed.size() != 12) {
        Dialogs().MessageBox(this, QStringLiteral("The length is 12 in MAC Address."), QStringLiteral("Error"));
        m_macAdd->setFocus();
        return;
    }
    if (typed == NoMac) {
        Dialogs().MessageBox(this, QStringLiteral("Please input a valid MAC Address."), QStringLiteral("Warning"));
        m_macAdd->setFocus();
        return;
    }
    for (int i = 0; i < m_getMac->topLevelItemCount(); ++i) {
        if (SameMac(typed, Cell(m_listRequest, m_getMac->topLevelItem(i), kListMac))) {
            Dialogs().MessageBox(this, QStringLiteral("Reject: The MAC already exists "), QStringLiteral("Warning"));
            return;
        }
    }
    Write(m_addRequest);
}

void TFM_FilterMACACL::Bt_AddClick()
{
    // Duplicates are checked against the shown list, not the full one. The button is disabled once
    // the write starts and stays so until the selection changes again.
    if (!m_listRequest || m_clientUsers->selectedItems().isEmpty())
        return;
    const QString mac = m_macAdd2->text();
    for (int i = 0; i < m_userList->topLevelItemCount(); ++i) {
        if (SameMac(mac, Cell(m_userListRequest.get(), m_userList->topLevelItem(i), kListMac))) {
            Dialogs().MessageBox(this, QStringLiteral("The MAC already exists "), QStringLiteral("Warning"));
            return;
        }
    }
    Write(m_addClientRequest);
    m_addClient->setEnabled(false);
}

void TFM_FilterMACACL::Bt_DelClick()
{
    QTreeWidgetItem *picked = m_userList->selectedItems().value(0);
    if (!m_listRequest || !picked)
        return;
    // The address picked in the shown list is looked up in the full list by exact text; on a
    // match, that row is selected, the address is copied into m_macAddr and the delete is written.
    const QString mac = Cell(m_userListRequest.get(), picked, kListMac);
    for (int i = 0; i < m_getMac->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_getMac->topLevelItem(i);
        if (Cell(m_listRequest, row, kListMac) != mac)
            continue;
        m_getMac->clearSelection();
        row->setSelected(true);
        m_macAddr->setText(mac);
        Write(m_deleteRequest);
        return;
    }
    // The address is not in the device's list as last read: there is nothing to delete.
}

void TFM_FilterMACACL::Bt_ApplyClick()
{
    // Writes only the access-control mode. ok stays false unless SetFromControls returns true, and
    // in that case the status reads "Save Fail!".
    if (!m_modeRequest)
        return;
    bool ok = false;
    Guard([&] { ok = m_modeRequest->SetFromControls(true, true); });
    ShowStatus(ok ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!"));
}
