// 'Advanced \ Multi-SSID' against the simulated device: the list of enabled SSIDs, what
// Add writes for each security (rows n and n + 8 of the server tables, the SSID's row
// twice), the checks that stop it before any write, Delete, Apply and masked secrets.
#include "KxScreenFixture.h"
#include "TFM_MultiSSIDNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// R is the root that every object identifier in this file hangs from; each constant below appends
// its own path to it, so they all move together if R changes.
const QString R = QStringLiteral("1.3.6.1.4.1.32473.2.5.9");
// kMode holds the radio mode as "2|mode"; the test data uses 1 for AP, 3 for WDS and 4 for a
// wireless client, and an Add or Apply from WDS or client writes it back to 1 first.
const QString kMode = R + ".2.1.3.3.1.1.1.28.1";
const QString kSwitch = R + ".3.3.1.1.1.1";
// Stored values read "tag|value", where the tag is the value's type as the simulator records it: 2
// for integers, 4 for text and 64 for IP addresses, as the rows below show.
const QString kSsid = R + ".3.3.3.1";
const QString kRadius = R + ".3.3.4.1";
const QString kAccount = R + ".3.3.5.1";
// Apply writes this trigger last with 2|1, and its answer alone decides between "Save OK!" and
// "Save Fail!".
const QString kApply = R + ".4.2.3.0";

// A cell of the SSID table: column c of additional SSID n.
QString ssid(int c, int n)
{
    // The table index is n + 1, so n = 0 is the primary SSID and ssid(3, 1) gives kSsid +
    // ".3.1.2", the name column of additional SSID 1.
    return kSsid + QStringLiteral(".%1.1.%2").arg(c).arg(n + 1);
}

// Entries in more replace the defaults: switchOffLocksTheSelection passes {kSwitch, "2|0"} and
// gets a device whose switch is off.
simtest::Objects device(simtest::Objects more = {}, int mode = 1)
{
    simtest::Objects o = {{kSwitch, "2|1"}, {kMode, "2|" + QString::number(mode)}};
    o.insert(more);
    return o;
}

// SSID n enabled as the device would hold it.
simtest::Objects enabled(int n, const QString &name, int auth, simtest::Objects more = {})
{
    // Column 2 = 1 enables the row, column 3 holds the name and column 5 the authentication code
    // (6 wpa2-psk, 7 wpa2-eap, 9 wpa-auto-eap, 10 dot1x, going by the test data).
    more[ssid(2, n)] = "2|1";
    more[ssid(3, n)] = "4|" + name;
    more[ssid(5, n)] = "2|" + QString::number(auth);
    return more;
}

