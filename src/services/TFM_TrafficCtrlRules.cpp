// The traffic manager: its settings, and the per-client rules the device adds and deletes
// by name through the rule objects. A change is a delete of the rule as the device
// listed it, then an add, and the add is only sent once every check has passed and the
// delete was accepted.
#include "TFM_TrafficCtrlParts.h"

#include "KxAddress.h"
#include "KxRuleEdit.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

// The rule objects' positions as WriteRule sends them. List cells are read one place further on,
// at variable + 1.
enum RuleVariable { Name, Ip, Mac, Down, Up, Action };
// Manager combo index that means enabled.
constexpr int kManagerEnable = 1;

// Or("", "0") gives "0", and any non-empty text comes back unchanged.
QString Or(const QString &text, const QString &empty)
{
    return text.isEmpty() ? empty : text;
}

// ASCII digits only, with no sign, and empty text fails: "-5" and "12a" are refused.
bool Numeric(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Exactly twelve hex digits with no separators, so a colon-separated MAC has the wrong length and
// fails.
bool IsMac(const QString &text)
{
    return text.size() == 12 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
           });
}

// Always returns false so a check can return it directly; `empty` decides whether the bad text is
// cleared.
bool Refuse(QWidget *parent, QLineEdit *field, const QString &text, const QString &title, bool empty)
{
    Dialogs().MessageBox(parent, text, title);
    if (empty)
        field->clear();
    field->setFocus();
    return false;
}

} // namespace

void TFM_TrafficCtrl::ManagerRule()
{
    Controls &c = *m_c;
    bool shown = c.manager->currentIndex() == kManagerEnable;
    // An enabled manager with both bandwidths empty shows a warning and keeps the rule groups
    // hidden, though the combo stays on Enable.
    if (shown && c.managerDown->text().isEmpty() && c.managerUp->text().isEmpty()) {
        Dialogs().MessageBox(this,
                             QStringLiteral("Traffic Manager can't enable if uplink and downlink bandwidth are empty "
                                            "in uplink/downlink/setting!"),
                             QStringLiteral("Warning"));
        shown = false;
    }
    c.addGroup->setVisible(shown);
    c.rulesGroup->setVisible(shown);
}

