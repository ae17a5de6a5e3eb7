/*
 * Drives KxStartup::Run with a subclass whose OpenSession only resets the global device, scope and
 * security values, so each case starts from those defaults without opening a socket. Each test
 * builds a registry file and, where needed, a profile .cfg in a fresh temporary folder. It then
 * runs the start-up on an argument list and reads back the KxStartupResult: session values,
 * caption, message, lock and catalog folder. The global session values are process-wide, as are
 * the loaded catalog texts. cleanup resets both after every test so no case sees what an earlier
 * one left.
 */
#include "KxErrors.h"
#include "KxRegistry.h"
#include "KxStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Stands in for the net-snmp session: the same defaults, no socket and no boots file
// in the test's working directory.
class TestStartup : public KxStartup {
public:
    using KxStartup::KxStartup;
    // Counts OpenSession calls, so noArguments can show the session is opened exactly once even
    // when Run ends before any argument is read.
    int opened = 0;
    // Set before Run to make OpenSession throw; Run must turn that into an ending result carrying
    // the session error's text and no lock.
    bool failOpen = false;

protected:
    // Run calls this before it reads the registry, profile and arguments, and the values it leaves
    // in the globals are the base those sources then change.
    void OpenSession() override
    {
        ++opened;
        // The throw comes before the globals are reset, so a failing open leaves them exactly as
        // they were.
        if (failOpen)
            ThrowKx(KxCode::CannotCreateSession);
        GlobalDevice = KxSNMPDevice();
        GlobalScope = KxSNMPScope();
        GlobalSecurity = KxSNMPSecurity();
    }
};

using Fields = QMap<QString, QString>;

// Flattens a result into field name and text, with numbers as decimal text, so a data row lists
// only the fields it changes and every other field is compared against a default-constructed
// result.
Fields describe(const KxStartupResult &r)
{
    const KxSessionValues &s = r.session;
    // These keys are the names rows use before '='; a row naming a key absent here fails its
    // QVERIFY2 in sessionValues instead of being silently ignored.
    return {
        {"address", s.device.address},
        {"port", QString::number(s.device.port)},
        {"version", QString::number(s.security.version)},
        {"read", s.security.readCommunity},
        {"write", s.security.writeCommunity},
        {"contextName", s.scope.contextName},
        {"engineId", s.scope.contextEngineID},
        {"model", QString::number(s.security.securityModel)},
        {"level", QString::number(s.security.securityLevel)},
        {"user", s.security.securityName},
        {"authPass", s.security.authPassword},
        {"privPass", s.security.privPassword},
        {"auth", QString::number(s.security.authProtocol)},
        {"priv", QString::number(s.security.privProtocol)},
        {"addressText", r.deviceAddressText},
        {"versionText", r.profileVersionText},
        {"caption", r.caption},
    };
}

} // namespace

// Each slot runs inside a fresh temporary folder made by init; registry, profiles, catalogs and
// lock files are all written there.
class TestKxStartup : public QObject {
    Q_OBJECT

private:
    // Replaced by init before every test function and every data row, which deletes the previous
    // folder together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Resolves a name inside the temporary folder; only valid after init has run.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Writes content into the temporary folder, creating parent folders first, and returns the
    // full path so tests can compare it with the paths the catalog loaders report.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // A file that cannot be written aborts the whole run, since every later check would read a
        // missing or stale file.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file));
        out.write(content);
        return file;
    }

    // The registry names the profile folder through MibFile and the catalog folder
    // through HelpPath's value with a 12-character file name behind it.
    QString writeRegistry()
    {
        QSettings reg(path("registry.ini"), QSettings::IniFormat);
        // The trailing slash makes the value a folder: sessionValues writes profiles as mbf/ plus
        // the profile name, such as mbf/10.0.0.5.cfg.
        reg.setValue(KxRegistryKey::MibFile + "/Path", path("mbf") + "/");
        // Only the folder part of this value matters for the catalogs: catalogsReplacedInOrder
        // expects help/ with the file name cut off.
        reg.setValue(KxRegistryKey::HelpPath + "/" + KxRegistryKey::HelpValue,
                     path("help") + "/RWN-3460.hlp");
        // Flushed to disk before the path is returned, because KxRegistry opens the same file on
        // its own.
        reg.sync();
        return reg.fileName();
    }

