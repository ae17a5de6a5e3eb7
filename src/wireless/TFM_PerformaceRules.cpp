// The refresh, the rules that follow band and mode, and the save of the performance page.
#include "TFM_Performace.h"

#include "KxDialogs.h"
#include "KxSavedMarks.h"
#include "TFM_WirlessObjects.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Compared with CB_ApMode's currentIndex, not with the device's value: Wireless Client has the
// value 4 in kApMode but is index 3.
enum Mode { AccessPoint, WdsWithAp, Wds, WirelessClient }; // items of CB_ApMode
// Only in this mode can a fixed data rate be picked; the other modes force the best rate.
constexpr int kLegacy = 1;                                 // item of a wireless mode list

// Rates offered in both bands, highest first; 2.4 GHz appends the four below.
const QStringList kRates5 = {"54 Mb", "48 Mb", "36 Mb", "24 Mb", "18 Mb", "12 Mb", "9 Mb", "6 Mb"};
const QStringList kRates24Extra = {"11 Mb", "5.5 Mb", "2 Mb", "1 Mb"};
// The mode that CountryRule removes.
const QString kNOnly = QStringLiteral("802.11n Only");
// The device's own text for a rate it picks itself.
const QString kAuto = QStringLiteral("Auto");

// Strict enough for a range check: anything that is not a number counts as 0.
int number(const QLineEdit *field)
{
    // Because of the trim, " 100 " reads as 100.
    return field->text().trimmed().toInt();
}

} // namespace

// Band index 0 is taken as 2.4 GHz and any other index as 5 GHz.
bool TFM_Performace::Band5() const
{
    return m_band->currentIndex() != 0;
}

int TFM_Performace::ApMode() const
{
    return m_apMode->currentIndex();
}

QComboBox *TFM_Performace::BandList() const
{
    // This is also the list that ReadWifiMode shows and binds.
    return Band5() ? m_wMode2 : m_wMode1;
}

void TFM_Performace::Bt_Refresh_aClick()
{
    // Null when CreateRequests did not finish.
    if (!m_performance)
        return;
    // Only the needed reads decide m_read. Country, auth, cipher and width may fail without
    // disabling Apply; Bt_Apply_aClick checks them itself.
    bool read = true;
    m_readFailure.clear();
    const auto step = [this, &read](KxSNMPRequest2Edits *r, bool needed) {
        bool ok = false;
        Guard([r, &ok] { ok = r->GetIntoControls(); });
        if (needed)
            read = read && ok;
    };
    step(m_countryRequest, false);
    step(m_authRequest, false);
    step(m_cipherRequest, false);
    step(m_performance, true);
    step(m_apModeRequest, true);
    step(m_widthRequest, false);
    // The band must be read before ReadWifiMode, which picks its table from it, and the AP mode
    // before the arrangement below.
    step(m_bandRequest, true);
    // Rebinding and reading share one Guard: if the rebinding fails, no read is tried and modeRead
    // stays false.
    bool modeRead = false;
    Guard([this, &modeRead] {
        ReadWifiMode();
        modeRead = m_wifiMode->GetIntoControls();
    });
    // Refills the rate list from the device rate that was just read.
    ModeChange(BandList());
    ArrangePerformance();
    // For example, if the performance and band reads succeed but the mode read fails, Apply is
    // disabled and the status shows m_readFailure when one was kept.
    m_read = read && modeRead;
    m_applyButton->setEnabled(m_read);
    // A failed read keeps its error in the status line.
    if (m_read)
        ShowStatus(QStringLiteral("Get OK!"));
    else if (!m_readFailure.isEmpty())
        ShowStatus(m_readFailure);
}

void TFM_Performace::ReadWifiMode()
{
    const bool band5 = Band5();
    m_ackLabel->setText(band5 ? QStringLiteral("Ack Time Out (5GHz, 25~200)")
                              : QStringLiteral("Ack Time Out (2.4GHz, 48~200)"));
    m_wMode1->setVisible(!band5);
    m_wMode2->setVisible(band5);
    // Both lists whole again: the country rule may have cut them.
    WirlessObjects::WifiMode24()[0].OptionList->Fill(m_wMode1);
    WirlessObjects::WifiMode5()[0].OptionList->Fill(m_wMode2);
    // The variable is unbound before its list is replaced, then bound to the list for the band.
    m_wifiMode->UnbindVariable(0);
    m_wifiMode->VarList() =
        KxSNMPVarList(band5 ? WirlessObjects::WifiMode5() : WirlessObjects::WifiMode24(), KxItemType::Instance, 0);
    m_wifiMode->BindControl(0, BandList());
}

void TFM_Performace::CB_WMode1Change()
{
    ModeChange(m_wMode1);
}

