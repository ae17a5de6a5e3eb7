// The sections of 'Home \ Wireless' that only some modes show: the WDS peers, the
// site survey and the MAC clone.
#include "TFM_Wirless.h"

#include "TFM_WirlessObjects.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A field showing this text counts as holding no address: holdsMac rejects it, and
// RemoteMacDisplayRule and LoadClone clear it from the fields.
const QString kNoMac = QStringLiteral("000000000000");

// A MAC as the checks compare it: without colons, in upper case.
QString plainMac(const QString &text)
{
    // The copy is needed because QString::remove changes the string it is called on. For example,
    // "aa:bb:cc:dd:ee:ff" becomes "AABBCCDDEEFF", which has the 12 characters the checks demand.
    // Only colons are removed, so "aa-bb-cc-dd-ee-ff" keeps its dashes, has 17 characters and
    // fails the length checks.
    QString t = text;
    return t.remove(QLatin1Char(':')).toUpper();
}

// The comparison with kNoMac is exact, so callers pass plainMac output. An all-zero address typed
// with colons would otherwise count as held.
bool holdsMac(const QString &text)
{
    return !text.isEmpty() && text != kNoMac;
}

// The list is parented to the group box, so Qt deletes it with the box. Its columns are not set
// here.
QTreeWidget *makeList(QWidget *parent, const char *name, const QString &caption)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(caption);
    list->setMinimumHeight(110);
    return list;
}

} // namespace

// Creates the widgets that LoadPeers and LoadClone later bind requests to, so it has to run before
// either of them. The peer fields are stored in m_peers, and each list and button is connected to
// its handler here.
void TFM_Wirless::BuildPeerSections()
{
    m_wdsBox = new QGroupBox(QStringLiteral("WDS"), this);
    m_wdsBox->setObjectName(QStringLiteral("GB_Wds"));
    auto *grid = new QGridLayout(m_wdsBox);
    grid->addWidget(new QLabel(QStringLiteral("Remote AP MAC Address"), m_wdsBox), 0, 0, 1, 4);
    // There are eight peer fields, two per grid row below the heading. For example, i = 5 goes to
    // row 1 + 5/2 = 3, with its label in column (5%2)*2 = 2 and its edit in column 3. Object names
    // count from 0 ("Ed_ReMAddra0".."Ed_ReMAddra7"), while labels and accessible names count from
    // 1.
    for (int i = 0; i < 8; ++i) {
        const QString number = QString::number(i + 1);
        auto *edit = new QLineEdit(m_wdsBox);
        edit->setObjectName(QStringLiteral("Ed_ReMAddra") + QString::number(i));
        edit->setAccessibleName(QStringLiteral("Remote AP MAC Address ") + number);
        // The order of m_peers is the order everything else relies on: the duplicate and
        // first-field checks, the free slot TakeOverBssid fills, and the mapping of field i to
        // variable i of the add request in MarkRemoteMacs.
        m_peers[size_t(i)] = edit;
        grid->addWidget(new QLabel(number, m_wdsBox), 1 + i / 2, (i % 2) * 2);
        grid->addWidget(edit, 1 + i / 2, (i % 2) * 2 + 1);
    }

    m_surveyBox = new QGroupBox(QStringLiteral("Site Survey"), this);
    m_surveyBox->setObjectName(QStringLiteral("GB_SiteSurvey"));
    auto *survey = new QVBoxLayout(m_surveyBox);
    // Both survey lists share one box; SiteScanClick shows only the one for the current mode.
    m_clientSurvey = makeList(m_surveyBox, "LV_ClientSiteServey", QStringLiteral("Site Survey"));
    m_wdsSurvey = makeList(m_surveyBox, "LV_WdsSiteServey", QStringLiteral("Site Survey"));
    survey->addWidget(m_clientSurvey);
    survey->addWidget(m_wdsSurvey);
    m_scan = new QPushButton(QStringLiteral("Scan"), m_surveyBox);
    m_scan->setObjectName(QStringLiteral("SiteScan"));
    // Without this, the button could become the dialog's default button and Enter in a field would
    // start a scan.
    m_scan->setAutoDefault(false);
    survey->addWidget(m_scan, 0, Qt::AlignRight);
    connect(m_scan, &QPushButton::clicked, this, &TFM_Wirless::SiteScanClick);
    connect(m_clientSurvey, &QTreeWidget::itemClicked, this, &TFM_Wirless::LV_ClientSiteServeyClick);
    connect(m_wdsSurvey, &QTreeWidget::itemClicked, this, &TFM_Wirless::LV_WdsSiteServeyClick);

    m_cloneBox = new QGroupBox(QStringLiteral("Wireless Mac Clone"), this);
    m_cloneBox->setObjectName(QStringLiteral("GB_MacClone"));
    auto *clone = new QFormLayout(m_cloneBox);
    m_cloneStatus = new QComboBox(m_cloneBox);
    m_cloneStatus->setObjectName(QStringLiteral("Cbox_Status"));
    m_cloneStatus->setAccessibleName(QStringLiteral("Enable"));
    clone->addRow(QStringLiteral("Enable"), m_cloneStatus);
    m_cloneSource = new QComboBox(m_cloneBox);
    m_cloneSource->setObjectName(QStringLiteral("Cbox_MacSource"));
    m_cloneSource->setAccessibleName(QStringLiteral("Mac Source"));
    clone->addRow(QStringLiteral("Mac Source"), m_cloneSource);
    m_cloneMac = new QLineEdit(m_cloneBox);
    m_cloneMac->setObjectName(QStringLiteral("Ed_CloneMac"));
    m_cloneMac->setAccessibleName(QStringLiteral("MAC Address"));
    m_cloneScan = new QPushButton(QStringLiteral("Scan"), m_cloneBox);
    m_cloneScan->setObjectName(QStringLiteral("Bt_CloneScan"));
    m_cloneScan->setAutoDefault(false);
    auto *macRow = new QHBoxLayout;
    macRow->addWidget(m_cloneMac);
    macRow->addWidget(m_cloneScan);
    clone->addRow(QStringLiteral("MAC Address"), macRow);
    m_cloneList = makeList(m_cloneBox, "LV_MacClone", QStringLiteral("MAC Address"));
    clone->addRow(m_cloneList);
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex from code, so
    // loading values from the device does not run these handlers.
    connect(m_cloneStatus, &QComboBox::activated, this, &TFM_Wirless::Cbox_StatusChange);
    connect(m_cloneSource, &QComboBox::activated, this, &TFM_Wirless::Cbox_MacSourceChange);
    connect(m_cloneScan, &QPushButton::clicked, this, &TFM_Wirless::Bt_CloneScanClick);
    connect(m_cloneList, &QTreeWidget::itemClicked, this, &TFM_Wirless::LV_MacCloneClick);
}