// Owns the fixture and the screen built on it; start() must succeed before any other member is
// used, since the helpers dereference screen.
struct MultiSsid {
    // The fixture takes the simulator arguments first and the object overrides second, the reverse
    // of this constructor's order.
    explicit MultiSsid(simtest::Objects changes = {}, QStringList simArgs = {})
        : fixture(std::move(simArgs), std::move(changes))
    {
    }
    bool start()
    {
        // If the fixture fails the screen is never built; callers report fixture.Error().
        if (!fixture.Start())
            return false;
        screen = std::make_unique<TFM_MultiSSIDNewForm>(&fixture.Host());
        screen->show();
        // start() succeeds only once the screen's first read of the table has finished.
        return settle();
    }
    // Lets the table's answers arrive (each read of it ends with "Get OK!").
    bool settle()
    {
        // Polls up to 100 times at 30 ms, about three seconds; a pending save wait also counts as
        // unsettled, so a "Get OK!" left from an earlier read does not end it while a save runs.
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(30);
            if (status() == "Get OK!" && !screen->SaveWaitShown())
                return true;
        }
        return false;
    }
    template <class T = QWidget>
    T *w(const char *name) const
    {
        T *found = screen->findChild<T *>(QLatin1String(name));
        // A renamed control shows up as a warning naming it, and the caller then receives a null
        // pointer.
        if (!found)
            qWarning("no control named %s", name);
        return found;
    }
    // "Name=text" types into an edit, "Name#n" picks item n as the user does, "Name!"
    // clicks a check box.
    void act(const QStringList &steps)
    {
        for (const QString &step : steps) {
            // For "CB_Index#1", eq is -1 and hash 8, so the combo branch runs; for "Ed_SSID=a#b",
            // eq 7 comes before hash 9, so the edit gets "a#b". The '!' test runs first, so any
            // step ending in '!' is taken as a check box.
            const int eq = step.indexOf('='), hash = step.indexOf('#');
            if (step.endsWith('!')) {
                w<QCheckBox>(qPrintable(step.chopped(1)))->click();
            } else if (eq > 0 && (hash < 0 || eq < hash)) {
                w<QLineEdit>(qPrintable(step.left(eq)))->setText(step.mid(eq + 1));
            } else {
                auto *box = w<QComboBox>(qPrintable(step.left(hash)));
                const int item = step.mid(hash + 1).toInt();
                // setCurrentIndex does not emit activated, so the signal is raised by hand to run
                // the handlers a real pick would.
                box->setCurrentIndex(item);
                emit box->activated(item);
            }
        }
    }
    // Add (or Delete) and the answers and re-reads it causes; the varbinds of every SET.
    QStringList press(const char *button)
    {
        // The mark is taken before the click, so varbinds() and pdus() see only the SETs this
        // press causes.
        mark = fixture.Mark();
        w<QPushButton>(button)->click();
        // Without this wait, settle() could return at once on the "Get OK!" still showing from
        // before the click.
        QTest::qWait(400); // both answers of an Add and the reads they start
        settle();
        return varbinds();
    }
    QStringList varbinds() const
    {
        QStringList out;
        for (const QStringList &pdu : fixture.SetsSince(mark))
            out += pdu.mid(1);
        return out;
    }
    // The varbinds of the SETs after the mark, one text per PDU.
    QStringList pdus() const
    {
        QStringList out;
        // Keeps the status as the first word, e.g. "noError oid|2|1 ...", so tests can check both
        // the answers and how the varbinds were split into PDUs.
        for (const QStringList &pdu : fixture.SetsSince(mark))
            out << pdu.join(' ');
        return out;
    }
    QStringList userList() const
    {
        QStringList out;
        auto *list = w<QTreeWidget>("LV_MultiSSID_User");
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            // Four columns joined by '|', e.g. "Multi-SSID2|lobby|2.4GHz|WPA2-Personal".
            for (int c = 0; c < 4; ++c)
                cells << list->topLevelItem(r)->text(c);
            out << cells.join('|');
        }
        return out;
    }
    void clickUser(int row)
    {
        auto *list = w<QTreeWidget>("LV_MultiSSID_User");
        list->setCurrentItem(list->topLevelItem(row));
        // setCurrentItem does not reach the screen's click handler, so it is called directly;
        // Delete acts on the row highlighted this way.
        screen->LV_MultiSSID_UserClick();
    }
    QStringList boxes()
    {
        QStringList out;
        // Each recorded message box becomes "title: text", in the order shown.
        for (const auto &box : fixture.Dialogs().Boxes())
            out << box.first + ": " + box.second;
        return out;
    }
    QString status() const { return screen->StatusBar()->currentMessage(); }

    screentest::ScreenFixture fixture;
    std::unique_ptr<TFM_MultiSSIDNewForm> screen;
    // The SET count at the last mark; tests that click without press() set it themselves.
    int mark = 0;
};

// WPA-Personal for SSID 1 named "guest" with matching passphrases; addMends also uses it without
// its fourth step, the WPA mode pick.
const QStringList kPersonal = {"CB_Index#1", "Ed_SSID=guest", "CB_SSIDSecurityMode#1", "CB_WPAMode#1",
                               "Ed_Passphrase=correct horse", "Ed_ConfirmPass=correct horse"};

QStringList only(const QStringList &varbinds, const QString &prefix)
{
    QStringList out;
    // Keeps, in order, only the varbinds whose text starts with prefix.
    for (const QString &vb : varbinds)
        if (vb.startsWith(prefix))
            out << vb;
    return out;
}

} // namespace