void TFM_Performace::CB_WMode2Change()
{
    ModeChange(m_wMode2);
}

void TFM_Performace::ModeChange(QComboBox *list)
{
    // A list with no selection reports -1; picking item 0 gives the legacy test a real item.
    if (list->currentIndex() < 0)
        list->setCurrentIndex(0);
    const bool legacy = list->currentIndex() == kLegacy;
    FillRateList(!legacy);
    if (legacy) {
        // Legacy forces short GI to item 0, Disable in onOff.
        m_shortGi->setCurrentIndex(0);
        m_shortGi->setEnabled(false);
    } else {
        m_shortGi->setEnabled(true);
    }
    // A change in the hidden band's list stops here. Rate locking and the client rule act only
    // through the visible list.
    if (list != BandList())
        return;
    // A client keeps the list's first item and cannot change it.
    if (ApMode() == WirelessClient) {
        list->setEnabled(false);
        list->setCurrentIndex(0);
    } else if (legacy) {
        m_rate->setEnabled(true);
    } else {
        m_rate->setCurrentIndex(0);
        m_rate->setEnabled(false);
    }
}

void TFM_Performace::FillRateList(bool best300)
{
    // Rebuilt on every mode change, because the first item's label depends on the mode.
    m_rate->clear();
    m_rate->addItem(best300 ? QStringLiteral("Best(up to 300)") : QStringLiteral("Best(up to 54)"));
    m_rate->addItems(kRates5);
    if (!Band5())
        m_rate->addItems(kRates24Extra);
    // Outside legacy, only the best rate is offered.
    if (best300) {
        m_rate->setCurrentIndex(0);
        m_rate->setEnabled(false);
        return;
    }
    m_rate->setEnabled(true);
    const QString device = m_dataRate->text().trimmed();
    // The device's "Auto" and either Best label all map to item 0.
    if (device == kAuto || device == QLatin1String("Best(up to 300)") || device == QLatin1String("Best(up to 54)")) {
        m_rate->setCurrentIndex(0);
        return;
    }
    bool isNumber = false;
    const double rate = device.toDouble(&isNumber);
    // For example, "5.5" looks for "5.5 Mb", which exists only on 2.4 GHz, and "6.0" looks for "6
    // Mb" because QString::number drops the zero. Text that is not a number selects nothing (-1),
    // and MarkForSave then sends no rate.
    m_rate->setCurrentIndex(isNumber ? m_rate->findText(QString::number(rate) + QStringLiteral(" Mb")) : -1);
}

void TFM_Performace::CB_GroupingChange()
{
    // Index 0 of onOff is Disable.
    const bool limited = m_grouping->currentIndex() != 0;
    m_userLimit->setEnabled(limited);
    m_network->setEnabled(limited);
}

void TFM_Performace::ArrangePerformance()
{
    const int mode = ApMode();
    const bool client = mode == WirelessClient;
    // A client cannot edit these, and MarkForSave does not send them.
    for (QWidget *w : std::initializer_list<QWidget *>{BandList(), m_rate, m_beacon, m_dtim})
        w->setEnabled(!client);
    m_igmp->setEnabled(mode == AccessPoint || mode == WdsWithAp);
    m_grouping->setEnabled(mode == AccessPoint);
    if (mode == AccessPoint) {
        CB_GroupingChange();
    } else {
        m_userLimit->setEnabled(false);
        m_network->setEnabled(false);
    }
    // Runs after the general enabling above, so the rate and client rules win.
    ModeChange(BandList());
    if (client) {
        m_shortGi->setEnabled(false);
        // A client's short GI follows the channel width: width item 0 gives Disable, any other
        // item gives Enable.
        m_shortGi->setCurrentIndex(m_width->currentIndex() == 0 ? 0 : 1);
    }
    // Runs last because it may remove a mode item and change the selection.
    CountryRule();
}

void TFM_Performace::CountryRule()
{
    const QString authentication = m_authentication->currentText();
    // WEP means open system or shared key with encryption Enable; TKIP means any authentication
    // text containing wpa together with the tkip cipher.
    const bool wep = (authentication == QLatin1String("opensystem") || authentication == QLatin1String("sharedkey"))
                     && m_encryption->currentText() == QLatin1String("Enable");
    const bool tkip = authentication.contains(QLatin1String("wpa")) && m_cipher->currentText() == QLatin1String("tkip");
    // The rule applies only when the country is JP and the security is WEP or TKIP.
    if (m_country->text() != QLatin1String("JP") || !(wep || tkip))
        return;
    for (QComboBox *list : {m_wMode1, m_wMode2}) {
        const QString selected = list->currentText();
        const int at = list->findText(kNOnly);
        if (at >= 0)
            list->removeItem(at);
        // If the removed mode was selected, the list falls back to item 0.
        const int again = list->findText(selected);
        list->setCurrentIndex(again >= 0 ? again : 0);
    }
}

