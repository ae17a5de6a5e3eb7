// The writes of 'Advanced \ Multi-SSID': Add checks everything the chosen security shows
// before its first write, then writes the radio mode, the servers and the SSID's row;
// Delete disables the SSID highlighted in the user list; Apply writes the switch and
// the apply trigger. A field still holding the device's mask is never written.
#include "TFM_MultiSSIDNew.h"

#include "KxAddress.h"
#include "KxMasked.h"
#include "TFM_MultiSSIDNewObjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>

using namespace MultiSsidObjects;

// Read and set one cell of a request's table, addressed by row and variable index. The same pair
// serves the SSID, RADIUS and accounting tables.
QString MultiSsidCell(KxSNMPRequest2Edits *request, int row, int variable);
void MultiSsidSetCell(KxSNMPRequest2Edits *request, int row, int variable, const QString &text);

namespace {

const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
const QString kConfirm = QStringLiteral("Please input the confirm new password correctly!");
const QString kInterval = QStringLiteral("Please input a number between 300 and 9999999.");
// Address that means "no backup server". With it, RadiusChecks and AccountingChecks skip the
// backup, and WriteRadius and WriteAccounting leave row n + 8 unwritten.
const QString kZero = QStringLiteral("0.0.0.0");

// Whitespace is trimmed first, and anything that does not parse as a number becomes 0. For
// example, " 600 " gives 600, while "abc" or an overflowing number gives 0, which the interval
// check (at least 300) and the port check (at least 1) both reject.
qint64 numberOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The range is inclusive and runs by variable index, so it covers every variable whose index lies
// between first and last.
void setAccess(KxSNMPRequest2Edits *request, int first, int last, unsigned access)
{
    for (int v = first; v <= last; ++v)
        request->VarList()[v].Access = access;
}

} // namespace

// A synchronous write that counts only when it was made and the device took it: one
// that raised an error on the way out is told on the status line and is a failure.
bool TFM_MultiSSIDNewForm::WriteSync(KxSNMPRequest2Edits *request, bool refresh)
{
    bool written = false;
    // refresh is passed through as SetFromControls' first argument. The second argument is always
    // true on this path.
    Guard([&] { written = request->SetFromControls(refresh, true); });
    return written;
}

// Always returns false, so a check can end with return Warn(...). With clear, the field is emptied
// before it takes the focus; with a null focus only the message is shown.
bool TFM_MultiSSIDNewForm::Warn(const QString &text, const QString &title, QLineEdit *focus, bool clear)
{
    Dialogs().MessageBox(this, text, title);
    if (focus) {
        if (clear)
            focus->clear();
        focus->setFocus();
    }
    return false;
}

int TFM_MultiSSIDNewForm::Security() const
{
    // Indexes 0..3 select AddButtonClick's branches. Any other value, including -1 for an empty
    // combo, ends the save with "Save Fail!".
    return m_security->currentIndex();
}

// The rows an SSID's writes go to: its own, and with `servers` its primary and backup
// servers' too. An SSID without servers is not held back by server tables that are short.
bool TFM_MultiSSIDNewForm::RowsExist(int n, bool servers) const
{
    // Only rows 1..7 qualify, so the primary (row 0) never passes; n = 7 needs at least 8 rows in
    // the list. With servers, each server list also needs at least 16 rows, because a backup sits
    // at n + 8, which is at most 15.
    const bool own = n >= 1 && n <= 7 && m_ssidList->topLevelItemCount() > n;
    return own && (!servers || (m_radiusList->topLevelItemCount() >= 16 && m_accountList->topLevelItemCount() >= 16));
}

void TFM_MultiSSIDNewForm::SetSaveMarks(bool include)
{
    // The table's variables are frozen rather than excluded: an excluded variable moves
    // its column, and the rows already listed would no longer match their variables.
    m_switchRequest->VarList()[0].Access = include ? KxAccess::ReadWrite : KxAccess::Excluded;
    setAccess(m_tableRequest, IdvState, GroupKeyInterval, include ? KxAccess::ReadWrite : KxAccess::ReadOnly);
}

