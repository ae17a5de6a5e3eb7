/*
 * Runs the wireless schedule screen: it reads the AP mode, the SSID table, the schedule status and
 * the rule list from the device, and writes rules through one set of scalar rule objects whose
 * action value says add or del. Picking a row of the shown list fills the form and remembers that
 * rule's name and SSID index. Add checks the form, deletes the remembered rule at once when it is
 * being changed, then sends the add without waiting. RuleWritten takes the answer and rereads the
 * list, and ListRead rebuilds the view before telling the outcome held in m_pending and then
 * m_told. Open must have run before any handler, since the handlers use the requests and m_rules
 * it creates.
 */
#include "TFM_Scheduling.h"

#include "KxConvert.h"
#include "KxDeviceObjects.h"
#include "KxRuleEdit.h"
#include "KxServiceKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

#define ROOT KX_DEVICE_ROOT
// Adjacent string literals join, so LIST is the root text with the list table's prefix after it,
// and each column of kList adds its own suffix.
#define LIST ROOT ".3.10.2.1.1"

using namespace KxAccess;
using namespace KxSyntax;

// Each option table pairs a value with its shown text and ends at the entry whose text is nullptr;
// index 1 of kOnOff is the Enable that kEnable tests for.
const KxIntOption kOnOff[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const KxIntOption kAllDay[] = {{0, "disable"}, {1, "enable"}, {0, nullptr}};
const KxIntOption kSsidIndexes[] = {{0, "Primary SSID"}, {1, "SSID1"}, {2, "SSID2"}, {3, "SSID3"}, {4, "SSID4"},
                                    {5, "SSID5"}, {6, "SSID6"}, {7, "SSID7"}, {0, nullptr}};
const KxIntOption kActions[] = {{0, "del"}, {1, "add"}, {0, nullptr}};
const KxIntOption kWireless[] = {{0, "off"}, {1, "on"}, {0, nullptr}};
// The lists are function-local statics built on first call, so the descriptor arrays below can
// take their addresses while they are themselves being initialized.
const KxOptionList &onOff() { static const KxOptionList l(kOnOff); return l; }
const KxOptionList &allDays() { static const KxOptionList l(kAllDay); return l; }
const KxOptionList &ssidIndexes() { static const KxOptionList l(kSsidIndexes); return l; }
const KxOptionList &actions() { static const KxOptionList l(kActions); return l; }
const KxOptionList &wireless() { static const KxOptionList l(kWireless); return l; }

const KxSNMPVarDesc kSsids[] = {
    {" ", "ifIndex", Integer, Key},
    {ROOT ".3.3.3.1.1", "dot11MssidIndex", Integer, Key | Readable},
    {ROOT ".3.3.3.1.3", "dot11MssidSsid", DisplayString, ReadOnly},
    {nullptr},
};
// Position of dot11MssidSsid in kSsids; Cbox_SchIndexChange looks this variable up among the
// view's columns to find the SSID text.
constexpr int kSsidColumn = 2;
// One value, read and written as the scalar it is.
const KxSNMPVarDesc kStatus[] = {{ROOT ".3.10.1.1.1", "dot11ScheduleStatus", Integer, ReadWrite, &onOff()}, {nullptr}};
// WriteRule names these entries by their place in this array, not by OID: "0,5,7" means name, SSID
// index and action, even though .2.8 and .2.9 come before .2.7 here.
const KxSNMPVarDesc kRule[] = {
    {ROOT ".3.10.1.2.1", "dot11ScheduleRuleName", DisplayString, ReadWrite},
    {ROOT ".3.10.1.2.2", "dot11ScheduleDaysSelect", Integer, ReadWrite},
    {ROOT ".3.10.1.2.3", "dot11ScheduleAllDaySelect", Integer, ReadWrite, &allDays()},
    {ROOT ".3.10.1.2.4", "dot11ScheduleRuleStartTime", DisplayString, ReadWrite},
    {ROOT ".3.10.1.2.5", "dot11ScheduleRuleEndTime", DisplayString, ReadWrite},
    {ROOT ".3.10.1.2.8", "dot11ScheduleSSIDIndex", Integer, ReadWrite, &ssidIndexes()},
    {ROOT ".3.10.1.2.9", "dot11ScheduleNodeStatus", Integer, ReadWrite},
    {ROOT ".3.10.1.2.7", "dot11ScheduleAction", Integer, ReadWrite, &actions()},
    {nullptr},
};
// Mirrors the order of kRule; change both together.
enum RuleVariable { RName, RDays, RAllDay, RStart, REnd, RSsidIndex, RNode, RAction };
const KxSNMPVarDesc kList[] = {
    {LIST ".1", "dot11ScheduleListIndex", Integer, Key | Readable},
    {LIST ".2", "dot11ScheduleListName", DisplayString, ReadOnly},
    {LIST ".3", "dot11ScheduleListDays", DisplayString, ReadOnly},
    {LIST ".4", "dot11ScheduleListTimeFrame", DisplayString, ReadOnly},
    {LIST ".5", "dot11ScheduleListWirelessStatus", Integer, ReadOnly, &wireless()},
    {LIST ".6", "dot11ScheduleListSSIDIndex", Integer, ReadOnly, &ssidIndexes()},
    {LIST ".7", "dot11ScheduleListSSID", DisplayString, ReadOnly},
    {LIST ".8", "dot11ScheduleListNodeStatus", Integer, ReadOnly},
    {nullptr},
};
// Mirrors the order of kList; ListRead and User_ListViewSelect read cells through these values.
enum ListVariable { LIndex, LName, LDays, LFrame, LWireless, LSsidIndex, LSsid, LNode };

constexpr int kTimeout = 50000;
// NameFree compares this with the UTF-8 length, so eleven characters of three bytes each (33
// octets) are refused.
constexpr int kMaxNameOctets = 32;
constexpr int kEnable = 1;
// Day d stands for bit d of the mask RuleValid builds and for the text ShowDays looks for, so
// Sunday alone gives 1 and Sunday with Saturday gives 1 + 64 = 65.
const char *const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The text before and after the first `separator`; all of it and nothing without one.
QPair<QString, QString> SplitAt(const QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    // For example "08:30-17:00" split at '-' gives ("08:30", "17:00"), and "All" with no '-' gives
    // ("All", "").
    return at < 0 ? qMakePair(text, QString()) : qMakePair(text.left(at), text.mid(at + 1));
}

} // namespace