class TestTFMMultiSsid : public QObject {
    Q_OBJECT

private slots:
    void listsTheEnabledSsids()
    {
        // SSID 2 is enabled as "lobby" with code 6; the list must show the primary first and then
        // each enabled SSID.
        MultiSsid t(device(enabled(2, "lobby", 6, {{ssid(6, 2), "2|1"}})));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        QCOMPARE(t.userList(), QStringList({"Primary SSID|rwn3460|2.4GHz|None", "Multi-SSID2|lobby|2.4GHz|WPA2-Personal"}));
        QCOMPARE(t.w<QComboBox>("CB_Index")->currentText(), QString("Primary SSID"));
        QVERIFY(!t.w("Ed_SSID")->isEnabled());
        // The primary SSID is shown, never changed.
        t.mark = t.fixture.Mark();
        t.w<QPushButton>("AddButton")->click();
        QCOMPARE(t.boxes(), QStringList{"Warning: Settings is not changed."});
        QVERIFY(t.varbinds().isEmpty());
        // Picking item 2 loads that row, and code 6 shows as WPA-Personal with WPA2 Only; the name
        // edit becomes editable.
        t.act({"CB_Index#2"});
        QCOMPARE(t.w<QLineEdit>("Ed_SSID")->text(), QString("lobby"));
        QCOMPARE(t.w<QComboBox>("CB_SSIDSecurityMode")->currentText(), QString("WPA-Personal"));
        QCOMPARE(t.w<QComboBox>("CB_WPAMode")->currentText(), QString("WPA2 Only"));
        QVERIFY(t.w("Ed_SSID")->isEnabled());
        QVERIFY(screentest::SavePicture(*t.screen, "TFM_MultiSSIDNewForm"));
    }

    // Each radio mode shows the device's value with its own lists: a value WDS or a
    // wireless client cannot carry selects nothing rather than a look-alike.
    void securityShownPerMode_data()
    {
        // An empty expected text means the combo box selects no item, so its current text is
        // empty.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("auth");
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("wpa");
        QTest::newRow("AP, wpa-eap") << 1 << 5 << "WPA-Enterprise" << "WPA Only";
        QTest::newRow("AP, dot1x") << 1 << 10 << "802.1x" << "";
        QTest::newRow("WDS, shared key") << 3 << 2 << "Open System" << "WPA2 Only";
        QTest::newRow("WDS, wpa2-psk") << 3 << 6 << "WPA-Personal" << "WPA2 Only";
        QTest::newRow("WDS, wpa2-eap") << 3 << 7 << "" << "WPA2 Only";
        QTest::newRow("WDS, dot1x") << 3 << 10 << "" << "WPA2 Only";
        QTest::newRow("client, wpa-psk") << 4 << 4 << "WPA-Personal" << "WPA Only";
        QTest::newRow("client, shared key") << 4 << 2 << "" << "";
        QTest::newRow("client, wpa2-eap") << 4 << 7 << "" << "";
        QTest::newRow("client, dot1x") << 4 << 10 << "" << "";
    }

    void securityShownPerMode()
    {
        QFETCH(int, mode);
        QFETCH(int, auth);
        QFETCH(QString, security);
        QFETCH(QString, wpa);
        // SSID 2 is enabled with the row's code under the row's radio mode.
        MultiSsid t(device(enabled(2, "lobby", auth), mode));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act({"CB_Index#2"});
        QCOMPARE(t.w<QComboBox>("CB_SSIDSecurityMode")->currentText(), security);
        QCOMPARE(t.w<QComboBox>("CB_WPAMode")->currentText(), wpa);
    }

    void switchOffLocksTheSelection()
    {
        MultiSsid t(device({{kSwitch, "2|0"}}));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        // With the switch off only the primary row is listed, and neither the index nor Add can be
        // used.
        QVERIFY(!t.w("CB_Index")->isEnabled());
        QVERIFY(!t.w("AddButton")->isEnabled());
        QCOMPARE(t.userList().size(), 1);
    }