bool TFM_MultiSSIDNewForm::SsidChecks()
{
    // Checks run in order: empty, leading blank, then more than 32 characters. A trailing blank
    // passes.
    const QString ssid = m_ssid->text();
    if (ssid.isEmpty())
        return Warn(QStringLiteral("Please input SSID!"), kWarning, m_ssid);
    if (ssid.front() == QLatin1Char(' '))
        return Warn(QStringLiteral("The first character can't be blank!"), kWarning, m_ssid);
    if (ssid.size() > 32)
        return Warn(QStringLiteral("The Max Length of SSID is 32!"), kWarning, m_ssid);
    return true;
}

bool TFM_MultiSSIDNewForm::CheckDuplicateSsid()
{
    // Unlike the other checks, this returns true when a clash is found. It compares the field,
    // exactly and case-sensitively, with the SSID cells of the other enabled rows as last read
    // from the device, so unsaved edits elsewhere do not count.
    const int n = SelectedRow();
    for (int m = 0; m < m_ssidList->topLevelItemCount(); ++m) {
        if (m == n || MultiSsidCell(m_tableRequest, m, IdvState) != QLatin1String("Enabled")
            || MultiSsidCell(m_tableRequest, m, Ssid) != m_ssid->text())
            continue;
        const QString other = m == 0 ? QStringLiteral("Primary SSID") : QStringLiteral("SSID %1").arg(m);
        // The message names the clashing row as "Primary SSID" or "SSID m", and names the row
        // being saved by its number n.
        return !Warn(QStringLiteral("The 11g SSID %1's SSID is same as %2").arg(n).arg(other), kWarning, m_ssid);
    }
    return false;
}

bool TFM_MultiSSIDNewForm::CheckWepKey()
{
    const bool hex = m_keyType->currentIndex() == 1, wide = m_keySize->currentIndex() == 1;
    // Worked lengths: hex with 128-bit gives 26, hex with 64-bit gives 10, characters with 128-bit
    // give 13, and characters with 64-bit give 5.
    const int length = hex ? (wide ? 26 : 10) : (wide ? 13 : 5);
    if (m_key->text().size() != length) {
        const QString text = hex ? QStringLiteral("The Length of the key  must be %1!")
                                 : QStringLiteral("The Length of the key in IEEE802.11g must be %1!");
        return Warn(text.arg(length), kWarning, nullptr);
    }
    // The digit check applies only to the hex key type (index 1); a character key may hold any
    // character of the right length.
    return !hex || CheckHexKey();
}

bool TFM_MultiSSIDNewForm::CheckHexKey()
{
    const QString key = m_key->text();
    // The device's mask: left out of the write, as the other secrets are.
    if (IsMasked(key))
        return true;
    for (QChar c : key) {
        // Characters outside Latin-1 become 0 under toLatin1, which is not a hex digit. The
        // unicode() test rejects anything above 127 as well.
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127) {
            // Uses ShowMessage rather than MessageBox, and clears only the key: the confirm field
            // keeps its text.
            Dialogs().ShowMessage(this, QStringLiteral("Please input  Hexadecimal digits!"));
            m_key->clear();
            return false;
        }
    }
    return true;
}

bool TFM_MultiSSIDNewForm::WepChecks()
{
    if (!CheckWepKey())
        return false;
    const QString key = m_key->text();
    if (key.startsWith(QLatin1Char(' ')) || key.endsWith(QLatin1Char(' ')))
        return Warn(QStringLiteral("The first character and last character can't be blank."), kError, m_key);
    // On a mismatch the focus goes to the key, not to the confirm field.
    if (m_confirmKey->text() != key)
        return Warn(kConfirm, kWarning, m_key);
    return true;
}

bool TFM_MultiSSIDNewForm::PassphraseChecks()
{
    const QString pass = m_passphrase->text();
    // The length must be 8..63: 7 characters give the first message and 64 the second.
    if (pass.size() < 8)
        return Warn(QStringLiteral("The ComPassphrase length is between 8 and 63."), kError, m_passphrase);
    if (pass.size() > 63)
        return Warn(QStringLiteral("The max length of Passphrase is 63."), kError, m_passphrase);
    if (m_confirmPass->text() != pass)
        return Warn(kConfirm, kWarning, m_passphrase);
    return true;
}