bool TFM_Performace::RangeCheck(QLineEdit *field, int from, int to, const QString &text, bool emptyFails, bool focus)
{
    const int value = number(field);
    // An empty beacon fails because emptyFails is set. An empty user limit counts as 0, which lies
    // in 0..64 and passes; an empty Ack counts as 0 and fails.
    if (!(emptyFails && field->text().trimmed().isEmpty()) && value >= from && value <= to)
        return true;
    Dialogs().MessageBox(this, text, QStringLiteral("Error"));
    // The rejected text is cleared, so Apply cannot be pressed again with it unchanged.
    field->clear();
    if (focus)
        field->setFocus();
    return false;
}

bool TFM_Performace::Checks()
{
    if (ApMode() != WirelessClient) {
        if (!RangeCheck(m_beacon, 25, 500, QStringLiteral("Please input a number between 25 and 500."), true)
            || !RangeCheck(m_dtim, 1, 15, QStringLiteral("Please input a number between 1 and 15."), true)
            || !RangeCheck(m_userLimit, 0, 64, QStringLiteral("The range of 'User Limit' is from 0 to 64"), false,
                           true))
            return false;
    }
    // Ack is checked in every mode, and its lower bound follows the band.
    return Band5() ? RangeCheck(m_ack, 25, 200, QStringLiteral("The Ack TimeOut value range is 25~200."), false)
                   : RangeCheck(m_ack, 48, 200, QStringLiteral("The Ack TimeOut value range is 48~200."), false);
}

void TFM_Performace::MarkForSave()
{
    KxSNMPVarList &list = m_performance->VarList();
    // The marks change the shared variable list; Bt_Apply_aClick wraps this call in KxSavedMarks.
    const auto mark = [&list](std::initializer_list<int> vars, unsigned access) {
        for (int v : vars)
            list[v].Access = access;
    };
    using namespace KxAccess;
    switch (ApMode()) {
    case AccessPoint:
        mark({RateList24}, Excluded);
        // With grouping on Disable, the user limit and utilization are not sent.
        mark({UserLimit, Utilization}, m_grouping->currentIndex() == 0 ? Excluded : ReadWrite);
        break;
    case WdsWithAp:
    case Wds:
        mark({LoadBalance, UserLimit, RateList24, Utilization}, Excluded);
        break;
    default:
        // For a client, the writable variables left are Power, Wmm, ShortGi, RadioWave, Link and
        // Ack.
        mark({Beacon, Dtim, Igmp, DataRate, LoadBalance, UserLimit, RateList24, Utilization}, Excluded);
        // The mode is not sent either, and Bt_Apply_aClick skips that write.
        m_wifiMode->VarList()[0].Access = Excluded;
        return;
    }
    // A fixed rate only in the legacy mode; the first item lets the device choose, which
    // it calls "Auto". No item picked (the device's rate is not one of the list): the
    // device keeps its rate.
    if (BandList()->currentIndex() != kLegacy || m_rate->currentIndex() < 0) {
        mark({DataRate}, Excluded);
        return;
    }
    mark({DataRate}, ReadWrite);
    // For example, "5.5 Mb" is sent as "5.5", and item 0 is sent as "Auto".
    m_dataRate->setText(m_rate->currentIndex() == 0 ? kAuto
                                                    : m_rate->currentText().section(QLatin1Char('M'), 0, 0).trimmed());
}

void TFM_Performace::Bt_Apply_aClick()
{
    // Nothing is sent after a failed refresh or a failed range check.
    if (!m_read || !Checks())
        return;
    // Short GI follows the channel width, and the country and security rules decide the
    // modes offered: none of it is written from reads that did not succeed.
    if (RefuseUnread({m_widthRequest, m_countryRequest, m_authRequest, m_cipherRequest}))
        return;
    // Holds the marks that MarkForSave changes on both requests during this save.
    KxSavedMarks marks({m_performance, m_wifiMode});
    MarkForSave();
    bool written = false, modeWritten = false;
    // The passed Guard also leaves written false if the write throws.
    Guard([this, &written] { written = m_performance->SetFromControls(true, true); });
    if (ApMode() == WirelessClient)
        modeWritten = true; // the client keeps the mode it has: nothing to write
    else
        Guard([this, &modeWritten] { modeWritten = m_wifiMode->SetFromControls(true, true); });
    // Whatever the writes did, the screen is usable again.
    ClosePerfWait();
    // "Save OK!" needs both writes to succeed.
    ShowStatus(written && modeWritten ? QStringLiteral("Save OK!") : QStringLiteral("Set Error!"));
}