// Builds the widgets and their connections, fills the SSID index combo before Open so that Open
// and Cbox_SchIndexChange find its rows, and starts in per-day mode; typing limits go on last,
// once every field exists.
TFM_Scheduling::TFM_Scheduling(QWidget *parent)
    : KxScreen(QStringLiteral("FM_Scheduling"), QStringLiteral("Advanced \\ Wireless Schedule"), parent)
{
    BuildForm();
    Connect();
    ssidIndexes().Fill(m_index);
    m_index->setCurrentIndex(0);
    m_day->setChecked(true);
    Guard([this] { Open(); });
    KxApplyTypingLimits(this);
}

TFM_Scheduling::~TFM_Scheduling() = default;

void TFM_Scheduling::Open()
{
    // The AP mode box is read first because the check at the end of Open decides from its text
    // whether the status may be changed.
    m_apMode = MakeRequest(KxDevice::ApModeObjects(), KxItemType::Instance, 0, false, 2000);
    m_apMode->BindControl(0, m_apModeBox);
    m_apMode->GetIntoControls();
    // The SSID table goes into m_ssidList, whose row n Cbox_SchIndexChange takes as the SSID for
    // combo row n.
    m_ssids = MakeRequest(kSsids, KxItemType::Table, 2, false, 10000);
    m_ssids->BindListView(m_ssidList, false);
    m_ssids->GetIntoControls();
    m_index->setCurrentIndex(0);
    m_status = MakeRequest(kStatus, KxItemType::Scalars, 0, false, kTimeout);
    m_status->BindControl(0, m_statusBox);
    m_status->GetIntoControls();
    // Never read: every write gives its values itself.
    m_rule = MakeRequest(kRule, KxItemType::Scalars, 0, true, kTimeout);
    m_rule->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { RuleWritten(e); };
    // The list read is answered in ListRead, which rebuilds the shown rules from it.
    m_list = MakeRequest(kList, KxItemType::Table, 1, true, kTimeout);
    m_list->BindListView(m_table, false);
    m_list->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { ListRead(e); };
    // The entry table gets two tests on the name cell, one true for named rows and one for unnamed
    // rows, with the index column as key.
    auto named = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return !t.Cell(row, LName).isEmpty(); };
    auto unnamed = [](const KxEntryTable &t, const QTreeWidgetItem *row) { return t.Cell(row, LName).isEmpty(); };
    m_rules = std::make_unique<KxEntryTable>(m_list, named, unnamed, LIndex);
    // The first read is sent only once m_rules exists, because ListRead rebuilds it.
    m_list->GetIntoControls();

    for (QLineEdit *field : {m_nameEdit, m_startHour, m_startMinute, m_endHour, m_endMinute})
        field->clear();
    // The SSID field only ever shows the SSID of the chosen index and is never typed into.
    m_ssid->setEnabled(false);
    CBox_ScheduleStatusChange();
    Cbox_SchIndexChange();
    // In Wireless Client mode the status box is locked, and the rule controls are set again from
    // the status as it was read.
    if (m_apModeBox->currentText() == QLatin1String("Wireless Client")) {
        m_statusBox->setEnabled(false);
        CBox_ScheduleStatusChange();
    }
}