bool TFM_MultiSSIDNewForm::IntervalCheck(QLineEdit *field)
{
    // An empty field gets a warning and keeps its (empty) text. A number outside 300..9999999 gets
    // an error and clears the field; for example, "299", or "abc" (which parses to 0), is wiped.
    if (field->text().isEmpty())
        return Warn(kInterval, kWarning, field);
    const qint64 n = numberOf(field->text());
    if (n < 300 || n > 9999999)
        return Warn(kInterval, kError, field, true);
    return true;
}

// Requires a valid IP address, a port of 1..65535 and a secret of 1..64 characters, checked in
// that order. The first failure focuses its own field.
bool TFM_MultiSSIDNewForm::ServerChecks(QLineEdit *server, QLineEdit *port, QLineEdit *secret)
{
    if (!IsValidIpAddress(server->text()))
        return Warn(QStringLiteral("The Radius server's IP is illegal."), kError, server);
    const qint64 p = numberOf(port->text());
    if (port->text().isEmpty() || p < 1 || p > 65535)
        return Warn(QStringLiteral("Please input a number between 1 and 65535."), kError, port);
    if (secret->text().isEmpty())
        return Warn(QStringLiteral("The shared secret of radius server cannot be empty."), kError, secret);
    if (secret->text().size() > 64)
        return Warn(QStringLiteral("The max length of secret of radius server is 64."), kError, secret);
    return true;
}

bool TFM_MultiSSIDNewForm::RadiusChecks()
{
    // RADIUS server mode index 1, which WriteRadius calls internal, writes no server fields, so
    // none are checked.
    if (m_radiusSer->currentIndex() == 1)
        return true;
    if (!ServerChecks(m_radiusServer, m_radiusPort, m_radiusSecret))
        return false;
    if (m_backServer->text() == kZero && m_backSecret->text().isEmpty())
        return true;
    return ServerChecks(m_backServer, m_backPort, m_backSecret);
}

bool TFM_MultiSSIDNewForm::AccountingChecks()
{
    // Accounting fields are checked only when the RADIUS mode is not index 1 and accounting mode
    // index 1 is picked.
    if (m_radiusSer->currentIndex() == 1 || m_accountMode->currentIndex() != 1)
        return true;
    if (!ServerChecks(m_accountServer, m_accountPort, m_accountSecret))
        return false;
    if (m_backAccountServer->text() == kZero)
        return true;
    return ServerChecks(m_backAccountServer, m_backAccountPort, m_backAccountSecret);
}

// The primary server goes to row n, the backup to row n + 8; each row's cells take the
// fields' texts first, so that the write sends what the user sees under that row.
bool TFM_MultiSSIDNewForm::WriteRadius(int n)
{
    KxSNMPRequest2Edits *r = m_radiusRequest;
    const QString source = m_radiusSer->currentText(), interval = m_keyUpdate->text();
    struct Row {
        int row;
        QLineEdit *server, *port, *secret;
    };
    std::vector<Row> rows = {{n, m_radiusServer, m_radiusPort, m_radiusSecret}};
    const bool internal = m_radiusSer->currentIndex() == 1;
    if (internal || m_backServer->text() != kZero || !m_backSecret->text().isEmpty())
        rows.push_back({n + 8, m_backServer, m_backPort, m_backSecret});
    bool ok = true;
    for (const Row &row : rows) {
        // SelectRow below loads the row into the controls, and selecting a row brings back the
        // device's values (see WriteSsid). The texts are therefore read, and the cells set, before
        // the selection.
        const QString server = row.server->text(), port = row.port->text(), secret = row.secret->text();
        MultiSsidSetCell(r, row.row, RadiusSource, source);
        MultiSsidSetCell(r, row.row, RadiusKeyInterval, interval);
        if (!internal) {
            MultiSsidSetCell(r, row.row, RadiusServer, server);
            MultiSsidSetCell(r, row.row, RadiusPort, port);
            MultiSsidSetCell(r, row.row, RadiusSecret, secret);
        }
        SelectRow(m_radiusList, row.row);
        // Freeze the whole range, then reopen only what this row sends. Internal mode writes the
        // source alone; otherwise server, port and key interval are written too, and the secret
        // only when it is not the mask.
        setAccess(r, RadiusServer, RadiusKeyInterval, KxAccess::ReadOnly);
        r->VarList()[RadiusSource].Access = KxAccess::ReadWrite;
        if (!internal) {
            setAccess(r, RadiusServer, RadiusPort, KxAccess::ReadWrite);
            r->VarList()[RadiusSecret].Access = IsMasked(secret) ? KxAccess::ReadOnly : KxAccess::ReadWrite;
            r->VarList()[RadiusKeyInterval].Access = KxAccess::ReadWrite;
        }
        // The write comes before && ok, so every row is still written after an earlier row fails;
        // the result is false if any row failed.
        ok = WriteSync(r, false) && ok;
    }
    // Reopened afterwards, so the next read or write of this request sees the full range again.
    setAccess(r, RadiusServer, RadiusKeyInterval, KxAccess::ReadWrite);
    return ok;
}