void TFM_Wirless::LoadPeers()
{
    // The peer list is read on every load, before the early return below, so the fields are
    // refreshed even when the survey requests are not rebuilt.
    Guard([this] { m_peerRead->GetIntoControls(); });
    if (m_reloading || !m_radio)
        return;
    Guard([this] {
        using namespace WirlessObjects;
        // The two refresh requests set a single value taken from the hidden trigger controls
        // m_siteScan and m_wdsSiteScan. The two list requests read a table into the matching
        // survey list.
        m_surveyRefresh = MakeRequest(SurveyRefresh(), KxItemType::Instance, 0, true, 1000);
        m_surveyRefresh->BindControl(0, m_siteScan);
        m_surveyList = MakeRequest(SurveyList(), KxItemType::Table2, 1, true, 1000);
        m_surveyList->BindListView(m_clientSurvey, false);
        m_wdsRefresh = MakeRequest(WdsSurveyRefresh(), KxItemType::Instance, 0, true, 1000);
        m_wdsRefresh->BindControl(0, m_wdsSiteScan);
        m_wdsList = MakeRequest(WdsSurveyList(), KxItemType::Table2, 1, true, 1000);
        m_wdsList->BindListView(m_wdsSurvey, false);
        // Column 0 is the index column. It is shrunk to zero width but left in place, which is why
        // TakeOverSurveyRow counts its cells from column 1.
        for (QTreeWidget *list : {m_clientSurvey, m_wdsSurvey}) {
            list->setColumnWidth(0, 0);
            list->setColumnHidden(0, false);
        }
        // These callbacks chain the survey: the trigger's set completes in SurveyTriggered, which
        // starts the matching list read, and that read completes in SurveyRead, which gives the
        // buttons back.
        for (KxSNMPRequest2Edits *r : {m_surveyRefresh, m_wdsRefresh})
            r->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { SurveyTriggered(e); };
        for (KxSNMPRequest2Edits *r : {m_surveyList, m_wdsList})
            r->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &) { SurveyRead(); };
    });
}