void TFM_TrafficCtrl::Bt_TrafficApplyClick()
{
    Controls &c = *m_c;
    bool ok = true;
    // The bandwidth is written only when both directions are given.
    if (!c.managerDown->text().isEmpty() && !c.managerUp->text().isEmpty())
        ok = Write(m_managerBandwidth);
    // The manager write comes first in the expression, so it is sent even when the bandwidth write
    // failed.
    ok = Write(m_manager) && ok;
    c.managerStatus->showMessage(ok ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!"));
}

TFM_TrafficCtrl::RuleValues TFM_TrafficCtrl::Fields() const
{
    const Controls &c = *m_c;
    // The MAC is uppercased so it matches the hex form IsMac accepts and the device lists.
    return {c.name->text().trimmed(), c.ip->text().trimmed(), c.mac->text().trimmed().toUpper(),
            c.downSpeed->text().trimmed(), c.upSpeed->text().trimmed()};
}

void TFM_TrafficCtrl::ShowFields(const RuleValues &rule)
{
    Controls &c = *m_c;
    c.name->setText(rule.name);
    c.ip->setText(rule.ip);
    c.mac->setText(rule.mac);
    c.downSpeed->setText(rule.down);
    c.upSpeed->setText(rule.up);
}

bool TFM_TrafficCtrl::SpeedValid(QLineEdit *speed, QLineEdit *bandwidth)
{
    // An empty speed is allowed. With a manager bandwidth of 1000, "0" or "1500" is refused and
    // kept for correcting, while "1x" is refused and cleared. Bandwidth text that isn't a number
    // counts as 0, so any speed is then refused.
    const QString text = speed->text().trimmed();
    if (text.isEmpty())
        return true;
    if (!Numeric(text))
        return Refuse(this, speed, QStringLiteral("Invaild value for the rate !"), QStringLiteral("Warning"), true);
    const int value = text.toInt();
    if (value == 0 || value > bandwidth->text().toInt())
        return Refuse(this, speed,
                      QStringLiteral("The bandwidth for the traffic manager rules should not less than 1 kbit/sec, "
                                     "or greater than traffic manager bandwidth!"),
                      QStringLiteral("Warning"), false);
    return true;
}

bool TFM_TrafficCtrl::RuleValid(const RuleValues &rule, bool replacing)
{
    Controls &c = *m_c;
    // Each check stops at its own warning, in order: IP, MAC, that one of them is given, the two
    // speeds, that one speed is given, the name, and finally that no other listed rule has the
    // name.
    if (!rule.ip.isEmpty() && !IsValidIpAddress(rule.ip))
        return Refuse(this, c.ip, QStringLiteral("Invalid ip address!."), QStringLiteral("Warning"), true);
    // Any MAC given is checked, with or without an IP beside it.
    if (!rule.mac.isEmpty() && !IsMac(rule.mac))
        return Refuse(this, c.mac, QStringLiteral("Invalid MAC address!"), QStringLiteral("Error"), true);
    if (rule.ip.isEmpty() && rule.mac.isEmpty())
        return Refuse(this, c.ip, QStringLiteral("Please input IP address or MAC address!"), QStringLiteral("Warning"),
                      false);
    if (!SpeedValid(c.downSpeed, c.managerDown) || !SpeedValid(c.upSpeed, c.managerUp))
        return false;
    if (rule.down.isEmpty() && rule.up.isEmpty())
        return Refuse(this, c.downSpeed, QStringLiteral("Please input Ethernet to wireless Speed or wireless to Ethernet!"),
                      QStringLiteral("Warning"), false);
    // The device lists only named rules and tells them apart by name.
    if (rule.name.isEmpty())
        return Refuse(this, c.name, QStringLiteral("The Name field can not be blank."), QStringLiteral("Warning"), false);
    for (int e = 0; e < m_rules->Rows().Count(); ++e) {
        const QString listed = m_rules->Cell(m_rules->Entry(e), Name + 1);
        // When replacing, the picked rule's own name doesn't count as taken.
        if (listed == rule.name && !(replacing && m_selected && listed == m_selected->name))
            return Refuse(this, c.name, QStringLiteral("The name has exist, please input username again!"),
                          QStringLiteral("Waring"), false);
    }
    return true;
}

bool TFM_TrafficCtrl::WriteRule(const RuleValues &rule, bool add, bool synchronous)
{
    // Every value is sent, an empty one as the device's "none": a field left out would
    // keep whatever the previous rule put there.
    const QStringList values = {rule.name,
                                Or(rule.ip, QStringLiteral("0.0.0.0")),
                                Or(rule.mac, QStringLiteral("000000000000")),
                                Or(rule.down, QStringLiteral("0")),
                                Or(rule.up, QStringLiteral("0")),
                                add ? QStringLiteral("1") : QStringLiteral("0")};
    // A synchronous write gives its real result to the caller. m_rule goes back to asynchronous
    // afterwards, so every other write keeps waiting for RuleWritten.
    m_rule->Asynchronous = !synchronous;
    bool ok = false;
    Guard([&] { ok = m_rule->SetFromControls(false, false, QStringLiteral("0,1,2,3,4,5"), &values); });
    m_rule->Asynchronous = true;
    return ok;
}

void TFM_TrafficCtrl::Bt_TrafficAddClick()
{
    Controls &c = *m_c;
    if (!m_rules->Usable()) {
        c.managerStatus->showMessage(m_rules->Unread());
        return;
    }
    const RuleValues rule = Fields();
    // Without a pick this is a plain add, told once the device answers, and the fields are
    // emptied.
    if (!m_selected) {
        if (!RuleValid(rule, false))
            return;
        Outcome(WriteRule(rule, true, false), QStringLiteral("Add OK!"), QStringLiteral("Add Fail!"));
        Bt_TrafficClearClick();
        return;
    }
    const RuleValues old = *m_selected;
    const bool added = KxDeleteThenAdd({
        [&] { return RuleValid(rule, true); },
        [&] {
            // Only once the delete was accepted is the list stale and the pick gone, so a later
            // failure can't lead to a second delete of the same rule.
            if (!WriteRule(old, false, true))
                return false;
            m_listStale = true;
            m_selected.reset();
            return true;
        },
        [&] { return WriteRule(rule, true, false); },
    });
    // Once the old rule is gone, or the add was sent, the outcome is reported and the fields are
    // emptied. If the add was sent, m_listStale stays set, so RuleWritten rereads even when the
    // add is refused.
    if (m_listStale || added) {
        Outcome(added, QStringLiteral("Add OK!"), QStringLiteral("Add Fail!"));
        Bt_TrafficClearClick();
    }
    // The old rule was deleted but no add left, so no answer will trigger the reread; it is done
    // here.
    if (m_listStale && !added) {
        m_listStale = false;
        Guard([this] { m_ruleList->GetIntoControls(); });
    }
}

void TFM_TrafficCtrl::Bt_TrafficDelClick()
{
    Controls &c = *m_c;
    // Without a pick, Delete only empties the fields.
    if (m_selected && !m_rules->Usable()) {
        c.managerStatus->showMessage(m_rules->Unread());
        return;
    }
    if (m_selected && Dialogs().Confirm(this, QStringLiteral("Are you sure that you want to delete this entry?"),
                                        QStringLiteral("Warning"))) {
        // The rule as the device listed it, whatever the fields were changed to.
        Outcome(WriteRule(*m_selected, false, false), QStringLiteral("Delete OK!"), QStringLiteral("Delete Fail!"));
        // The deleted rule is nobody's selection any more, whatever the device answers.
        m_selected.reset();
        const QSignalBlocker quiet(c.rules);
        c.rules->clearSelection();
    }
    Bt_TrafficClearClick();
}

void TFM_TrafficCtrl::Outcome(bool sent, const QString &done, const QString &failed)
{
    // Told when the device has answered; a write that never left has failed already.
    m_outcome = {done, failed};
    // A write that was never sent shows its failure text now, and the texts are cleared so a later
    // answer tells nothing.
    if (!sent) {
        m_outcome = {};
        m_c->managerStatus->showMessage(failed);
    }
}

void TFM_TrafficCtrl::Bt_TrafficClearClick()
{
    // Only the fields are emptied; any pick stays as it is.
    ShowFields({});
}

void TFM_TrafficCtrl::LV_TrafficManRuleUserSelect()
{
    Controls &c = *m_c;
    const QList<QTreeWidgetItem *> picked = c.rules->selectedItems();
    // An empty selection drops the pick, so the next Add is a plain add.
    if (picked.isEmpty()) {
        m_selected.reset();
        return;
    }
    // View row i is entry i, because RuleListRead adds rows in entry order.
    const QTreeWidgetItem *row = m_rules->Entry(c.rules->indexOfTopLevelItem(picked.first()));
    if (!row)
        return;
    auto cell = [&](int variable, const QString &none) {
        const QString text = m_rules->Cell(row, variable + 1);
        return text == none ? QString() : text;
    };
    // The device's "none" values show as empty fields, as they were typed.
    m_selected = RuleValues{cell(Name, QString()), cell(Ip, QStringLiteral("0.0.0.0")),
                            cell(Mac, QStringLiteral("000000000000")), cell(Down, QStringLiteral("0")),
                            cell(Up, QStringLiteral("0"))};
    ShowFields(*m_selected);
}

void TFM_TrafficCtrl::RuleWritten(const KxSNMPError &error)
{
    // With no texts stored the answer tells nothing. Otherwise success picks the first text and
    // failure the second.
    const QString told = m_outcome.first.isEmpty() ? QString() : error.Code == 0 ? m_outcome.first : m_outcome.second;
    m_outcome = {};
    const bool stale = m_listStale;
    m_listStale = false;
    // On success, or after a change's delete, the list is reread and the outcome waits in m_told
    // until RuleListRead shows it.
    if (error.Code == 0 || stale) {
        // Told once the list shows what the write did.
        m_told = told;
        Guard([this] { m_ruleList->GetIntoControls(); });
    } else if (!told.isEmpty()) {
        m_c->managerStatus->showMessage(told);
    }
}

void TFM_TrafficCtrl::RuleListRead(const KxSNMPError &error)
{
    Controls &c = *m_c;
    // A failed read leaves the rows as read last; the selection is cleared with signals blocked,
    // and the pick is dropped directly.
    if (error.Code != 0) {
        // The rules stay listed as read last, but none of them is picked any more.
        m_selected.reset();
        const QSignalBlocker quiet(c.rules);
        c.rules->clearSelection();
        return;
    }
    m_rules->Rebuild();
    const QSignalBlocker quiet(c.rules);
    c.rules->clear();
    m_selected.reset();
    for (int e = 0; e < m_rules->Rows().Count(); ++e) {
        const QTreeWidgetItem *row = m_rules->Entry(e);
        QStringList cells;
        // Each shown row takes the listed cells from name to up speed, five columns in all.
        for (int v = Name; v <= Up; ++v)
            cells << m_rules->Cell(row, v + 1);
        c.rules->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    // The stored outcome is told now and cleared, so the next read doesn't repeat it.
    if (!m_told.isEmpty())
        c.managerStatus->showMessage(std::exchange(m_told, QString()));
}