// Each day box is usable only while rules are enabled and per-day mode is chosen, since all-week
// mode keeps every day checked and locked.
void TFM_Scheduling::SetRuleControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_index, m_nameEdit, m_week, m_day, m_allDay, m_startHour,
                                                       m_startMinute, m_endHour, m_endMinute, m_add, m_clear,
                                                       m_del, m_shown})
        w->setEnabled(on);
    for (QCheckBox *day : m_days)
        day->setEnabled(on && !m_week->isChecked());
    m_ssid->setEnabled(false);
}

void TFM_Scheduling::CBox_ScheduleStatusChange()
{
    // Status index 1 is Enable in kOnOff. When it is on, Delete waits until User_ListViewSelect
    // picks a rule, and the all-day rule runs again so the time fields follow the checkbox.
    const bool on = m_statusBox->currentIndex() == kEnable;
    SetRuleControlsEnabled(on);
    if (on) {
        m_apply->setEnabled(true);
        m_del->setEnabled(false);
        CheckBox_AllDayClick();
    }
}

// All day empties and locks the four time fields. Otherwise they follow the all-day box's own
// enabled state, so they stay locked while the schedule is off.
void TFM_Scheduling::CheckBox_AllDayClick()
{
    const bool allDay = m_allDay->isChecked();
    for (QLineEdit *field : {m_startHour, m_startMinute, m_endHour, m_endMinute}) {
        if (allDay)
            field->clear();
        field->setEnabled(!allDay && m_allDay->isEnabled());
    }
}

// All week checks and locks every day; RuleValid then sends "0" as the days instead of a mask.
void TFM_Scheduling::RB_WeekClick()
{
    m_week->setChecked(true);
    for (QCheckBox *day : m_days) {
        day->setChecked(true);
        day->setEnabled(false);
    }
}

// Unchecks every day, and the boxes are usable only when the per-day button itself is enabled.
void TFM_Scheduling::RB_DayClick()
{
    m_day->setChecked(true);
    for (QCheckBox *day : m_days) {
        day->setChecked(false);
        day->setEnabled(m_day->isEnabled());
    }
}

// Combo row n takes the SSID text of SSID table row n, read from the column that shows
// kSsidColumn; for example index 2, "SSID2", shows the third row's SSID.
void TFM_Scheduling::Cbox_SchIndexChange()
{
    const int row = m_index->currentIndex();
    const std::vector<int> columns = m_ssids->ColumnVariables();
    const auto at = std::find(columns.begin(), columns.end(), kSsidColumn) - columns.begin();
    const bool listed = row >= 0 && row < m_ssidList->topLevelItemCount();
    m_ssid->setText(listed ? m_ssidList->topLevelItem(row)->text(int(at)) : QString());
    m_ssid->setEnabled(false);
}