// On success the address is taken from the last column of each row into the field of the same
// position. With 3 rows, fields 1-3 are filled and fields 4-8 are cleared; rows after the eighth
// are ignored. m_peersRead is what lets RemoteMacChecks pass.
void TFM_Wirless::PeersRead(const KxSNMPError &error)
{
    // A failed read says nothing about the device's list: the fields keep what they
    // showed, and a save may not replace the device's list with them.
    if (error.Code == 0) {
        m_peersRead = true;
        const int rows = m_peerList->topLevelItemCount();
        const int column = m_peerList->columnCount() - 1;
        for (int i = 0; i < 8; ++i)
            m_peers[size_t(i)]->setText(i < rows ? m_peerList->topLevelItem(i)->text(column) : QString());
    }
    // This runs after a failed read as well, so the zero-clearing and read-only rules still apply
    // to whatever the fields show.
    RemoteMacDisplayRule();
}

// First any field showing kNoMac is emptied. Only the WDS modes make the fields editable; Access
// Point and client modes make them read-only with a button-coloured background. Any other mode
// returns early and leaves their read-only state as it was.
void TFM_Wirless::RemoteMacDisplayRule()
{
    for (QLineEdit *peer : m_peers)
        if (peer->text() == kNoMac)
            peer->clear();
    const bool editable = WdsMode();
    if (!editable && Mode() != QLatin1String("Access Point") && !ClientMode())
        return;
    for (QLineEdit *peer : m_peers) {
        peer->setReadOnly(!editable);
        peer->setStyleSheet(editable ? QString() : QStringLiteral("background: palette(button)"));
    }
}

// m_surveying is true while a survey runs; it is what makes a second SiteScanClick return at once.
// Save, Refresh and Close are disabled alongside Scan so the form cannot be saved or reloaded
// mid-scan. Scan stays disabled even after the survey if a mode change is pending.
void TFM_Wirless::SurveyButtons(bool enabled)
{
    m_surveying = !enabled;
    m_scan->setEnabled(enabled && !ModeChangePending());
    for (QPushButton *b : {m_save, m_refresh, m_close})
        b->setEnabled(enabled);
}

// The mode is stored in m_surveyWds so that SurveyTriggered reads the list belonging to the
// trigger that was actually sent, even if the mode combo changes meanwhile. Only one of the two
// survey lists is shown.
void TFM_Wirless::SiteScanClick()
{
    if (!m_surveyRefresh || m_surveying || (!WdsMode() && !ClientMode()))
        return;
    m_surveyWds = WdsMode();
    m_wdsSurvey->setVisible(m_surveyWds);
    m_clientSurvey->setVisible(!m_surveyWds);
    KxSNMPRequest2Edits *trigger = m_surveyWds ? m_wdsRefresh : m_surveyRefresh;
    (m_surveyWds ? m_wdsSiteScan : m_siteScan)->setCurrentIndex(1);
    SurveyButtons(false);
    // When the set cannot be started, the buttons are given back at once. Otherwise they stay
    // disabled until SurveyTriggered or SurveyRead re-enables them.
    if (!Guard([trigger] { trigger->SetFromControls(true, true); })) {
        SurveyButtons(true);
        return;
    }
    ShowStatus(QStringLiteral("Detecting..."));
}

void TFM_Wirless::SurveyTriggered(const KxSNMPError &error)
{
    if (error.Code != 0) {
        // The request has put the layer's error text into the status line.
        SurveyButtons(true);
        return;
    }
    // The list is chosen by m_surveyWds, the same flag that chose the trigger, so the read always
    // matches the scan that ran.
    KxSNMPRequest2Edits *list = m_surveyWds ? m_wdsList : m_surveyList;
    if (Guard([list] { list->GetIntoControls(); }))
        ShowStatus(QStringLiteral("Refresh...!"));
    else
        SurveyButtons(true);
}

