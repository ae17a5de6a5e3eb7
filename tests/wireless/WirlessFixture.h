#pragma once
// 'Home \ Wireless' opened against the simulated device, with the object names and
// the small helpers its tests share.

#include "KxScreenFixture.h"
#include "TFM_Wirless.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace wirlesstest {

inline const QString R = QStringLiteral("1.3.6.1.4.1.32473.2.5.9");
inline const QString kRadio = R + ".2.1.3.3.1.1.1";
inline const QString kMode = kRadio + ".28.1";
inline const QString kBand = kRadio + ".34.1";
inline const QString kChannel = kRadio + ".3.1";
inline const QString kCountry = kRadio + ".39.1";
inline const QString kApplication = kRadio + ".40.1";
inline const QString kWifiMode = kRadio + ".16.1";
inline const QString kPeers = R + ".2.1.3.3.1.2.1.1";
inline const QString kPeerAdd = R + ".2.1.3.3.1.2.2.1.1.1";
inline const QString kPeerDeleteAll = R + ".2.1.3.3.1.2.2.1.3.1";
inline const QString kWdsRefresh = R + ".2.1.3.3.1.4.1.1.1.1";
inline const QString kClone = R + ".2.1.3.3.6.1.1";
inline const QString kSec = R + ".2.1.3.3.2.1.1";
inline const QString kWep = R + ".2.1.3.3.2.2.1";
inline const QString kMssid = R + ".3.3.1.1.1.1";
inline const QString kApply = R + ".4.2.3.0";
inline const QString kVlan = R + ".3.6.1.1.0";

// Builds a peer table with rows numbered from 1. For peers({"A","B"}), it yields kPeers.1.1.1 =
// "2|1", kPeers.2.1.1 = "4x|A", kPeers.1.1.2 = "2|2" and kPeers.2.1.2 = "4x|B".
inline simtest::Objects peers(const QStringList &macs)
{
    simtest::Objects o;
    for (int i = 0; i < macs.size(); ++i) {
        const QString row = ".1." + QString::number(i + 1);
        o[kPeers + ".1" + row] = "2|" + QString::number(i + 1);
        o[kPeers + ".2" + row] = "4x|" + macs[i];
    }
    return o;
}

// o is taken by value, so the caller's map is left unchanged and the merged copy is returned.
inline simtest::Objects with(simtest::Objects o, const simtest::Objects &more)
{
    o.insert(more);
    return o;
}

inline QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

struct Wireless {
    // The fixture takes the simulator arguments first and the object changes second, which is the
    // reverse of this constructor's order.
    explicit Wireless(simtest::Objects changes = {}, QStringList simArgs = {})
        : fixture(std::move(simArgs), std::move(changes))
    {
    }
    bool start()
    {
        // If the simulator fails to start, no screen is opened and screen stays empty.
        if (!fixture.Start())
            return false;
        open();
        return true;
    }
    void open()
    {
        // Assigning to screen deletes any previous screen, so calling open() again reloads the
        // screen from the device.
        screen = std::make_unique<TFM_Wirless>(&fixture.Host());
        screen->show();
        settle();
    }
    // Lets the asynchronous reads of a load arrive.
    void settle() { QTest::qWait(300); }
    template <class T = QWidget>
    T *w(const char *name) const
    {
        // A missing control is logged by name before null is returned, so a renamed control shows
        // up in the test output.
        T *found = screen->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control named %s", name);
        return found;
    }
    QStringList shownSections() const
    {
        QStringList out;
        for (const char *s : {"GB_Wds", "GB_SiteSurvey", "GB_MacClone"})
            if (!w(s)->isHidden())
                out << s;
        return out;
    }
    QLineEdit *peer(int field) const
    {
        // field counts from 1, so peer(1) is the control named Ed_ReMAddra0.
        return w<QLineEdit>(qPrintable(QStringLiteral("Ed_ReMAddra%1").arg(field - 1)));
    }
    void pickMode(const QString &text)
    {
        auto *mode = w<QComboBox>("CB_APMode");
        // setCurrentIndex does not emit activated, so the mode handler is called directly. A text
        // missing from the list makes findText return -1, which clears the selection.
        mode->setCurrentIndex(mode->findText(text));
        screen->CB_APModeChange();
    }
    QStringList dialogs()
    {
        QStringList out;
        for (const auto &box : fixture.Dialogs().Boxes())
            out << box.first + ": " + box.second;
        return out;
    }
    bool waitSurvey()
    {
        // Polls every 20 ms for at most 200 rounds (about 4 s) and reports whether the survey
        // finished.
        for (int i = 0; i < 200 && screen->Surveying(); ++i)
            QTest::qWait(20);
        return !screen->Surveying();
    }
    QStringList buttonsEnabled() const
    {
        QStringList out;
        for (const char *b : {"SiteScan", "Bt_Apply", "Bt_Refresh", "Bt_Close"})
            if (w<QPushButton>(b)->isEnabled())
                out << b;
        return out;
    }

