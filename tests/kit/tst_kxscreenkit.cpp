// The pieces every screen shares: the mask test, the save notice as a scope guard, the
// device rows behind a list with gaps, delete-then-add, and the fixture's nested loop.
#include "KxConvert.h"
#include "KxMasked.h"
#include "KxRequest2Edits.h"
#include "KxRuleEdit.h"
#include "KxSaveWait.h"
#include "KxScreenFixture.h"
#include "KxTableRequest.h"
#include "KxTestSupport.h"
#include "TFM_Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>

namespace {

#define WEP "1.3.6.1.4.1.32473.2.5.9.2.1.3.3.2.2.1"

const KxSNMPVarDesc kSysName[] = {
    {"1.3.6.1.2.1.1.5", "sysName", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};

const KxSNMPVarDesc kKeys[] = {
    {" ", "wepKeyIndex", KxSyntax::Integer, KxAccess::Key},
    {WEP ".3", "wepKeyValue", KxSyntax::DisplayString, KxAccess::ReadWrite},
    {nullptr},
};

QList<TFM_Waiting *> notices()
{
    QList<TFM_Waiting *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *n = qobject_cast<TFM_Waiting *>(w); n && n->isVisible())
            found << n;
    return found;
}

// A screen whose completions count how often screen code ran, through two requests of
// the kit's and one it holds itself, all reading from `port`.
class AnsweredScreen : public KxScreen {
public:
    static inline int completions = 0;
    static inline quint16 port = 0;

    explicit AnsweredScreen(QWidget *parent) : KxScreen(QStringLiteral("TFM_Answered"), QStringLiteral("Answered"), parent)
    {
        auto *edit = new QLineEdit(this);
        for (int i = 0; i < 2; ++i)
            m_requests.push_back(MakeRequest(kSysName, KxItemType::Scalars, 0, true));
        m_own = std::make_unique<KxSNMPRequest2Edits>(this);
        m_own->VarList() = KxSNMPVarList(kSysName, KxItemType::Scalars, 0);
        m_requests.push_back(m_own.get());
        for (KxSNMPRequest2Edits *r : m_requests) {
            r->Request.Device.address = QStringLiteral("127.0.0.1");
            r->Request.Device.port = port;
            r->Request.Security.version = 1;
            r->Request.Timeout = 500;
            r->BindControl(0, QStringLiteral("%s"), edit);
            r->OnGetComplete = [](KxSNMPRequest2Controls *, const KxSNMPError &) { ++completions; };
        }
    }

    void ReadAll()
    {
        for (KxSNMPRequest2Edits *r : m_requests)
            r->GetIntoControls();
    }

private:
    std::vector<KxSNMPRequest2Edits *> m_requests;
    std::unique_ptr<KxSNMPRequest2Edits> m_own;
};

} // namespace

class TestKxScreenKit : public QObject {
    Q_OBJECT

private slots:
    void closedWithAnswersOnTheWay_data()
    {
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<bool>("answerWhileShown");
        // The answers come while the closed window is still up, or while its requests
        // are being destroyed one after the other; or the window is destroyed by the
        // menu's opener without having closed itself.
        QTest::newRow("closed, answers before it is destroyed") << true << true;
        QTest::newRow("closed, answers while it is destroyed") << true << false;
        QTest::newRow("destroyed by its opener") << false << false;
    }

    // From the moment a screen starts to close, no completion of any of its requests
    // reaches it, whoever made the request; the requests still wait for the answers.
    void closedWithAnswersOnTheWay()
    {
        QFETCH(bool, rejected);
        QFETCH(bool, answerWhileShown);
        QTemporaryDir bootDir;
        OpenGlobalSession(bootDir.path());
        KxTest::Snmpd agent;
        QVERIFY2(agent.Start(), qPrintable(agent.Error()));
        KxScriptedDialogsScope dialogs;
        AnsweredScreen::completions = 0;
        AnsweredScreen::port = agent.Port();
        QElapsedTimer destroying;
        dialogs.ModalHandler = [&](QDialog *window) {
            auto *screen = static_cast<AnsweredScreen *>(window);
            agent.Pause();
            screen->ReadAll();
            QTest::qWait(50);
            if (rejected)
                screen->reject();
            if (answerWhileShown) {
                agent.Resume();
                QTest::qWait(400);
            } else {
                QTimer::singleShot(200, [&agent] { agent.Resume(); });
            }
            destroying.start();
            return int(QDialog::Rejected);
        };
        AnsweredScreen *reference = nullptr;
        OpenScreen(reference, nullptr);
        // The waits ended with the answers, long before the 6 s limit of each request.
        QVERIFY(destroying.elapsed() < 3000);
        QCOMPARE(AnsweredScreen::completions, 0);
    }