bool TFM_MultiSSIDNewForm::WriteAccounting(int n)
{
    KxSNMPRequest2Edits *a = m_accountRequest;
    if (m_radiusSer->currentIndex() == 1)
        return true;
    const bool on = m_accountMode->currentIndex() == 1;
    struct Row {
        int row;
        QLineEdit *server, *port, *secret;
    };
    std::vector<Row> rows = {{n, m_accountServer, m_accountPort, m_accountSecret}};
    if (on && m_backAccountServer->text() != kZero)
        rows.push_back({n + 8, m_backAccountServer, m_backAccountPort, m_backAccountSecret});
    bool ok = true;
    for (const Row &row : rows) {
        const QString server = row.server->text(), port = row.port->text(), secret = row.secret->text();
        // The backup row has no switch of its own: the primary's carries both.
        const bool primary = row.row == n;
        if (primary)
            MultiSsidSetCell(a, row.row, AccountStatus, m_accountMode->currentText());
        if (on) {
            MultiSsidSetCell(a, row.row, AccountServer, server);
            MultiSsidSetCell(a, row.row, AccountPort, port);
            MultiSsidSetCell(a, row.row, AccountSecret, secret);
        }
        SelectRow(m_accountList, row.row);
        // With accounting off, only the primary row's status goes out: the range is frozen, then
        // the status is reopened on the primary row.
        setAccess(a, AccountStatus, AccountSecret, on ? KxAccess::ReadWrite : KxAccess::ReadOnly);
        a->VarList()[AccountStatus].Access = primary ? KxAccess::ReadWrite : KxAccess::ReadOnly;
        // A secret that still holds the mask stays frozen, so the device keeps its stored value.
        if (on && IsMasked(secret))
            a->VarList()[AccountSecret].Access = KxAccess::ReadOnly;
        // Same order as in WriteRadius: the write runs for each row, and any failure makes the
        // result false.
        ok = WriteSync(a, false) && ok;
    }
    setAccess(a, AccountStatus, AccountSecret, KxAccess::ReadWrite);
    return ok;
}

// Another enabled SSID's WEP key at the key index picked: changing it changes theirs.
void TFM_MultiSSIDNewForm::SharedKeyNotice()
{
    // Only a notice: it shows at most once, for the first enabled row whose WEP key cell is not
    // empty and whose key index text equals the one picked. It never stops the save.
    const int n = SelectedRow();
    for (int m = 0; m < m_ssidList->topLevelItemCount(); ++m) {
        if (m == n || MultiSsidCell(m_tableRequest, m, IdvState) != QLatin1String("Enabled")
            || MultiSsidCell(m_tableRequest, m, WepKey).isEmpty()
            || MultiSsidCell(m_tableRequest, m, WepKeyIndex) != m_defaultKey->currentText())
            continue;
        Dialogs().MessageBox(
            this, QStringLiteral("Key value is used by SSID!\nTo change Key value affects other SSID settings."), kWarning);
        return;
    }
}