void TFM_Wirless::SurveyRead()
{
    // The completion's own log line (success or the layer's error) stays in the
    // status line.
    SurveyButtons(true);
}

void TFM_Wirless::LV_ClientSiteServeyClick()
{
    TakeOverSurveyRow(m_clientSurvey);
}

void TFM_Wirless::LV_WdsSiteServeyClick()
{
    TakeOverSurveyRow(m_wdsSurvey);
}

// The method acts only on a row that is current and also selected. In WDS modes it offers the
// row's BSSID (cell 2, column 3) to the peer fields. In client mode it copies the SSID (cell 4)
// and selects the channel named in cell 0.
void TFM_Wirless::TakeOverSurveyRow(QTreeWidget *list)
{
    const QTreeWidgetItem *row = list->currentItem();
    if (!row || !row->isSelected())
        return;
    // Cells after the index column, numbered from 0: channel, signal, BSSID, security, SSID.
    auto cell = [row](int n) { return row->text(n + 1); };
    if (WdsMode()) {
        TakeOverBssid(cell(2));
    } else if (ClientMode()) {
        m_ssid->setText(cell(4));
        // findText returns -1 when the combo has no such channel, and setting -1 leaves the combo
        // with no selection.
        m_channel->setCurrentIndex(m_channel->findText(cell(0)));
    }
}

// The BSSID is normalised first, and anything that is not 12 characters afterwards is ignored. An
// address already in some field raises a warning and changes nothing. Otherwise it goes into the
// first field that is empty, shows kNoMac, or holds no 12-character address. If all eight fields
// hold addresses, nothing happens and no message is shown.
void TFM_Wirless::TakeOverBssid(const QString &bssid)
{
    const QString mac = plainMac(bssid);
    if (mac.size() != 12)
        return;
    for (QLineEdit *peer : m_peers) {
        if (plainMac(peer->text()) == mac) {
            Dialogs().MessageBox(this,
                                 QStringLiteral("There is an existent entry with the same MAC Address\n"
                                                "Please change the MAC Address."),
                                 QStringLiteral("Warning"));
            return;
        }
    }
    for (QLineEdit *peer : m_peers) {
        if (peer->text().isEmpty() || peer->text() == kNoMac || plainMac(peer->text()).size() != 12) {
            peer->setText(mac);
            return;
        }
    }
}

// The checks run in a fixed order: the device list must have been read, then duplicates, then the
// first field, then the length of the others. The first failure shows its message, moves focus
// where given, reapplies the display rule and returns false.
bool TFM_Wirless::RemoteMacChecks()
{
    auto fail = [this](const QString &text, const QString &title, QLineEdit *focus) {
        Dialogs().MessageBox(this, text, title);
        if (focus)
            focus->setFocus();
        RemoteMacDisplayRule();
        return false;
    };
    if (!m_peersRead)
        return fail(QStringLiteral("The remote AP list could not be read from the device. "
                                   "Please press Refresh and try again."),
                    QStringLiteral("Warning"), nullptr);
    // Each field from the last down to the second is compared with every field before it, so focus
    // lands on the later copy. For example, if fields 2 and 6 are equal, field 6 (index 5) gets
    // focus. Empty or kNoMac fields are never reported as duplicates.
    for (int i = 7; i >= 1; --i) {
        const QString field = plainMac(m_peers[size_t(i)]->text());
        for (int j = 0; j < i; ++j)
            if (holdsMac(field) && field == plainMac(m_peers[size_t(j)]->text()))
                return fail(QStringLiteral("Exist same MAC address."), QStringLiteral("Warning"), m_peers[size_t(i)]);
    }
    const QString first = plainMac(m_peers[0]->text());
    if (first.isEmpty())
        return fail(QStringLiteral("Please input MAC address in first blank space!"), QStringLiteral("Warning"),
                    m_peers[0]);
    if (first.size() != 12)
        return fail(QStringLiteral("The length is 12 Root AP MAC Address."), QStringLiteral("Error"), nullptr);
    // The fields after the first may be empty, but must not hold a partial address.
    for (int i = 1; i < 8; ++i) {
        const QString field = plainMac(m_peers[size_t(i)]->text());
        if (!field.isEmpty() && field.size() != 12)
            return fail(QStringLiteral("The length is 12 MAC address."), QStringLiteral("Error"), nullptr);
    }
    return true;
}