    void masked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("masked");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("one asterisk") << "*" << true;
        QTest::newRow("asterisks") << "********" << true;
        QTest::newRow("a key") << "abc12345" << false;
        QTest::newRow("asterisks around a character") << "***a***" << false;
        QTest::newRow("a blank") << " " << false;
        QTest::newRow("asterisks and a blank") << "**** " << false;
    }
    void masked()
    {
        QFETCH(QString, text);
        QFETCH(bool, masked);
        QCOMPARE(IsMasked(text), masked);
    }

    // A secret's field shows asterisks, as the device masks its secrets, not the style's
    // bullets.
    void maskedFieldShowsAsterisks()
    {
        QWidget window;
        auto *field = new QLineEdit(&window);
        KxMaskEdit(field);
        window.show();
        field->setText(QStringLiteral("s3cret"));
        QCOMPARE(field->text(), QString("s3cret"));
        QCOMPARE(field->displayText(), QString(6, '*'));
    }

    void saveWaitShowsOneNoticeAndDisablesTheWindow()
    {
        QWidget window;
        window.show();
        KxSaveWait wait(&window);
        wait.Show();
        wait.Show(); // the hook runs before every write: still one notice
        QCOMPARE(notices().size(), 1);
        TFM_Waiting *notice = notices().first();
        QCOMPARE(notice->Line("Label2")->text(), QString("Please wait..."));
        QCOMPARE(notice->Line("Label3")->text(), QString("The settings are saving and taking effect."));
        QVERIFY(notice->Line("Label1")->isHidden());
        QVERIFY(!notice->SendRestartCommand);
        QVERIFY(!notice->Timer1.isActive());
        QVERIFY(!window.isEnabled());
        wait.Close();
        QVERIFY(window.isEnabled());
        QVERIFY(notices().isEmpty());
    }

    void saveWaitEndsWithTheScopeOnEveryWayOut()
    {
        QWidget window;
        window.show();
        bool raised = false;
        try {
            KxSaveWait wait(&window);
            wait.Show();
            (void)KxStrToInt(QStringLiteral("twelve")); // a conversion that raises half way
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(window.isEnabled());
        QVERIFY(notices().isEmpty());
    }

    void rowMapKeepsTheDeviceRowsBehindAListWithGaps()
    {
        // Named entries in rows 1 and 4, row 2 a free slot, row 3 absent.
        screentest::ScreenFixture fixture({}, {{WEP ".3.1", "4|alpha"}, {WEP ".3.2", "4|"},
                                               {WEP ".2.3", ""}, {WEP ".3.3", ""}, {WEP ".3.4", "4|delta"}});
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        QWidget owner;
        auto *list = new QTreeWidget(&owner);
        KxTableRequest request(&owner);
        request.Asynchronous = false;
        request.Request.VarList = KxSNMPVarList(kKeys, KxItemType::Table, 1);
        request.BindListView(list, false);
        request.SkipColumn = 1;
        request.SkipValue = QString();
        QVERIFY(request.GetIntoControls());
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(request.Rows.Count(), 2);
        QCOMPARE(request.Rows.KeyOf(0), QString("1"));
        QCOMPARE(request.Rows.KeyOf(1), QString("4"));
        QCOMPARE(request.Rows.IndexOf(1), 4);
        QCOMPARE(request.Rows.RowOf("4"), 1);
        QCOMPARE(request.Rows.FirstFree(), QString("2"));
        QCOMPARE(request.Rows.IndexOf(2), -1);

        // A second read starts afresh.
        QVERIFY(fixture.Sim().set({WEP ".3.2", "s", "bravo", WEP ".2.2", "i", "1"}).exitCode == 0);
        request.RowNumber = 1;
        list->clear();
        QVERIFY(request.GetIntoControls());
        QCOMPARE(request.Rows.Count(), 3);
        QCOMPARE(request.Rows.KeyOf(1), QString("2"));
        QVERIFY(request.Rows.FirstFree().isEmpty());
    }

    void deleteThenAdd_data()
    {
        QTest::addColumn<bool>("checkPasses");
        QTest::addColumn<bool>("deleteSucceeds");
        QTest::addColumn<bool>("addSucceeds");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("result");
        QTest::newRow("every step succeeds") << true << true << true << "check delete add" << true;
        QTest::newRow("a check fails: nothing written") << false << true << true << "check" << false;
        QTest::newRow("the delete fails: no add") << true << false << true << "check delete" << false;
        QTest::newRow("the add fails") << true << true << false << "check delete add" << false;
    }
    void deleteThenAdd()
    {
        QFETCH(bool, checkPasses);
        QFETCH(bool, deleteSucceeds);
        QFETCH(bool, addSucceeds);
        QFETCH(QString, steps);
        QFETCH(bool, result);
        QStringList done;
        const KxRuleEdit edit{[&] { done << "check"; return checkPasses; },
                              [&] { done << "delete"; return deleteSucceeds; },
                              [&] { done << "add"; return addSucceeds; }};
        QCOMPARE(KxDeleteThenAdd(edit), result);
        QCOMPARE(done.join(' '), steps);
    }

    void nestedLoopRunsTimersUntilTheWindowClosesItself()
    {
        screentest::TestHost host;
        TFM_Waiting waiting(&host);
        waiting.Countdown = 2;
        waiting.SendRestartCommand = false;
        QElapsedTimer clock;
        clock.start();
        // The countdown ticks every 1.2 s and the device answers, so it closes itself
        // after the second tick, well before the loop's limit.
        QCOMPARE(screentest::RunNestedLoop(&waiting, 10000), int(QDialog::Accepted));
        QVERIFY(clock.elapsed() < 9000);
        QCOMPARE(waiting.Countdown, 0);
    }

    // A read's completion opens a modal window with a real nested loop; a write issued
    // from inside that window completes while the window is still up, and the device
    // took the write before the window ended.
    void requestWrittenInsideAModalWindowCompletes()
    {
        screentest::ScreenFixture fixture;
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        QWidget owner;
        auto *shown = new QLineEdit(&owner);
        auto *typed = new QLineEdit(&owner);
        KxSNMPRequest2Edits read(&owner);
        read.VarList() = KxSNMPVarList(kSysName, KxItemType::Scalars, 0);
        read.BindControl(0, QStringLiteral("%s"), shown);
        KxSNMPRequest2Edits write(&owner);
        write.VarList() = KxSNMPVarList(kSysName, KxItemType::Scalars, 0);
        write.BindControl(0, QStringLiteral("%s"), typed);
        typed->setText(QStringLiteral("written-inside"));

        QDialog window(&owner);
        int setCode = -1;
        bool windowUpAtCompletion = false;
        qint64 windowEnded = -1;
        write.OnSetComplete = [&](KxSNMPRequest2Controls *, const KxSNMPError &e) {
            setCode = e.Code;
            windowUpAtCompletion = window.isVisible();
            window.done(QDialog::Accepted);
        };
        fixture.Dialogs().ModalHandler = [&](QDialog *w) {
            QTimer::singleShot(100, w, [&] { write.SetFromControls(true, true); });
            const int result = screentest::RunNestedLoop(w, 5000);
            windowEnded = fixture.Sim().sinceStart();
            return result;
        };
        bool readCompleted = false;
        read.OnGetComplete = [&](KxSNMPRequest2Controls *, const KxSNMPError &) {
            readCompleted = true;
            Dialogs().RunModal(&window);
        };
        const int mark = fixture.Mark();
        read.GetIntoControls();
        QTRY_VERIFY_WITH_TIMEOUT(windowEnded >= 0, 10000);
        QVERIFY(readCompleted);
        QCOMPARE(setCode, 0);
        QVERIFY(windowUpAtCompletion);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const QList<simtest::JournalEntry> journal = fixture.Sim().journal().mid(mark);
        QCOMPARE(journal.size(), 1);
        QVERIFY(journal[0].varbinds.join(' ').contains(QStringLiteral("1.3.6.1.2.1.1.5.0")));
        QVERIFY(journal[0].ms <= windowEnded);
    }
};

QTEST_MAIN(TestKxScreenKit)
#include "tst_kxscreenkit.moc"