void TFM_MultiSSIDNewForm::MarkSsid(std::initializer_list<int> variables)
{
    // Freeze the whole SSID range, reopen only the listed variables, then freeze again any key or
    // passphrase still holding the mask. Priority is reopened last, and only while its checkbox is
    // checked.
    setAccess(m_tableRequest, IdvState, Priority, KxAccess::ReadOnly);
    for (int v : variables)
        m_tableRequest->VarList()[v].Access = KxAccess::ReadWrite;
    for (auto [v, field] : {std::pair{WepKey, m_key}, std::pair{PassPhrase, m_passphrase}})
        if (IsMasked(field->text()))
            m_tableRequest->VarList()[v].Access = KxAccess::ReadOnly;
    if (m_priorityOn->isChecked())
        m_tableRequest->VarList()[Priority].Access = KxAccess::ReadWrite;
}

bool TFM_MultiSSIDNewForm::WriteApModeIfNeeded()
{
    // Nothing is written when Multi-SSID is off or the radio is in neither WDS nor client mode (as
    // ApModeIsWdsOrClient reports); that counts as success.
    if (!m_enable->isChecked() || !ApModeIsWdsOrClient())
        return true;
    // Index 0 is the mode value written here; the true argument refreshes the controls after the
    // write.
    m_apMode->setCurrentIndex(0);
    return WriteSync(m_apModeRequest, true);
}

// The same set twice, as the device wants it; the second call's result counts.
bool TFM_MultiSSIDNewForm::WriteSsid()
{
    // The controls show the row picked and hold the user's edits: selecting it again
    // would put the device's values back.
    if (m_ssidList->selectedItems().value(0) != m_ssidList->topLevelItem(SelectedRow()))
        return false;
    bool ok = false;
    Guard([&] {
        m_tableRequest->SetFromControls(false, true);
        // Only the second call's result is kept; the first call's result is discarded.
        ok = m_tableRequest->SetFromControls(false, true);
    });
    return ok;
}

void TFM_MultiSSIDNewForm::AddButtonClick()
{
    const int n = SelectedRow();
    // The primary SSID (row 0) cannot be saved from here: a warning appears and nothing is
    // written.
    if (n == 0) {
        Warn(QStringLiteral("Settings is not changed."), kWarning, nullptr);
        return;
    }
    if (!RowsExist(n, false)) {
        ShowStatus(QStringLiteral("Save Fail!"));
        return;
    }
    // The SSID field is checked only while Multi-SSID is checked, but the duplicate check always
    // runs.
    if ((m_enable->isChecked() && !SsidChecks()) || CheckDuplicateSsid())
        return;
    const int security = Security();
    // WEP means security 0 with an encryption index above 0. Security 0 with encryption index 0
    // needs no key check.
    const bool wep = security == 0 && m_encryption->currentIndex() > 0;
    bool checked = true;
    switch (security) {
    case 0: checked = !wep || WepChecks(); break;
    case 1: checked = IntervalCheck(m_updateInterval) && PassphraseChecks(); break;
    case 2: checked = IntervalCheck(m_updateInterval) && RadiusChecks() && AccountingChecks(); break;
    case 3: checked = IntervalCheck(m_keyUpdate) && RadiusChecks() && AccountingChecks(); break;
    default:
        // No security picked that the radio mode offers: nothing of it may be written.
        ShowStatus(QStringLiteral("Save Fail!"));
        return;
    }
    if (!checked)
        return;
    // Only security 2 and 3 write server rows, so only they need the 16-row server tables.
    if (security >= 2 && !RowsExist(n, true)) {
        ShowStatus(QStringLiteral("Save Fail!"));
        return;
    }
    if (wep)
        SharedKeyNotice();
    if (!StoreSecurity()) {
        ShowStatus(QStringLiteral("Save Fail!"));
        return;
    }
    StoreCipher();

    // Write order: AP mode, then the switch variable is reopened, then the servers for security 2
    // and 3, and the SSID row last. A server failure therefore stops the save before the SSID is
    // enabled.
    SetSaveMarks(false);
    ShowSaveWait();
    bool ok = WriteApModeIfNeeded();
    m_switchRequest->VarList()[0].Access = KxAccess::ReadWrite;
    if (ok && security >= 2)
        ok = WriteRadius(n) && WriteAccounting(n);
    // Every failure path restores the marks and closes the wait, so no write stays frozen and no
    // wait stays open.
    if (!ok) {
        SetSaveMarks(true);
        CloseSaveWait();
        ShowStatus(QStringLiteral("Save Fail!"));
        return;
    }
    // Security 3 takes the default branch. For example, security 3 marks IdvState, Ssid, Suppress,
    // Authentication, PassPhrase and Wmm, and leaves the cipher and group interval frozen.
    switch (security) {
    case 0:
        if (wep)
            MarkSsid({IdvState, Ssid, Suppress, Authentication, Encryption, WepKeyIndex, WepKey, KeyType, Wmm});
        else
            MarkSsid({IdvState, Ssid, Suppress, Authentication, Encryption, PassPhrase, Wmm});
        break;
    case 1:
    case 2: MarkSsid({IdvState, Ssid, Suppress, Authentication, Wmm, CipherType, PassPhrase, GroupKeyInterval}); break;
    default: MarkSsid({IdvState, Ssid, Suppress, Authentication, PassPhrase, Wmm}); break;
    }
    // Add always saves the SSID as enabled (index 1 of m_idvState); Delete sets index 0.
    m_idvState->setCurrentIndex(1);
    // On success the wait stays open until TableWritten receives the device's answer and closes
    // it.
    if (WriteSsid()) {
        SetSaveMarks(true);
        ShowStatus(QStringLiteral("Save SSID...!"));
    } else {
        SetSaveMarks(true);
        CloseSaveWait();
        ShowStatus(QStringLiteral("Save Fail!"));
    }
}