// ok stays false unless the lambda ran to completion and SetFromControls reported success, so a
// set that Guard stops counts as a failure.
bool TFM_Wirless::WriteSync(KxSNMPRequest2Edits *request)
{
    bool ok = false;
    Guard([&] { ok = request->SetFromControls(true, true); });
    return ok;
}

// The fields that hold an address are added, in field order; the others stay out.
void TFM_Wirless::MarkRemoteMacs()
{
    // Field i maps to variable i of the add request. A held address is written back in its
    // normalised form so the add sends the plain 12 characters.
    KxSNMPVarList &adds = m_peerAdd->VarList();
    for (int i = 0; i < 8; ++i) {
        QLineEdit *peer = m_peers[size_t(i)];
        const bool holds = holdsMac(plainMac(peer->text()));
        if (holds)
            peer->setText(plainMac(peer->text()));
        adds[i].Access = holds ? KxAccess::ReadWrite : KxAccess::Excluded;
    }
    m_removeMac->setCurrentIndex(1);
}

// The order is checks, then marks, then delete-all, then add. && skips the add when the delete-all
// fails. The marks are reset afterwards on both success and failure, so a later write of m_peerAdd
// sends no address variables.
bool TFM_Wirless::WriteRemoteMacs()
{
    if (!m_peerAdd || !RemoteMacChecks())
        return false;
    MarkRemoteMacs();
    // Without the delete-all the add would put the fields' addresses a second time
    // behind the device's own.
    const bool ok = WriteSync(m_peerDeleteAll) && WriteSync(m_peerAdd);
    KxSNMPVarList &adds = m_peerAdd->VarList();
    for (int i = 0; i < 8; ++i)
        adds[i].Access = KxAccess::Excluded;
    return ok;
}

void TFM_Wirless::LoadClone()
{
    // The three reads are guarded one by one, so a failure of one does not skip the others.
    Guard([this] { m_cloneStatusRequest->GetIntoControls(); });
    Guard([this] { m_cloneScanRequest->GetIntoControls(); });
    Guard([this] { m_cloneSourceRequest->GetIntoControls(); });
    if (m_cloneMac->text() == kNoMac)
        m_cloneMac->clear();
    // A source the device did not name falls back to the first item, so Cbox_MacSourceChange sees
    // a valid index.
    if (m_cloneSource->currentIndex() < 0)
        m_cloneSource->setCurrentIndex(0);
    // The clone list request is built on the first load only and reused on later loads.
    if (!m_cloneListRequest) {
        m_cloneListRequest = MakeRequest(WirlessObjects::CloneList(), KxItemType::Table2, 1, true, 10000);
        m_cloneListRequest->BindListView(m_cloneList, false);
        m_cloneListRequest->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) {
            // Success only once the device's list has arrived; a failure keeps the
            // layer's error text in the status line.
            if (e.Code == 0)
                ShowStatus(QStringLiteral("Scan Success"));
        };
    }
}

// Index 1 of the status enables the source combo and lets the source decide the address field and
// Scan. Any other index, including -1 (nothing read), disables all three.
void TFM_Wirless::Cbox_StatusChange()
{
    if (m_cloneStatus->currentIndex() == 1) {
        m_cloneSource->setEnabled(true);
        Cbox_MacSourceChange();
    } else {
        for (QWidget *w : {static_cast<QWidget *>(m_cloneSource), static_cast<QWidget *>(m_cloneMac),
                           static_cast<QWidget *>(m_cloneScan)})
            w->setEnabled(false);
    }
}

// Source index 1 enables the address field and its Scan button; any other valid index disables
// them. An unset source (-1) leaves their state unchanged.
void TFM_Wirless::Cbox_MacSourceChange()
{
    const int item = m_cloneSource->currentIndex();
    if (item < 0)
        return;
    m_cloneMac->setEnabled(item == 1);
    m_cloneScan->setEnabled(item == 1);
}