private slots:
    // Qt calls init before each test function and before each data row, so no row can see files or
    // locks from another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The lock folder must exist before Run takes its lock there; tests that expect no lock
        // check that it stays empty.
        QDir().mkpath(path("locks"));
    }

    void cleanup()
    {
        // Catalog texts and global session values outlive a test in this process; without this
        // reset a catalog loaded by one test would change the texts another test reads.
        CatalogResetAll();
        GlobalDevice = KxSNMPDevice();
        GlobalScope = KxSNMPScope();
        GlobalSecurity = KxSNMPSecurity();
    }

    // Each row gives the argument list, the profile file name under mbf/, its contents (empty: no
    // profile written) and the fields expected to differ from a default result, each as
    // name=value.
    void sessionValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QByteArray>("profileText");
        QTest::addColumn<QStringList>("changes");

        const QStringList addr10 = {"address=10.0.0.5", "addressText=10.0.0.5",
                                    "caption=RWN-3460 : 10.0.0.5"};
        const QString cfg = "10.0.0.5.cfg";
        // An empty profile text makes sessionValues write no profile file at all.
        const QByteArray none;

        QTest::newRow("address and communities, no profile")
            << QStringList{"/I10.0.0.5", "/Rpublic", "/Wprivate"} << cfg << none
            << addr10 + QStringList{"read=public", "write=private"};
        // Under version 1 the port switch has no effect, so port keeps its default and does not
        // appear among the changes.
        QTest::newRow("port ignored under version 1")
            << QStringList{"/I10.0.0.5", "/v1", "/t1161"} << cfg << none
            << addr10 + QStringList{"version=1"};
        // Level, auth and priv are stored one higher than given: /l2 gives 3, /a1 and /p1 give 2;
        // the port switch counts because /v3 came before it.
        QTest::newRow("version 3 switches, plus one")
            << QStringList{"/I10.0.0.5", "/v3", "/t1161", "/nuser", "/l2", "/a1", "/p1"} << cfg << none
            << addr10 + QStringList{"version=3", "port=1161", "user=user", "level=3", "auth=2", "priv=2"};
        // Texts run verbatim to the token's end, comma, backslash and blank included; /l0 still
        // becomes level 1 through the plus one.
        QTest::newRow("all version 3 texts and numbers")
            << QStringList{"/I10.0.0.5", "/v3", "/cctx", "/dengine", "/m3", "/Aa,b\\c", "/Pp w", "/l0"}
            << cfg << none
            << addr10 + QStringList{"version=3", "contextName=ctx", "engineId=engine", "model=3",
                                    "authPass=a,b\\c", "privPass=p w", "level=1"};
        // The profile is applied before the last token: its Version=1 replaces /v3, so the final
        // /t1161 falls under version 1 and the port stays default.
        QTest::newRow("profile version 1 gates the port off")
            << QStringList{"/I10.0.0.5", "/v3", "/t1161"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=1\nSecurityModel=1\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"version=1", "versionText=1"};
        // AgentPort 2000 overrides the earlier /t1161 because the profile is applied after every
        // token but the last; the last token /Rx still applies.
        QTest::newRow("profile applied again before the last token")
            << QStringList{"/I10.0.0.5", "/v3", "/t1161", "/Rx"} << cfg
            << QByteArray("[Program Information]\nAgentPort=2000\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"port=2000", "version=3", "versionText=3", "model=3", "read=x"};
        // Here /t1161 is the last token and comes after the profile, so port ends 1161 although
        // the profile says 2000.
        QTest::newRow("switch in the last token wins over the profile")
            << QStringList{"/I10.0.0.5", "/Rx", "/t1161"} << cfg
            << QByteArray("[Program Information]\nAgentPort=2000\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"port=1161", "version=3", "versionText=3", "model=3", "read=x"};
        // A profile SecurityLevel of 0 leaves the level set by /l1, which is 2 after the plus one.
        QTest::newRow("SecurityLevel 0 keeps the earlier level")
            << QStringList{"/I10.0.0.5", "/v3", "/l1", "/Rx"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"version=3", "versionText=3", "model=3", "level=2", "read=x"};
        // Profile numbers get the same plus one as switches: SecurityLevel 2 becomes 3,
        // AuthProtocol 1 becomes 2, PrivProtocol 3 becomes 4.
        QTest::newRow("SecurityLevel 2 becomes 3, protocols plus one")
            << QStringList{"/I10.0.0.5", "/Rx"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=2\nAuthProtocol=1\nPrivProtocol=3\n")
            << addr10 + QStringList{"version=3", "versionText=3", "model=3", "level=3", "auth=2",
                                    "priv=4", "read=x"};
        // The text 0 keeps the level, but 00 is converted: 0 plus one is 1, which replaces the 2
        // from /l1.
        QTest::newRow("SecurityLevel 00 is not the text 0")
            << QStringList{"/I10.0.0.5", "/v3", "/l1", "/Rx"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=00\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"version=3", "versionText=3", "model=3", "level=1", "read=x"};
        // An empty ContextName leaves ctx from the switch, while an empty ContextEngineID replaces
        // engine with the empty default.
        QTest::newRow("empty ContextName keeps, empty ContextEngineID clears")
            << QStringList{"/I10.0.0.5", "/cctx", "/dengine", "/Rx"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n"
                          "ContextName=\nContextEngineID=\n")
            << addr10 + QStringList{"version=3", "versionText=3", "model=3", "contextName=ctx", "read=x"};
        // Section and key names match regardless of case and blanks around '=' are dropped;
        // AuthPassword keeps its comma, backslash and second '=' as written, and the empty
        // PrivPassword leaves the /P value.
        QTest::newRow("profile texts, passwords unchanged, empty ones keep the switch")
            << QStringList{"/I10.0.0.5", "/v3", "/Pswitch", "/Rx"} << cfg
            << QByteArray("[program information]\nagentport = 1161\nVERSION=3\nSecurityModel=3\n"
                          "SecurityLevel=2\nAuthProtocol=1\nPrivProtocol=1\n"
                          "ContextName=ctx\nContextEngineID=8000\nSecurityName=admin\n"
                          "AuthPassword=a,b\\c=d\nPrivPassword=\n")
            << addr10 + QStringList{"port=1161", "version=3", "versionText=3", "model=3", "level=3",
                                    "auth=2", "priv=2", "contextName=ctx", "engineId=8000",
                                    "user=admin", "authPass=a,b\\c=d", "privPass=switch", "read=x"};
        // Version keeps its low 8 bits, 259 minus 256 giving 3, while the version text shows 259
        // as read; AgentPort 65697 would give 161 from its low 16 bits, but the last token sets
        // 1161.
        QTest::newRow("profile Version back to decimal text, low 8 bits")
            << QStringList{"/I10.0.0.5", "/t1161"} << cfg
            << QByteArray("[Program Information]\nAgentPort=65697\nVersion=259\nSecurityModel=1\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"port=1161", "version=3", "versionText=259"};
        QTest::newRow("profile version text outlives a change of address")
            << QStringList{"/I10.0.0.5", "/Rx", "/v1", "/I10.0.0.6", "/t1161"} << cfg
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=1\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << QStringList{"address=10.0.0.6", "addressText=10.0.0.6", "caption=RWN-3460 : 10.0.0.6",
                           "version=1", "versionText=3", "port=1161", "read=x"};
        // With /t1161 first the address is still empty when the profile is looked up, so the file
        // named just .cfg supplies version 3.
        QTest::newRow("token before the address reads the profile .cfg")
            << QStringList{"/t1161", "/I10.0.0.5"} << ".cfg"
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=1\n"
                          "SecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n")
            << addr10 + QStringList{"version=3", "versionText=3", "port=1161"};
        // Switch letters are case-sensitive: /i sets nothing, so the address fields keep their
        // defaults and the caption ends after its separator.
        QTest::newRow("lower-case /i is no address")
            << QStringList{"/i10.0.0.5", "/Rx"} << cfg << none
            << QStringList{"read=x", "caption=RWN-3460 : "};
        QTest::newRow("characters in front of a switch are dropped")
            << QStringList{"/I10.0.0.5", "abc/Rpublic", "--x/I10.0.0.7"} << cfg << none
            << QStringList{"read=public", "address=10.0.0.7", "addressText=10.0.0.7",
                           "caption=RWN-3460 : 10.0.0.7"};
        // Within one token the switch the table lists first is used and its value runs to the
        // token's end: /Wpriv/Rpub sets read to pub and no write community, and /vy/Wq sets write
        // to q with no version conversion error.
        QTest::newRow("first switch of the table wins in a token")
            << QStringList{"/I10.0.0.5", "/Wpriv/Rpub", "/vy/Wq"} << cfg << none
            << addr10 + QStringList{"read=pub", "write=q"};
        // Version 3 switches are dropped while the version is not yet 3 (the session default is
        // 0), so of the three only /P after /v3 counts.
        QTest::newRow("version 3 switches ignored before /v3")
            << QStringList{"/I10.0.0.5", "/nuser", "/Asecret", "/v3", "/Ppriv"} << cfg << none
            << addr10 + QStringList{"version=3", "privPass=priv"};
        // Numbers are cut to their field size: the port 70000 minus 65536 gives 4464, the version
        // 259 minus 256 gives 3.
        QTest::newRow("low 16 bits of the port, low 8 of the version")
            << QStringList{"/I10.0.0.5", "/v259", "/t70000"} << cfg << none
            << addr10 + QStringList{"version=3", "port=4464"};
        // The plus one is taken in 32-bit integers: 2147483647 plus one gives -2147483648, and -1
        // plus one gives 0.
        QTest::newRow("plus one wraps instead of overflowing")
            << QStringList{"/I10.0.0.5", "/v3", "/l2147483647", "/a-1"} << cfg << none
            << addr10 + QStringList{"version=3", "level=-2147483648", "auth=0"};
        // A switch with nothing after its letter sets an empty text; with an empty address the
        // caption ends after the separator.
        QTest::newRow("empty switch values")
            << QStringList{"/I", "/R", "/W"} << cfg << none
            << QStringList{"address=", "read=", "write=", "caption=RWN-3460 : "};
        // The trailing slash makes sessionValues create mbf/10.0.0.5.cfg as a folder, and Run
        // treats it as no profile; the text only keeps the row from being read as profile-less.
        QTest::newRow("a profile folder that is a directory is no profile")
            << QStringList{"/I10.0.0.5", "/Rx"} << "10.0.0.5.cfg/" << QByteArray("dir")
            << addr10 + QStringList{"read=x"};
    }

    // Compares every field of the result with a default result plus the row's changes, then checks
    // that the globals agree with the result.
    void sessionValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, profileName);
        QFETCH(QByteArray, profileText);
        QFETCH(QStringList, changes);

        // A name ending in '/' asks for a folder; otherwise a non-empty text is written as the
        // profile file.
        if (profileName.endsWith('/'))
            QVERIFY(QDir().mkpath(path("mbf/" + profileName)));
        else if (!profileText.isEmpty())
            writeFile("mbf/" + profileName, profileText);
        KxRegistry registry(writeRegistry());
        // Passing the lock folder keeps the lock file inside the temporary folder instead of the
        // runtime folder.
        TestStartup startup(registry, path("locks"));
        // OpenSession resets this, so no row may end with version 3 unless a switch or profile
        // sets it; the row ignoring version 3 switches before /v3 depends on that.
        GlobalSecurity.version = 3; // as the window leaves it before start-up

        KxStartupResult result = startup.Run(arguments);
        // On failure the start-up message is printed, so a row that hits a conversion error names
        // the text that failed.
        QVERIFY2(!result.end, result.message ? qPrintable(result.message->text) : "");
        QVERIFY(!result.message);
        // A successful start holds a lock for its device for as long as the result keeps it.
        QVERIFY(result.lock && result.lock->IsLocked());

        KxStartupResult defaults;
        // The prefix with an empty address is the caption a start without /I produces.
        defaults.caption = "RWN-3460 : ";
        Fields expected = describe(defaults);
        for (const QString &change : changes) {
            // Split at the first '=' only, so values holding '=' such as a,b\c=d stay whole.
            const qsizetype eq = change.indexOf('=');
            // Guards against a misspelled field name in a row, which would otherwise add a key
            // nobody produces.
            QVERIFY2(expected.contains(change.left(eq)), qPrintable(change));
            expected[change.left(eq)] = change.mid(eq + 1);
        }
        const Fields actual = describe(result);
        // Walks the expected map, which holds every key describe produces, so no field escapes the
        // comparison.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: got '%2', expected '%3'")
                                    .arg(it.key(), actual.value(it.key()), it.value())));

        // What the requests will copy is what the result reports.
        QCOMPARE(GlobalDevice.address, result.session.device.address);
        // Each of these globals must hold the same value the result reports for it.
        QCOMPARE(GlobalDevice.port, result.session.device.port);
        QCOMPARE(GlobalSecurity.version, result.session.security.version);
        QCOMPARE(GlobalSecurity.securityLevel, result.session.security.securityLevel);
        QCOMPARE(GlobalSecurity.readCommunity, result.session.security.readCommunity);
        QCOMPARE(GlobalScope.contextEngineID, result.session.scope.contextEngineID);
        QCOMPARE(GlobalSecurity.authPassword, result.session.security.authPassword);
    }

    // Each row gives the arguments, a profile for mbf/10.0.0.5.cfg (empty: none) and the exact
    // error text, which quotes the text that failed to convert.
    void conversionErrorEndsStartup_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("profileText");
        QTest::addColumn<QString>("text");
        QTest::newRow("version switch") << QStringList{"/I10.0.0.5", "/Rx", "/vx"} << QByteArray()
                                        << "'x' is not a valid integer value";
        QTest::newRow("empty level switch") << QStringList{"/I10.0.0.5", "/v3", "/l"} << QByteArray()
                                            << "'' is not a valid integer value";
        // 99999999999 does not fit in 32 bits, so conversion fails before any low 16 bits could be
        // taken.
        QTest::newRow("port out of 32 bits")
            << QStringList{"/I10.0.0.5", "/v3", "/t99999999999"} << QByteArray()
            << "'99999999999' is not a valid integer value";
        // With AgentPort missing, the profile yields an empty text for it, which fails like an
        // empty switch.
        QTest::newRow("missing numeric profile key")
            << QStringList{"/I10.0.0.5", "/Rx"}
            << QByteArray("[Program Information]\nVersion=3\n") << "'' is not a valid integer value";
        // An empty SecurityLevel fails to convert instead of keeping the level the way the text 0
        // does.
        QTest::newRow("empty SecurityLevel is not 0")
            << QStringList{"/I10.0.0.5", "/Rx"}
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=3\nSecurityModel=3\n"
                          "SecurityLevel=\nAuthProtocol=0\nPrivProtocol=0\n")
            << "'' is not a valid integer value";
        // Version is converted as a decimal number; a letter in front makes the whole text fail.
        QTest::newRow("profile version with text")
            << QStringList{"/I10.0.0.5", "/Rx"}
            << QByteArray("[Program Information]\nAgentPort=161\nVersion=v3\n")
            << "'v3' is not a valid integer value";
    }

    // The module reports the error and ends: nothing reaches the session values and no
    // lock is taken, so the window has nothing to poll with.
    void conversionErrorEndsStartup()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, profileText);
        QFETCH(QString, text);
        if (!profileText.isEmpty())
            writeFile("mbf/10.0.0.5.cfg", profileText);
        KxRegistry registry(writeRegistry());
        TestStartup startup(registry, path("locks"));

        const KxStartupResult result = startup.Run(arguments);
        // end tells the caller to stop; the caption lacks the address part because the session
        // values never took the address.
        QVERIFY(result.end);
        QVERIFY(result.message);
        QCOMPARE(int(result.message->kind), int(KxStartupMessage::Kind::Error));
        QCOMPARE(result.message->text, text);
        QCOMPARE(result.caption, QStringLiteral("RWN-3460"));
        QVERIFY(!result.lock);
        // No lock file was created in the lock folder either.
        QVERIFY(QDir(path("locks")).isEmpty());
        QCOMPARE(GlobalDevice.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(GlobalSecurity.readCommunity, QStringLiteral("rdcomm"));
    }

    // The real session opens first: its defaults are what the sources then change, and
    // its boots file lies in the current directory. Once per process: the session is
    // never destroyed.
    void realSession()
    {
        // The boots file is written into the current directory, so the test moves it into the
        // temporary folder and back before any check, since a failing check returns at once and
        // would leave it moved.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        KxRegistry registry(writeRegistry());
        // The plain KxStartup is used here, so the real OpenSession runs.
        KxStartup startup(registry, path("locks"));
        GlobalSecurity.version = 3;
        // Stale values set before Run show that the session defaults replace them: version ends 0,
        // not 3, and read comes from /Rpub.
        GlobalSecurity.readCommunity = "stale";
        const KxStartupResult result = startup.Run({"/I127.0.0.1", "/Rpub"});
        QDir::setCurrent(cwd);
        QVERIFY2(!result.end, result.message ? qPrintable(result.message->text) : "");
        QVERIFY(GlobalSession());
        QCOMPARE(GlobalDefaultTimeout, 100);
        QVERIFY(QFile::exists(path("KxSNMP_PP_BootCounter")));
        QCOMPARE(GlobalSecurity.version, quint8(0));
        QCOMPARE(GlobalSecurity.readCommunity, QStringLiteral("pub"));
        // No /W was given, so the write community keeps the session default.
        QCOMPARE(GlobalSecurity.writeCommunity, QStringLiteral("wrcommu"));
        CloseGlobalSession();
    }

    void sessionThatCannotOpenEndsStartup()
    {
        KxRegistry registry(writeRegistry());
        TestStartup startup(registry, path("locks"));
        // Makes OpenSession throw CannotCreateSession; Run reports its text and ends without a
        // lock.
        startup.failOpen = true;
        const KxStartupResult result = startup.Run({"/I10.0.0.5"});
        QVERIFY(result.end);
        QVERIFY(result.message);
        QCOMPARE(result.message->text, QStringLiteral("(KxSNMP++) Cannot create the global KxSNMP++ session!"));
        QVERIFY(!result.lock);
    }

    // The session and the registry are read before the arguments are looked at.
    void noArguments()
    {
        // This registry file is not written; Run still fills in HelpPath, checked below, before it
        // finds the argument list empty.
        KxRegistry registry(path("registry.ini"));
        TestStartup startup(registry, path("locks"));
        const KxStartupResult result = startup.Run({});
        QVERIFY(result.end);
        QVERIFY(result.message);
        // A plain message, not an error: start-up only reports that no arguments were given.
        QCOMPARE(int(result.message->kind), int(KxStartupMessage::Kind::Plain));
        QCOMPARE(result.message->text, QStringLiteral("This module is only used in the Tarsel or HP-Openview."));
        // The session was opened once although no argument was read.
        QCOMPARE(startup.opened, 1);
        QVERIFY(registry.KeyExists(KxRegistryKey::HelpPath));
        QVERIFY(!result.lock);
        QVERIFY(QDir(path("locks")).isEmpty());
    }

    void secondModuleForTheSameDevice()
    {
        KxRegistry registry(writeRegistry());
        TestStartup startup(registry, path("locks"));
        KxStartupResult first = startup.Run({"/I10.0.0.5", "/Rx"});
        QVERIFY(!first.end);

        // The same address while that lock is held ends with a warning and takes no lock.
        const KxStartupResult second = startup.Run({"/I10.0.0.5"});
        QVERIFY(second.end);
        QVERIFY(second.message);
        QCOMPARE(int(second.message->kind), int(KxStartupMessage::Kind::Warning));
        QCOMPARE(second.message->title, QStringLiteral("Warning"));
        QCOMPARE(second.message->text, QStringLiteral("Another RWN-3460 module is running!"));
        QVERIFY(!second.lock);

        const KxStartupResult other = startup.Run({"/I10.0.0.6"});
        QVERIFY(!other.end);
        QVERIFY(!other.message);

        // Resetting the lock pointer releases the lock, after which the same address starts again.
        first.lock.reset(); // the first module has ended
        const KxStartupResult third = startup.Run({"/I10.0.0.5"});
        QVERIFY(!third.end);
    }

    // The runtime folder comes from the environment; tests give it their own.
    void lockInRuntimeFolder()
    {
        const QString runtime = path("runtime");
        QVERIFY(QDir().mkpath(runtime));
        // The runtime folder gets owner-only rights, as an XDG runtime folder is expected to have.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The previous value is kept and put back right after Run, before any check that could
        // return early.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        KxRegistry registry(writeRegistry());
        // No lock folder is passed, so the lock goes into the folder named by XDG_RUNTIME_DIR.
        TestStartup startup(registry);
        const KxStartupResult result = startup.Run({"/I10.0.0.5"});
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(!result.end);
        // The lock file lies directly in the runtime folder, not in a subfolder.
        QCOMPARE(QFileInfo(result.lock->FileName()).absolutePath(), QFileInfo(runtime).absoluteFilePath());
        QVERIFY(QFileInfo::exists(result.lock->FileName()));
    }

    void catalogsReplacedInOrder()
    {
        const QString program = path("program");
        // Program catalogs are read from a subfolder spelled errMSg; the errmsg/snmpv3.err beside
        // it is not picked up, so SNMPv3 keeps its built-in text.
        writeFile("program/errMSg/snmp.err", "program snmp 0\nprogram snmp 1\n");
        writeFile("program/errMSg/kxsnmp.err", "program kx 0\n");
        writeFile("program/errMSg/common.err", "program common 0\n");
        writeFile("program/errmsg/snmpv3.err", "wrong folder\n");
        // Catalogs of the registry's folder lie under errmsg in lower case and replace the
        // program's texts for their family.
        writeFile("help/errmsg/snmp.err", "folder snmp 0\n");
        // Only blank lines: the common family keeps the text from the program catalog.
        writeFile("help/errmsg/common.err", " \n\t\n");
        // A .msg file fills the RequestLog family; its first line is entry 0.
        writeFile("help/errmsg/snmp.msg", "folder get [ERROR]\nfolder set [ERROR]\n");

        // The program loader returns the paths it loaded, in the order it loads them.
        const QStringList fromProgram = KxStartup::LoadProgramCatalogs(program);
        QCOMPARE(fromProgram, (QStringList{program + "/errMSg/snmp.err", program + "/errMSg/kxsnmp.err",
                                           program + "/errMSg/common.err"}));
        QCOMPARE(FamilyText(KxFamily::SNMP, 0), QStringLiteral("program snmp 0"));
        // Taken before Run, so the later comparison shows no catalog replaced the built-in SNMPv3
        // text.
        const QString builtinV3 = FamilyText(KxFamily::SNMPv3, 0);

        KxRegistry registry(writeRegistry());
        TestStartup startup(registry, path("locks"));
        const KxStartupResult result = startup.Run({"/I10.0.0.5"});
        // The catalog folder is the HelpPath value with its file name removed, trailing slash
        // kept.
        QCOMPARE(result.catalogFolder, path("help") + "/");

        QCOMPARE(FamilyText(KxFamily::SNMP, 0), QStringLiteral("folder snmp 0"));
        QCOMPARE(FamilyText(KxFamily::RequestLog, 0), QStringLiteral("folder get [ERROR]"));
        // kxsnmp.err exists only in the program folder so far, so its text stays.
        QCOMPARE(FamilyText(KxFamily::KxSNMPpp, 0), QStringLiteral("program kx 0"));
        QCOMPARE(FamilyText(KxFamily::KxCommon, 0), QStringLiteral("program common 0"));
        QCOMPARE(FamilyText(KxFamily::SNMPv3, 0), builtinV3);

        // With every folder catalog present the loader reports all seven, in an order that differs
        // from the program loader's.
        writeFile("help/errmsg/common.err", "c\n");
        writeFile("help/errmsg/snmpv3.err", "v3\n");
        writeFile("help/errmsg/snmpusm.err", "usm\n");
        writeFile("help/errmsg/snmpclass.err", "class\n");
        writeFile("help/errmsg/kxsnmp.err", "kx\n");
        const QString folder = path("help") + "/errmsg/";
        QCOMPARE(KxStartup::LoadFolderCatalogs(path("help") + "/"),
                 (QStringList{folder + "common.err", folder + "snmp.err", folder + "snmpv3.err",
                              folder + "snmpusm.err", folder + "snmpclass.err", folder + "kxsnmp.err",
                              folder + "snmp.msg"}));
    }

    void programCatalogOrder()
    {
        // Names in the program loader's order; each file holds its own name, so a mix-up between
        // files would show.
        const QStringList names = {"snmpclass.err", "snmp.err", "snmp.msg", "kxsnmp.err",
                                   "snmpv3.err", "snmpusm.err", "common.err"};
        QStringList expected;
        for (const QString &name : names)
            expected << writeFile("p/errMSg/" + name, name.toLatin1() + "\n");
        // The returned paths must match these names one for one, in this order.
        QCOMPARE(KxStartup::LoadProgramCatalogs(path("p")), expected);
    }

    // An installed program's folder holds no catalogs; the installation's data folder
    // does. A program of the build tree keeps its own even when both exist.
    void programCatalogFolder_data()
    {
        // Each row lists files to create in the temporary folder and the one expected to load
        // (empty: none).
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("loaded");
        // A program in usr/bin finds share/rwn3460/errMSg under the parent of its folder.
        QTest::newRow("installed") << QStringList{"usr/share/rwn3460/errMSg/snmp.err"}
                                   << "usr/share/rwn3460/errMSg/snmp.err";
        QTest::newRow("beside the program")
            << QStringList{"usr/bin/errMSg/snmp.err", "usr/share/rwn3460/errMSg/snmp.err"}
            << "usr/bin/errMSg/snmp.err";
        // usr/share/errMSg lacks the rwn3460 level, so nothing is loaded.
        QTest::newRow("neither") << QStringList{"usr/share/errMSg/snmp.err"} << QString();
    }

    void programCatalogFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, loaded);
        // usr/bin must exist even in rows that put no file there, since it is the program folder
        // passed in.
        QVERIFY(QDir().mkpath(path("usr/bin")));
        for (const QString &file : files)
            writeFile(file, file.toLatin1() + "\n");
        const QStringList fromProgram = KxStartup::LoadProgramCatalogs(path("usr/bin"));
        // The loader returns full paths, hence path(loaded), while FamilyText below holds the
        // relative text written into the file.
        QCOMPARE(fromProgram, loaded.isEmpty() ? QStringList() : QStringList{path(loaded)});
        if (!loaded.isEmpty())
            QCOMPARE(FamilyText(KxFamily::SNMP, 0), loaded);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication; no widgets are needed here.
QTEST_GUILESS_MAIN(TestKxStartup)
#include "tst_kxstartup.moc"