void TFM_MultiSSIDNewForm::DelButtonClick()
{
    QTreeWidgetItem *item = m_userList->currentItem();
    if (!item || !item->isSelected())
        return;
    // The row comes from column 0's Qt::UserRole data. Row 0 (the primary) and rows beyond the
    // hidden list are ignored without a message.
    const int row = item->data(0, Qt::UserRole).toInt();
    if (row <= 0 || row >= m_ssidList->topLevelItemCount())
        return;
    SetSaveMarks(false);
    // Only IdvState goes out: everything is frozen, the row is selected, and IdvState is set to
    // disabled (index 0) and reopened.
    setAccess(m_tableRequest, IdvState, Priority, KxAccess::ReadOnly);
    SelectRow(m_ssidList, row);
    m_idvState->setCurrentIndex(0);
    m_tableRequest->VarList()[IdvState].Access = KxAccess::ReadWrite;
    ShowStatus(QStringLiteral("Deleting..."));
    ShowSaveWait();
    // No answer comes to a write that could not go out: the wait ends here.
    if (!Guard([this] { m_tableRequest->SetFromControls(false, true); }))
        CloseSaveWait();
    // The marks are restored at once rather than in TableWritten. SetSaveMarks covers
    // IdvState..GroupKeyInterval only, so Priority, frozen above with the IdvState..Priority
    // range, is reopened separately.
    SetSaveMarks(true);
    m_tableRequest->VarList()[Priority].Access = KxAccess::ReadWrite;
}

void TFM_MultiSSIDNewForm::ApplyBtnClick()
{
    // The table is frozen while only the switch variable is reopened, so the switch write carries
    // none of the SSID table's variables.
    SetSaveMarks(false);
    bool ok = WriteApModeIfNeeded();
    m_switchRequest->VarList()[0].Access = KxAccess::ReadWrite;
    m_applySetting->setCurrentIndex(1);
    ShowSaveWait();
    // The && chain skips each later write once a step fails. The wait still closes and the result
    // is shown either way.
    ok = ok && WriteSync(m_switchRequest, true);
    SetSaveMarks(true);
    // The apply trigger goes out after the marks are restored, with m_applySetting at index 1.
    ok = ok && WriteSync(m_applyRequest, true);
    CloseSaveWait();
    ShowStatus(ok ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!"));
}

void TFM_MultiSSIDNewForm::TableWritten(const KxSNMPError &error)
{
    // On an error the device's message goes to the status line and the wait closes; the controls
    // are not reread.
    if (error.Code != 0) {
        ShowStatus(error.Text);
        CloseSaveWait();
        return;
    }
    SetSaveMarks(true);
    // On success the SSID table is read back into the controls and the server lists are refreshed,
    // so the user list and the hidden tables match the device before the wait closes.
    Guard([this] { m_tableRequest->GetIntoControls(); });
    ReadServers();
    CloseSaveWait();
}