// With the manual source, an empty field is allowed but a partial address blocks the scan. The
// trigger is set first, and the list is read only after that set succeeds.
void TFM_Wirless::Bt_CloneScanClick()
{
    if (!m_cloneListRequest)
        return;
    const bool manual = m_cloneStatus->currentIndex() == 1 && m_cloneSource->currentIndex() == 1;
    const QString typed = plainMac(m_cloneMac->text());
    if (manual && !typed.isEmpty() && typed.size() != 12) {
        Dialogs().MessageBox(this, QStringLiteral("The length is 12 in MAC Address."), QStringLiteral("Error"));
        m_cloneMac->setFocus();
        return;
    }
    m_cloneScanTrigger->setCurrentIndex(1);
    if (!WriteSync(m_cloneScanRequest))
        return; // the request has put the layer's error text into the status line
    Guard([this] { m_cloneListRequest->GetIntoControls(); });
}

// Column 1 of a clone row holds the address copied into the field.
void TFM_Wirless::LV_MacCloneClick()
{
    const QTreeWidgetItem *row = m_cloneList->currentItem();
    if (row && row->isSelected())
        m_cloneMac->setText(row->text(1));
}

// Only an enabled clone (status 1) with the manual source (source 1) is checked. The typed address
// must be 12 characters after normalising and not kNoMac; when it passes, the normalised text
// replaces the field. For example, "aa:bb:cc:dd:ee:ff" is stored as "AABBCCDDEEFF".
bool TFM_Wirless::CloneChecks()
{
    if (m_cloneStatus->currentIndex() != 1 || m_cloneSource->currentIndex() != 1)
        return true;
    const QString typed = plainMac(m_cloneMac->text());
    QString text, title;
    if (typed.size() != 12) {
        text = QStringLiteral("The length is 12 in MAC Address.");
        title = QStringLiteral("Error");
    } else if (typed == kNoMac) {
        text = QStringLiteral("Please input a valid MAC Address.");
        title = QStringLiteral("Warning");
    } else {
        m_cloneMac->setText(typed);
        return true;
    }
    Dialogs().MessageBox(this, text, title);
    m_cloneMac->setFocus();
    return false;
}

// The address goes to the device only when it is in use: with the clone enabled and
// the manual source, after its checks. "Auto" or a disabled clone leave the device's
// address as it is (an empty field would otherwise be sent as zero octets).
void TFM_Wirless::MarkCloneFirstPair()
{
    KxSNMPVarList &vars = m_cloneSourceRequest->VarList();
    // A status that selects nothing was not read: it enables nothing.
    const bool enabled = m_cloneStatus->currentIndex() > 0;
    const bool manual = m_cloneStatus->currentIndex() == 1 && m_cloneSource->currentIndex() == 1;
    vars[0].Access = enabled ? KxAccess::ReadWrite : KxAccess::ReadOnly;
    vars[1].Access = enabled && manual ? KxAccess::ReadWrite : KxAccess::ReadOnly;
}

void TFM_Wirless::MarkCloneSecondPair()
{
    // Only the address variable is re-marked here; the source variable keeps the mark from
    // MarkCloneFirstPair. An empty address field is never marked for writing.
    KxSNMPVarList &vars = m_cloneSourceRequest->VarList();
    const bool manual = m_cloneStatus->currentIndex() == 1 && m_cloneSource->currentIndex() == 1;
    vars[1].Access = manual && !m_cloneMac->text().isEmpty() ? KxAccess::ReadWrite : KxAccess::ReadOnly;
}

bool TFM_Wirless::WriteCloneFirstPair()
{
    if (!m_cloneSourceRequest)
        return false;
    MarkCloneFirstPair();
    // The status is always written before the source, and && skips the source write when the
    // status write fails.
    return WriteSync(m_cloneStatusRequest) && WriteCloneSource();
}

bool TFM_Wirless::WriteCloneSecondPair()
{
    if (!m_cloneSourceRequest)
        return false;
    MarkCloneSecondPair();
    return WriteSync(m_cloneStatusRequest) && WriteCloneSource();
}

// With neither variable marked there is nothing to send.
bool TFM_Wirless::WriteCloneSource()
{
    // Returning true without sending means a save that changes only the status still counts as a
    // success.
    const KxSNMPVarList &vars = m_cloneSourceRequest->VarList();
    if (vars[0].Access != KxAccess::ReadWrite && vars[1].Access != KxAccess::ReadWrite)
        return true;
    return WriteSync(m_cloneSourceRequest);
}