void TFM_Scheduling::ListRead(const KxSNMPError &error)
{
    // A failed read leaves the previous rows but drops the picked rule, so neither Add nor Delete
    // reaches a rule that may be gone.
    if (error.Code != 0) {
        // The list stays as it was read last, but no rule of it is picked any more.
        Btn_ClearClick();
        return;
    }
    m_rules->Rebuild();
    // Signals of the shown view are blocked while it is cleared and refilled, so connected
    // handlers don't run for each change.
    const QSignalBlocker quiet(m_shown);
    m_shown->clear();
    for (int e = 0; e < m_rules->Rows().Count(); ++e) {
        const QTreeWidgetItem *row = m_rules->Entry(e);
        // Row e of the view is entry e of m_rules, and User_ListViewSelect relies on this to map a
        // picked row back to its entry.
        auto *item = new QTreeWidgetItem({m_rules->Cell(row, LName), m_rules->Cell(row, LSsidIndex),
                                          m_rules->Cell(row, LSsid), m_rules->Cell(row, LDays),
                                          m_rules->Cell(row, LFrame), m_rules->Cell(row, LWireless)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_shown->addTopLevelItem(item);
    }
    // ListedCount reports this number.
    m_listed = m_shown->topLevelItemCount();
    // The list holds no pick any more, so no rule is remembered for a Delete.
    m_name.clear();
    // The outcome of the write that caused this read is told now, then cleared so the next read
    // doesn't repeat it.
    if (!m_told.isEmpty())
        ShowStatus(std::exchange(m_told, QString()));
}

void TFM_Scheduling::ShowDays(const QString &days)
{
    // "All Week" selects week mode. Any other text checks each day whose short name it contains,
    // so "Mon,Wed" checks Monday and Wednesday.
    if (days == QLatin1String("All Week")) {
        RB_WeekClick();
        return;
    }
    // A rule's days replace whatever boxes the previous one had checked.
    RB_DayClick();
    for (int d = 0; d < 7; ++d)
        m_days[size_t(d)]->setChecked(days.contains(QLatin1String(kDayNames[d])));
}

void TFM_Scheduling::ShowTimeFrame(const QString &frame)
{
    // A listed frame such as "8:0-17:30" fills 8, 0, 17 and 30. A frame without '-' leaves both
    // end fields empty.
    const bool allDay = frame == QLatin1String("All Day(s)");
    m_allDay->setChecked(allDay);
    if (allDay)
        return;
    const auto [start, end] = SplitAt(frame, QLatin1Char('-'));
    const auto [startHour, startMinute] = SplitAt(start, QLatin1Char(':'));
    const auto [endHour, endMinute] = SplitAt(end, QLatin1Char(':'));
    m_startHour->setText(startHour);
    m_startMinute->setText(startMinute);
    m_endHour->setText(endHour);
    m_endMinute->setText(endMinute);
}

void TFM_Scheduling::User_ListViewSelect()
{
    // The form is filled from the listed cells, and the name and SSID index are remembered as the
    // device listed them, because Delete and a change send those values and not whatever the
    // fields hold later.
    const QList<QTreeWidgetItem *> picked = m_shown->selectedItems();
    if (picked.isEmpty())
        return;
    const QTreeWidgetItem *row = m_rules->Entry(m_shown->indexOfTopLevelItem(picked.first()));
    if (!row)
        return;
    m_nameEdit->setText(m_rules->Cell(row, LName));
    // The combo is chosen by the listed index text, which matches option texts such as "SSID1".
    ssidIndexes().Select(m_index, m_rules->Cell(row, LSsidIndex));
    m_ssid->setText(m_rules->Cell(row, LSsid));
    m_name = m_rules->Cell(row, LName);
    m_ssidIndex = m_rules->Cell(row, LSsidIndex);
    ShowDays(m_rules->Cell(row, LDays));
    ShowTimeFrame(m_rules->Cell(row, LFrame));
    m_ssid->setEnabled(false);
    // Runs after ShowTimeFrame so the time fields follow the all-day box that was just set.
    CheckBox_AllDayClick();
    for (QPushButton *b : {m_add, m_clear, m_del, m_apply})
        b->setEnabled(true);
}

// Text that doesn't convert shows the converter's error and is left in the field. A number out of
// 0..most shows `message`, and the field is focused and emptied; with most 23, " 7 " gives 7 and
// "24" is refused.
bool TFM_Scheduling::TimeValid(QLineEdit *field, int most, const QString &message, int &value)
{
    try {
        value = KxStrToInt(field->text().trimmed());
    } catch (const KxConvertError &e) {
        Dialogs().ShowError(this, e.Text());
        return false;
    }
    if (value >= 0 && value <= most)
        return true;
    Dialogs().MessageBox(this, message, QStringLiteral("Warning"));
    field->setFocus();
    field->clear();
    return false;
}

// Checks the name, then the days, then the times, each failure stopping at its own warning. Days
// become a bit mask, so Monday and Wednesday give 2 + 8 = "10", while all week gives "0". An
// all-day rule leaves start and end empty.
bool TFM_Scheduling::RuleValid(Rule &rule)
{
    if (m_nameEdit->text().isEmpty()) {
        Dialogs().MessageBox(this, QStringLiteral("The Name field can not be blank."), QStringLiteral("Warning"));
        m_nameEdit->setFocus();
        return false;
    }
    int mask = 0;
    for (int d = 0; d < 7; ++d)
        if (m_days[size_t(d)]->isChecked())
            mask |= 1 << d;
    if (m_day->isChecked() && mask == 0) {
        Dialogs().MessageBox(this, QStringLiteral("Please Select Day(s)"), QStringLiteral("Warning"));
        return false;
    }
    rule.name = m_nameEdit->text();
    rule.days = m_week->isChecked() ? QStringLiteral("0") : QString::number(mask);
    rule.allDay = m_allDay->isChecked() ? QStringLiteral("enable") : QStringLiteral("disable");
    rule.ssidIndex = m_index->currentText();
    rule.nodeStatus = QStringLiteral("1");
    if (m_allDay->isChecked())
        return true;
    const QString hour = QStringLiteral("Invalid Hour!"), minute = QStringLiteral("Invalid Minute!");
    int startHour = 0, endHour = 0, startMinute = 0, endMinute = 0;
    // The time checks run in the order start hour, end hour, start minute, end minute, and the
    // first one that fails stops the rest.
    if (!TimeValid(m_startHour, 23, hour, startHour) || !TimeValid(m_endHour, 23, hour, endHour)
        || !TimeValid(m_startMinute, 59, minute, startMinute) || !TimeValid(m_endMinute, 59, minute, endMinute))
        return false;
    // Times are not zero-padded: 8 hours and 5 minutes become "8:5".
    rule.start = QStringLiteral("%1:%2").arg(startHour).arg(startMinute);
    rule.end = QStringLiteral("%1:%2").arg(endHour).arg(endMinute);
    return true;
}

// `indexes` lists kRule positions and `values` gives their texts in the same order. An all-day add
// leaves out start and end (3 and 4), and a delete sends only name, SSID index and action.
bool TFM_Scheduling::WriteRule(const Rule &rule, bool add, bool synchronous)
{
    const QString action = add ? QStringLiteral("add") : QStringLiteral("del");
    QString indexes;
    QStringList values;
    if (!add) {
        // The device finds the rule by its name and SSID.
        indexes = QStringLiteral("0,5,7");
        values = {rule.name, rule.ssidIndex, action};
    } else if (rule.allDay == QLatin1String("enable")) {
        indexes = QStringLiteral("0,1,2,5,6,7");
        values = {rule.name, rule.days, rule.allDay, rule.ssidIndex, rule.nodeStatus, action};
    } else {
        // A timed rule says so: the all-day choice of an earlier rule must not stay.
        indexes = QStringLiteral("0,1,2,3,4,5,6,7");
        values = {rule.name, rule.days, rule.allDay, rule.start, rule.end, rule.ssidIndex, rule.nodeStatus, action};
    }
    // A synchronous write gives its real result to the caller. m_rule goes back to asynchronous
    // afterwards, so every other write keeps waiting for RuleWritten.
    m_rule->Asynchronous = !synchronous;
    bool ok = false;
    // ok stays false unless SetFromControls runs and reports success.
    Guard([&] { ok = m_rule->SetFromControls(false, false, indexes, &values); });
    m_rule->Asynchronous = true;
    return ok;
}

void TFM_Scheduling::Btn_AddClick()
{
    // Nothing is written while the list can't be used; the status shows why.
    if (!m_rules->Usable()) {
        ShowStatus(m_rules->Unread());
        return;
    }
    Rule rule, old;
    old.name = m_name;
    old.ssidIndex = m_ssidIndex;
    // A change needs both a picked row and a remembered name. Without one, no delete step is given
    // and only the add is sent.
    const bool changing = !m_shown->selectedItems().isEmpty() && !m_name.isEmpty();
    bool checked = false;
    bool deleted = false;
    const bool issued = KxDeleteThenAdd({
        // What the device would refuse is refused before a change deletes the old rule.
        [&] { return (checked = RuleValid(rule)) && NameFree(rule.name, changing ? old.name : QString()); },
        changing ? std::function<bool()>([&] { return deleted = WriteRule(old, false, true); }) : nullptr,
        [&] { return WriteRule(rule, true, false); },
    });
    // `checked` records only RuleValid's answer. A blank name or no chosen day returns here
    // quietly after its own warning, while any later failure goes on to the status text.
    if (!checked)
        return;
    if (issued) {
        // Told when the device has answered the add. The remembered rule stays the one
        // the device holds until the list is read again.
        m_pending = {QStringLiteral("Save OK!"), QStringLiteral("Save Fail!"), deleted};
        return;
    }
    ShowStatus(QStringLiteral("Save Fail!"));
    // The old rule was deleted but no add was sent, so the list is reread to show the rule gone.
    if (deleted)
        Guard([this] { m_list->GetIntoControls(); });
}

// No two rules share a name, whatever their SSID; the device counts a name's length in
// octets. `replaced` is the name of the rule a change replaces.
bool TFM_Scheduling::NameFree(const QString &name, const QString &replaced)
{
    // The length is counted in UTF-8 bytes, as kMaxNameOctets says.
    if (name.toUtf8().size() > kMaxNameOctets) {
        Dialogs().MessageBox(this, QStringLiteral("The Name is too long: at most 32 bytes."), QStringLiteral("Warning"));
        m_nameEdit->setFocus();
        return false;
    }
    for (int e = 0; e < m_rules->Rows().Count(); ++e) {
        const QString listed = m_rules->Cell(m_rules->Entry(e), LName);
        // Names compare exactly and case-sensitively. The replaced rule's own name is exempt, so a
        // change may keep its name.
        if (listed == name && listed != replaced) {
            Dialogs().MessageBox(this, QStringLiteral("The Name has been used by another rule."),
                                 QStringLiteral("Warning"));
            m_nameEdit->setFocus();
            return false;
        }
    }
    return true;
}

void TFM_Scheduling::Btn_DelClick()
{
    // Without a picked rule there is nothing to delete.
    if (m_name.isEmpty())
        return;
    if (!m_rules->Usable()) {
        ShowStatus(m_rules->Unread());
        return;
    }
    if (Dialogs().Confirm(this, QStringLiteral("Are you sure that you want to delete this entry?"),
                          QStringLiteral("Warning"))) {
        Rule old;
        old.name = m_name;
        old.ssidIndex = m_ssidIndex;
        // The delete uses the remembered name and SSID index, not the fields, and its outcome
        // waits for RuleWritten. `deleted` is false, so a refused delete is only told and doesn't
        // cause a reread.
        if (WriteRule(old, false, false))
            m_pending = {QStringLiteral("Delete OK!"), QStringLiteral("Delete Fail!"), false};
        else
            ShowStatus(QStringLiteral("Delete Fail!"));
    }
    // Runs whether or not the user confirmed, so the pick is dropped either way.
    Btn_ClearClick();
}

void TFM_Scheduling::RuleWritten(const KxSNMPError &error)
{
    // The pending texts are taken and cleared first, so an answer to a write sent without them
    // tells nothing.
    const Pending pending = m_pending;
    m_pending = {};
    const QString told = pending.done.isEmpty() ? QString() : error.Code == 0 ? pending.done : pending.failed;
    // After a refused add of a change the old rule is gone all the same: the list must
    // show the device as it is. The outcome is told once it does.
    if (error.Code == 0 || pending.deleted) {
        m_told = told;
        Guard([this] { m_list->GetIntoControls(); });
    } else if (!told.isEmpty()) {
        ShowStatus(told);
    }
}

// The status write's result is told at once from SetFromControls's return value.
void TFM_Scheduling::Btn_ApplyClick()
{
    bool ok = false;
    Guard([&] { ok = m_status->SetFromControls(); });
    ShowStatus(ok ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!"));
}

void TFM_Scheduling::Btn_ClearClick()
{
    // Goes back to per-day mode with no day checked and not all day, with empty fields.
    RB_DayClick();
    m_allDay->setChecked(false);
    CheckBox_AllDayClick();
    for (QLineEdit *field : {m_nameEdit, m_startHour, m_startMinute, m_endHour, m_endMinute})
        field->clear();
    // Nothing is picked any more: a Delete or an Add must not reach the rule shown before.
    m_name.clear();
    m_shown->clearSelection();
}