    void addPersonalWritesTheRowTwice()
    {
        MultiSsid t(device());
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act(kPersonal);
        const QStringList sets = t.press("AddButton");
        // The eight varbinds of SSID 1's row: enable 1, name, column 4 = 0, code 6, column 10 = 1,
        // passphrase, column 14 = 1 and interval 3600.
        const QStringList row = {ssid(2, 1) + "|2|1", ssid(3, 1) + "|4|guest", ssid(4, 1) + "|2|0",
                                 ssid(5, 1) + "|2|6", ssid(10, 1) + "|2|1", ssid(11, 1) + "|4|correct horse",
                                 ssid(14, 1) + "|2|1", ssid(15, 1) + "|2|3600"};
        // Two PDUs, identical and both answered noError.
        QCOMPARE(t.pdus(), QStringList({"noError " + row.join(' '), "noError " + row.join(' ')}));
        QCOMPARE(t.status(), QString("Get OK!"));
        QCOMPARE(t.userList().value(1), QString("Multi-SSID1|guest|2.4GHz|WPA2-Personal"));
        // The stored value no longer holds the typed text: 13 repeats of one hex byte, one per
        // character of "correct horse".
        QCOMPARE(t.fixture.Sim().value(ssid(11, 1)), "4x|" + QString("2a").repeated(13)); // masked
    }

    void addEnterpriseWritesTheServers()
    {
        MultiSsid t(device());
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act({"CB_Index#3", "Ed_SSID=staff", "CB_SSIDSecurityMode#2", "CB_WPAMode#0", "Edt_RadiusServer=10.0.0.5",
               "Edt_RadiusPort=1812", "Edt_RadiusSecret=radsecret", "Edt_BackRadiusServer=0.0.0.0",
               "Edt_BackRadiusSecret=", "CB_AccountMode#0"});
        const QStringList sets = t.press("AddButton");
        // Row 3's primary server (slot 1, SSID index 4); no backup; accounting off.
        const QString p = ".1.4|";
        // p is slot 1 and table index 4 (n + 1 for n = 3), so the server's address is kRadius +
        // ".2.1.4".
        QCOMPARE(only(sets, kRadius), QStringList({kRadius + ".2" + p + "64|10.0.0.5", kRadius + ".3" + p + "2|1812",
                                                   kRadius + ".4" + p + "4|radsecret", kRadius + ".5" + p + "2|1",
                                                   kRadius + ".6" + p + "2|3600"}));
        // With accounting off, only its switch column is written, as 0.
        QCOMPARE(only(sets, kAccount), QStringList{kAccount + ".2" + p + "2|0"});
        // In AP lists, WPA pick #0 gives code 9, written once in each of the two SSID PDUs.
        QCOMPARE(only(sets, ssid(5, 3)), QStringList(2, ssid(5, 3) + "|2|9")); // wpa-auto-eap
        QCOMPARE(t.fixture.Sim().value(ssid(2, 3)), QString("2|1"));
        QVERIFY(t.boxes().isEmpty());
    }

    // From WDS with accounting and both servers: the radio mode first, then the RADIUS
    // row, the accounting rows n and n + 8 (the backup without a switch of its own), and
    // the SSID's row twice; no secret typed as asterisks goes out.
    void addFromWdsWritesInOrder()
    {
        // Same entries as the enterprise Add, but from WDS (mode 3) and with accounting and a
        // backup accounting server.
        MultiSsid t(device({}, 3));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act({"CB_Index#3", "Ed_SSID=staff", "CB_SSIDSecurityMode#2", "CB_WPAMode#0", "Edt_RadiusServer=10.0.0.5",
               "Edt_RadiusPort=1812", "Edt_RadiusSecret=radsecret", "Edt_BackRadiusServer=0.0.0.0",
               "Edt_BackRadiusSecret=", "CB_AccountMode#1", "Edt_AccountServer=10.0.0.7", "Edt_AccountPort=1813",
               "Edt_AccountSecret=acctsecret", "Edt_BackAccountServer=10.0.0.8", "Edt_BackAccountPort=1814",
               "Edt_BackAccountSecret=********"});
        t.press("AddButton");
        QStringList order;
        for (const QString &pdu : t.pdus()) {
            // Each PDU is named by its first varbind; section 1 skips the status word.
            const QString first = pdu.section(' ', 1, 1);
            order << (first.startsWith(kMode) ? "mode" : first.startsWith(kRadius) ? "radius"
                      : first.startsWith(kAccount + ".2.1.4") ? "account"
                      : first.startsWith(kAccount + ".3.2.4") ? "backup account"
                      : first.startsWith(kSsid) ? "ssid" : first);
        }
        QCOMPARE(order, QStringList({"mode", "radius", "account", "backup account", "ssid", "ssid"}));
        const QStringList sets = t.varbinds();
        // No ".5.2.4" appears: the backup secret typed as asterisks is left out, while its address
        // and port still go.
        QCOMPARE(only(sets, kAccount), QStringList({kAccount + ".2.1.4|2|1", kAccount + ".3.1.4|64|10.0.0.7",
                                                    kAccount + ".4.1.4|2|1813", kAccount + ".5.1.4|4|acctsecret",
                                                    kAccount + ".3.2.4|64|10.0.0.8", kAccount + ".4.2.4|2|1814"}));
        QCOMPARE(only(sets, kMode), QStringList{kMode + "|2|1"});
        // From the WDS lists the same WPA pick #0 gives code 7, where AP mode gave 9.
        QCOMPARE(only(sets, ssid(5, 3)), QStringList(2, ssid(5, 3) + "|2|7")); // wpa2-eap
    }