    // Drives controls by name: "Name=text" types into an edit, "Name#n" picks item n of a
    // list as the user does (its handler runs).
    void act(const QStringList &steps)
    {
        for (const QString &step : steps) {
            // "Ed_X=a#b" types "a#b" because the '=' comes first, while "CB_Y#2" picks item 2. A
            // name must be at least one character before the '='.
            const int eq = step.indexOf('='), hash = step.indexOf('#');
            if (eq > 0 && (hash < 0 || eq < hash)) {
                w<QLineEdit>(qPrintable(step.left(eq)))->setText(step.mid(eq + 1));
            } else {
                auto *box = w<QComboBox>(qPrintable(step.left(hash)));
                const int item = step.mid(hash + 1).toInt();
                box->setCurrentIndex(item);
                // setCurrentIndex emits only currentIndexChanged, so activated is emitted as well
                // so that handlers tied to the user's choice run.
                emit box->activated(item);
            }
        }
    }
    QString status() const { return screen->StatusBar()->currentMessage(); }

    // screen is declared after fixture and is therefore destroyed first.
    screentest::ScreenFixture fixture;
    std::unique_ptr<TFM_Wirless> screen;
};


// A SET PDU named after the request that sends it, from its first varbind's OID.
inline QString requestOf(const QStringList &pdu)
{
    // Entry 0 of a PDU is its status and entry 1 its first varbind. The OID is the part before the
    // first '|', and value() gives an empty string for a PDU without varbinds.
    const QString oid = pdu.value(1).section('|', 0, 0);
    const QString sec = kSec + ".";
    if (oid.startsWith(sec)) {
        // The first component after kSec decides the name. For example, kSec + ".5.1" gives column
        // 5 and so "P", while column 7 gives "D".
        const int column = oid.mid(sec.size()).section('.', 0, 0).toInt();
        return column <= 3 ? "A" : column <= 6 ? "P" : "D";
    }
    // The first matching prefix wins. kRadio + ".40.1" must therefore stay ahead of kRadio + ".",
    // and kClone + ".1.1" ahead of kClone + ".".
    const std::pair<QString, const char *> prefixes[] = {
        {kRadio + ".40.1", "App"}, {kRadio + ".", "R"},   {kWep + ".", "K"},        {kPeerDeleteAll, "X"},
        {kPeerAdd, "M"},           {kApply, "Y"},         {kClone + ".1.1", "CS"},   {kClone + ".", "CR"},
        {kMssid, "MS"},
    };
    for (const auto &[prefix, name] : prefixes)
        if (oid.startsWith(prefix))
            return name;
    // An OID that matches no prefix is returned as it is, so an unexpected request shows up in the
    // comparison.
    return oid;
}

// The requests of a save in their order, each with its status unless noError.
inline QStringList requestsOf(const QList<QStringList> &sets)
{
    QStringList out;
    for (const QStringList &pdu : sets)
        out << requestOf(pdu) + (pdu.value(0) == "noError" ? QString() : " " + pdu.value(0));
    return out;
}

} // namespace wirlesstest