    // A check that fails shows its message and nothing at all is written, not even the
    // radio mode or a server row.
    void refusedAddWritesNothing_data()
    {
        QTest::addColumn<simtest::Objects>("state");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        // SSID 1 named like the primary; the Add must stop on this message.
        QTest::newRow("duplicate of the primary") << device() << QStringList{"CB_Index#1", "Ed_SSID=rwn3460"}
                                                  << "Warning: The 11g SSID 1's SSID is same as Primary SSID";
        QTest::newRow("duplicate of SSID 4") << device(enabled(4, "lobby", 1)) << QStringList{"CB_Index#2", "Ed_SSID=lobby"}
                                             << "Warning: The 11g SSID 2's SSID is same as SSID 4";
        // A leading space in the name is refused.
        QTest::newRow("blank first") << device() << QStringList{"CB_Index#1", "Ed_SSID= guest"}
                                     << "Warning: The first character can't be blank!";
        // "short" has 5 characters, below the allowed 8 to 63.
        QTest::newRow("short passphrase in WDS")
            << device({}, 3) << QStringList{"CB_Index#1", "Ed_SSID=guest", "CB_SSIDSecurityMode#1", "Ed_Passphrase=short",
                                            "Ed_ConfirmPass=short"}
            << "Error: The ComPassphrase length is between 8 and 63.";
        QTest::newRow("bad backup radius")
            << device() << QStringList{"CB_Index#1", "Ed_SSID=guest", "CB_SSIDSecurityMode#2", "Edt_RadiusServer=10.0.0.5",
                                       "Edt_RadiusPort=1812", "Edt_RadiusSecret=s", "Edt_BackRadiusServer=0.0.0.0",
                                       "Edt_BackRadiusSecret=x"}
            << "Error: The Radius server's IP is illegal.";
        // "abc" has 3 characters, where the chosen WEP length needs 5.
        QTest::newRow("wep key length") << device()
                                        << QStringList{"CB_Index#1", "Ed_SSID=guest", "CB_MssidEncryption#1", "CB_KeyType#0",
                                                       "CB_WepEncryp#0", "Ed_Key=abc", "Ed_ConfirmKey=abc"}
                                        << "Warning: The Length of the key in IEEE802.11g must be 5!";
    }
    void refusedAddWritesNothing()
    {
        QFETCH(simtest::Objects, state);
        QFETCH(QStringList, steps);
        MultiSsid t(state);
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        // Boxes shown while starting are dropped, so only those from the Add remain.
        t.fixture.Dialogs().Clear();
        t.act(steps);
        QCOMPARE(t.press("AddButton"), QStringList());
        // value() yields an empty string when no box appeared, so a missing message fails the
        // comparison rather than crashing.
        QTEST(t.boxes().value(t.boxes().size() - 1), "message");
    }

    // The faults mended: each row's Add, and the varbinds it must or must not send.
    void addMends_data()
    {
        // Each "sent" text must appear as a whole varbind; each "notSent" text must not appear
        // anywhere in the joined SETs, so "*" catches any asterisk sent.
        QTest::addColumn<simtest::Objects>("state");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("notSent");
        const QString wep = "2|1";
        // Going from WEP to open must write encryption column 6 and WMM column 14 as 0, and must
        // not resend the old key in column 8.
        QTest::newRow("WEP to open writes encryption and WMM")
            << device(enabled(1, "guest", 1, {{ssid(6, 1), "2|1"}, {ssid(8, 1), "4|abcde"}, {ssid(14, 1), "2|1"}}))
            << QStringList{"CB_Index#1", "CB_MssidEncryption#0", "CB_WMM#0"}
            << QStringList{ssid(6, 1) + "|2|0", ssid(14, 1) + "|2|0"} << QStringList{ssid(8, 1)};
        // Secrets loaded from the device are shown masked, so an Add that leaves them untouched
        // must send neither the column nor any asterisk.
        QTest::newRow("masked passphrase left out")
            << device(enabled(1, "guest", 6, {{ssid(11, 1), "4|the real secret"}}))
            << QStringList{"CB_Index#1"} << QStringList{ssid(5, 1) + "|2|6"} << QStringList{ssid(11, 1), "*"};
        QTest::newRow("masked ascii key left out")
            << device(enabled(1, "guest", 1, {{ssid(6, 1), wep}, {ssid(8, 1), "4|abcde"}}))
            << QStringList{"CB_Index#1"} << QStringList{ssid(7, 1) + "|2|1"} << QStringList{ssid(8, 1), "*"};
        QTest::newRow("masked hex key left out")
            << device(enabled(1, "guest", 1, {{ssid(6, 1), wep}, {ssid(12, 1), "2|2"}, {ssid(8, 1), "4|0123456789"}}))
            << QStringList{"CB_Index#1"} << QStringList{ssid(12, 1) + "|2|2"} << QStringList{ssid(8, 1), "*"};
        QTest::newRow("masked radius secret left out")
            << device(enabled(1, "guest", 9, {{kRadius + ".2.1.2", "64|10.0.0.5"}, {kRadius + ".4.1.2", "4|radsecret"}}))
            << QStringList{"CB_Index#1"} << QStringList{kRadius + ".2.1.2|64|10.0.0.5"}
            << QStringList{kRadius + ".4.1.2", "*"};
        // From WDS without a WPA pick, the Add sets the mode to 1 and writes code 6.
        QTest::newRow("WPA2 Only from the WDS lists")
            << device({}, 3) << kPersonal.mid(0, 3) + kPersonal.mid(4)
            << QStringList{kMode + "|2|1", ssid(5, 1) + "|2|6"} << QStringList{};
        // 802.1x is code 10; the interval edit is hidden for it, so its empty text is not checked,
        // column 15 is not sent, and no accounting is written; column 5 of both server slots is 2.
        QTest::newRow("802.1x ignores the hidden interval")
            << device() << QStringList{"CB_Index#1", "Ed_SSID=guest", "CB_SSIDSecurityMode#3", "Ed_UpdateInterval=",
                                       "Ed_KeyUpdate=3600", "Cbox_MultiRadser#1"}
            << QStringList{ssid(5, 1) + "|2|10", kRadius + ".5.1.2|2|2", kRadius + ".5.2.2|2|2"}
            << QStringList{ssid(15, 1), kAccount};
        // Column 16 carries the priority only after its check box is ticked.
        QTest::newRow("priority when enabled")
            << device() << QStringList{"CB_Index#1", "Ed_SSID=guest", "Chk_MultiPri!", "Cbox_Priority#5"}
            << QStringList{ssid(16, 1) + "|2|5"} << QStringList{};
    }
    void addMends()
    {
        QFETCH(simtest::Objects, state);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, notSent);
        MultiSsid t(state);
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act(steps);
        const QStringList sets = t.press("AddButton");
        QFETCH(QStringList, sent);
        for (const QString &vb : sent)
            QVERIFY2(sets.contains(vb), qPrintable(vb + " not in " + sets.join(' ') + t.status() + t.boxes().join(',')));
        for (const QString &part : notSent)
            QVERIFY2(!sets.join(' ').contains(part), qPrintable(part + " in " + sets.join(' ')));
        // There must be at least two PDUs, and the last must be answered noError.
        QVERIFY2(t.pdus().size() >= 2 && t.pdus().last().startsWith("noError"),
                 qPrintable(t.pdus().join('\n') + t.boxes().join('\n')));
        QCOMPARE(t.status(), QString("Get OK!"));
    }

    // Another SSID's WEP key at the index picked: the notice comes only once the key
    // passed its checks, and the Add goes on.
    void sharedKeyNoticeAfterTheChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("sets");
        // SSID 3 already holds a WEP key at the index picked; "12345" passes the length check, so
        // the notice shows and both SSID PDUs go out.
        QTest::newRow("good key") << "12345"
                                  << QStringList{"Warning: Key value is used by SSID!\nTo change Key value affects other "
                                                 "SSID settings."}
                                  << 2;
        // "123" fails the length check first, so the notice never shows and nothing is sent.
        QTest::newRow("short key") << "123"
                                   << QStringList{"Warning: The Length of the key in IEEE802.11g must be 5!"} << 0;
    }
    void sharedKeyNoticeAfterTheChecks()
    {
        QFETCH(QString, key);
        MultiSsid t(device(enabled(3, "cafe", 1, {{ssid(6, 3), "2|1"}, {ssid(8, 3), "4|abcde"}})));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act({"CB_Index#1", "Ed_SSID=guest", "CB_MssidEncryption#1", "CB_KeyType#0", "CB_WepEncryp#0",
               "CB_DefaultKey#0", "Ed_Key=" + key, "Ed_ConfirmKey=" + key});
        const QStringList sets = t.press("AddButton");
        QTEST(t.boxes(), "boxes");
        QTEST(int(t.pdus().size()), "sets");
        if (!sets.isEmpty())
            QVERIFY(sets.contains(ssid(8, 1) + "|4|" + key));
    }

    // A device whose server tables lack the backup rows: Add writes nothing rather than
    // sending the backups to rows that are not there.
    // A device whose accounting table lacks its backup rows: an SSID with servers cannot
    // be written whole and nothing of it is; one without servers needs none of them.
    void addNeedsTheRowsItWrites_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("written");
        QTest::newRow("personal") << kPersonal << true;
        QTest::newRow("enterprise") << QStringList{"CB_Index#1", "Ed_SSID=staff", "CB_SSIDSecurityMode#2",
                                                   "CB_WPAMode#0", "Edt_RadiusServer=10.0.0.5", "Edt_RadiusPort=1812",
                                                   "Edt_RadiusSecret=radsecret", "CB_AccountMode#0"}
                                    << false;
    }

    void addNeedsTheRowsItWrites()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QFile factory(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../sim/data/rwn3460.snmprec"));
        QFile trimmed(dir.filePath("trimmed.snmprec"));
        QVERIFY(factory.open(QIODevice::ReadOnly) && trimmed.open(QIODevice::WriteOnly));
        int dropped = 0;
        for (const QByteArray &line : factory.readAll().split('\n')) {
            // Fields 0 to 13 of the identifier are kAccount itself, field 14 the column and field
            // 15 the slot; so kAccount + ".3.2.4" has slot "2" and is dropped, removing every
            // backup accounting row.
            if (line.startsWith((kAccount + ".").toLatin1()) && line.split('|')[0].split('.').at(15) == "2") {
                ++dropped;
                continue;
            }
            // The switch on, so that Add can be pressed.
            trimmed.write(line.startsWith((kSwitch + "|").toLatin1()) ? (kSwitch + "|2|1\n").toLatin1() : line + '\n');
        }
        trimmed.close();
        // The factory data must hold exactly 40 such lines (5 × 8), so a changed data file fails
        // here rather than later.
        QCOMPARE(dropped, 5 * 8);
        // No overrides; the simulator loads the trimmed file through --data.
        MultiSsid t({}, {"--data", trimmed.fileName()});
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.act(steps);
        const QStringList sets = t.press("AddButton");
        // A personal SSID needs no accounting rows and is written twice; an enterprise one sends
        // nothing and reports "Save Fail!".
        if (written) {
            QCOMPARE(only(sets, ssid(2, 1)), QStringList(2, ssid(2, 1) + "|2|1"));
            QCOMPARE(t.status(), QString("Get OK!"));
        } else {
            QCOMPARE(sets, QStringList());
            QCOMPARE(t.status(), QString("Save Fail!"));
        }
    }

    void deleteDisablesTheHighlightedRow()
    {
        // SSID 5 is nested in SSID 2's map, so both are enabled along with the primary.
        MultiSsid t(device(enabled(2, "lobby", 1, enabled(5, "cafe", 1))));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        QCOMPARE(t.userList().size(), 3);
        t.clickUser(1); // Multi-SSID2
        // Delete acts on the highlighted row, not on the index picked afterwards, so only SSID 2's
        // enable column is written as 0 and SSID 5 stays on.
        t.act({"CB_Index#5"}); // picked last, but not the one highlighted
        QVERIFY(t.w("DelButton")->isEnabled());
        QCOMPARE(t.press("DelButton"), QStringList{ssid(2, 2) + "|2|0"});
        QCOMPARE(t.fixture.Sim().value(ssid(2, 5)), QString("2|1"));
        QCOMPARE(t.userList().size(), 2);
    }

    void applyWritesModeSwitchAndTrigger()
    {
        MultiSsid t(device({}, 4));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        QStringList sets = t.press("ApplyBtn");
        // Apply sends, in order, the mode as 1, the switch on, R + ".3.3.1.1.2.1" as 0, and the
        // trigger last.
        QCOMPARE(sets, QStringList({kMode + "|2|1", kSwitch + "|2|1", R + ".3.3.1.1.2.1|2|0", kApply + "|2|1"}));
        QCOMPARE(t.status(), QString("Save OK!"));
    }

    // The apply trigger's answer counts: a device that refuses it is no "Save OK!".
    void refusedApplyIsReported()
    {
        // The trigger's entry is overridden with an empty value; the status must then read "Save
        // Fail!" and Apply stays enabled for another try.
        MultiSsid t(device({{kApply, ""}}, 4));
        QVERIFY2(t.start(), qPrintable(t.fixture.Error()));
        t.press("ApplyBtn");
        QCOMPARE(t.status(), QString("Save Fail!"));
        QVERIFY(t.w("ApplyBtn")->isEnabled());
    }

    void simulatorRefusesSwitchInWdsAndClient()
    {
        // No screen: only the simulator's own rules, with the switch off in WDS.
        screentest::ScreenFixture f({}, device({{kSwitch, "2|0"}}, 3));
        QVERIFY2(f.Start(), qPrintable(f.Error()));
        // The switch alone is refused in WDS, but the same SET is accepted when it also sets the
        // mode to 1.
        QVERIFY(f.Sim().set({kSwitch, "i", "1"}).exitCode != 0);
        QCOMPARE(f.Sim().set({kMode, "i", "1", kSwitch, "i", "1"}).exitCode, 0);
        QVERIFY(f.Sim().set({ssid(2, 0), "i", "0"}).exitCode != 0); // the primary stays on
        // An SSID enabled with an empty name is refused.
        QVERIFY(f.Sim().set({ssid(2, 7), "i", "1", ssid(3, 7), "s", ""}).exitCode != 0); // no name
    }

    // Opened from the menu's way: the warning comes from the table's answer while the
    // window runs its own event loop, and only once.
    void apModeWarningAfterOpening()
    {
        // WDS again, so opening must warn that the AP mode will be changed.
        screentest::ScreenFixture f({}, device({}, 3));
        QVERIFY2(f.Start(), qPrintable(f.Error()));
        TFM_MultiSSIDNewForm *reference = nullptr;
        QStringList shown;
        f.Open<TFM_MultiSSIDNewForm>(reference, [&](TFM_MultiSSIDNewForm &screen) {
            // The warning comes from the table's answer, so the window's own loop runs for 1500 ms
            // and the boxes are read before reject() closes it.
            screentest::RunNestedLoop(&screen, 1500);
            shown = f.Dialogs().BoxTexts();
            screen.reject();
        });
        // Exactly one box, so a second read of the table did not repeat it.
        QCOMPARE(shown, QStringList{"If you enable Multi-SSID, AP Mode will be set to 'Access Point'!"});
    }
};

// QTEST_MAIN provides main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestTFMMultiSsid)
#include "tst_tfm_multissid.moc"
