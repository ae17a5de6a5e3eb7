// A randomised tour of every window the main window's menu opens, against the simulated
// device with the faults of a real network on (late answers, failed reads and writes,
// lost requests). Each round opens a window through its menu entry and, in a seeded
// random order, presses its buttons, picks combo items, switches tabs, selects rows,
// types valid and invalid texts, and closes it at a random moment, answers on the way
// or not. Windows the screens open themselves are driven the same way, in their nested
// loops; message boxes get a random one of their buttons through the dialog seam.
//
// What must hold: nothing crashes (the sanitizers end the process on any report); a
// window asked to close is closed and gone within its longest time-out; the event loop
// keeps answering except inside synchronous requests (TourWatch.h); and no write carries
// a variable whose last read in that window failed, unless the tour typed it
// (TourJournal.h). A failure is reported with the seed, the round, the window and the
// steps that led to it; the tour goes on with the next round and fails at the end.
//
// RWN3460_TOUR_SEEDS (comma-separated, default "1,2"), RWN3460_TOUR_ROUNDS (rounds per
// seed, default 28: every window once) and RWN3460_TOUR_BUDGET (seconds per seed after
// which no round starts and the round under way closes its window, default 100) size a
// run; RWN3460_TOUR_VERBOSE=1 prints every step; RWN3460_TOUR_WINDOWS names the only menu
// entries to open (comma-separated), to go after one window's failure.
#include "KxHostWindow.h"
#include "KxNetSnmp.h"
#include "KxRequest2Edits.h"
#include "KxScreenFixture.h"
#include "KxSession.h"
#include "TFM_Waiting.h"
#include "TMainForm.h"
#include "TourJournal.h"
#include "TourWatch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The requests a window (and what it holds) made: its variables and its time-outs.
std::vector<KxSNMPRequest2Controls *> requestsOf(const QWidget *window)
{
    return KxSNMPRequest2Controls::OwnedBy(window);
}

// Room for a loaded machine and the sanitizers on top of a window's own time-out.
constexpr qint64 kCloseMarginMs = 3000;

struct Settings {
    QList<quint32> seeds;
    int rounds = 28;
    int budgetS = 100;
    qint64 stallMs = 1500;
    bool verbose = false;
    QStringList windows; // only these menu entries (all when empty)
};

Settings settings()
{
    Settings s;
    for (const QString &text : qEnvironmentVariable("RWN3460_TOUR_SEEDS", QStringLiteral("1,2")).split(',')) {
        bool ok = false;
        const quint32 seed = text.trimmed().toUInt(&ok);
        if (ok)
            s.seeds << seed;
    }
    const auto number = [](const char *name, int fallback) {
        const int v = qEnvironmentVariableIntValue(name);
        return v > 0 ? v : fallback;
    };
    s.rounds = number("RWN3460_TOUR_ROUNDS", s.rounds);
    s.budgetS = number("RWN3460_TOUR_BUDGET", s.budgetS);
    s.stallMs = number("RWN3460_TOUR_STALL_MS", int(s.stallMs));
    s.verbose = qEnvironmentVariableIntValue("RWN3460_TOUR_VERBOSE") != 0;
    s.windows = qEnvironmentVariable("RWN3460_TOUR_WINDOWS").split(',', Qt::SkipEmptyParts);
    return s;
}

// A network that is slow now and then loses or refuses something.
QStringList faultArgs(quint32 seed)
{
    return {"--fault-seed", QString::number(seed), "--answer-delay", "5", "--answer-jitter", "60", "--get-fail",
            "10", "--set-fail", "10", "--drop", "1", "--journal-reads", "--reboot-seconds", "1"};
}

// What a user types: values the device takes, and ones it or the screen must refuse.
const QStringList kTexts = {
    "192.168.0.60", "255.255.255.0", "10.0.0.1", "0.0.0.0", "100", "300", "1", "0", "64", "lobby-ap", "guest",
    "00C0CA4A3B99", "00:C0:CA:4A:3B:99", "password1", "12345678", "01/02/2027 10:20:30",
    "", " ", "999.1.1.1", "1.2.3", "abc", "-1", "65536", "4294967296", "0x10", "1e3", "ÿü€ñ", "%s%n",
    "a very long text that no field of the device takes, repeated: a very long text that no field takes",
};

bool operable(const QWidget *w, const QWidget *window)
{
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled();
}

template <class T>
QList<T *> operable(QWidget *window)
{
    QList<T *> out;
    for (T *w : window->findChildren<T *>())
        if (operable(w, window))
            out << w;
    return out;
}

QString nameOf(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? w->accessibleName() : w->objectName();
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), name);
}

// Every window the menu opens: its entries, the hidden one included, without the two
// device-wide commands.
QList<QAction *> windowEntries(TMainForm &form)
{
    const QStringList commands{"Save and Activate", "Discard Changes"};
    QList<QAction *> entries;
    for (QAction *action : form.menuBar()->findChildren<QAction *>()) {
        const bool built = action->isEnabled() || !action->isVisible();
        if (!action->objectName().isEmpty() && !action->menu() && built && !commands.contains(action->objectName()))
            entries << action;
    }
    std::sort(entries.begin(), entries.end(),
              [](QAction *a, QAction *b) { return a->objectName() < b->objectName(); });
    return entries;
}

// Message boxes answered with one of their buttons, chosen by the round's generator; a
// file dialog gives a file now and then.
class TourDialogs : public KxScriptedDialogsScope {
public:
    std::mt19937 *rng = nullptr;
    QString folder;
    int boxes = 0;

    QMessageBox::StandardButton MessageBox(QWidget *, const QString &text, const QString &title,
                                           QMessageBox::StandardButtons buttons) override
    {
        shown.push_back({QStringLiteral("box"), title, text, {}});
        ++boxes;
        std::vector<QMessageBox::StandardButton> offered;
        for (int bit = 0; bit < 32; ++bit)
            if (buttons & QMessageBox::StandardButton(1u << bit))
                offered.push_back(QMessageBox::StandardButton(1u << bit));
        return offered.empty() ? QMessageBox::Ok : offered[(*rng)() % offered.size()];
    }
    QString OpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return (*rng)() % 2 ? QString() : folder + QStringLiteral("/image.bin");
    }
    QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return (*rng)() % 2 ? QString() : folder + QStringLiteral("/saved-%1.bin").arg((*rng)() % 4);
    }
};

struct Failure {
    quint32 seed;
    int round;
    QString window;
    QString what;
    QStringList steps;
};

// Key by key as a keyboard sends them; QTest's own key table knows no character beyond
// Latin-1.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
    }
}

// Runs the event loop while a window is up, for `ms` or until it is closed.
void pump(QDialog *window, int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    timer.start(ms);
    if (window->isVisible())
        loop.exec();
}

} // namespace

// One seed's run: a fresh simulator, the main window, and its rounds.
class Tour {
public:
    Tour(quint32 seed, const Settings &s, screentest::ScreenFixture &fixture)
        : m_seed(seed), m_settings(s), m_fixture(fixture), m_watch(s.stallMs)
    {
        m_dialogs.rng = &m_rng;
        m_dialogs.folder = m_files.path();
        QFile image(m_files.filePath(QStringLiteral("image.bin")));
        if (image.open(QIODevice::WriteOnly))
            image.write(QByteArray(3000, '\x5a'));
        m_dialogs.ModalHandler = [this](QDialog *window) {
            ++m_depth;
            const int result = Drive(window, m_depth - 1);
            --m_depth;
            return result;
        };
    }

    void Run(TMainForm &form);
    QList<Failure> failures;
    QString Figures() const;

private:
    int Drive(QDialog *window, int depth);
    void Step(QDialog *window, int depth);
    void Close(QDialog *window, int depth);
    void Note(const QString &step);
    void Fail(const QString &what);
    void CheckStalls(const QString &step);
    void MarkTyped(QDialog *window, QWidget *control);
    bool OverBudget() const { return m_budget.elapsed() > m_settings.budgetS * 1000LL; }
    qint64 LongestTimeout(QDialog *window) const;

    quint32 m_seed;
    Settings m_settings;
    screentest::ScreenFixture &m_fixture;
    tour::LoopWatch m_watch;
    TourDialogs m_dialogs;
    QTemporaryDir m_files;
    std::mt19937 m_rng;
    TMainForm *m_form = nullptr;
    QElapsedTimer m_budget;
    int m_depth = 0;

    // The round under way.
    int m_round = 0;
    QString m_window;
    QStringList m_steps;
    QSet<QString> m_typed;
    bool m_broken = false;
    qint64 m_roundStart = 0;
    QElapsedTimer m_closeAsked;
    qint64 m_closeLimit = 0;

    // Figures.
    int m_rounds = 0, m_windows = 0, m_actions = 0, m_closes = 0, m_closesOutstanding = 0;
    QMap<QString, int> m_kinds, m_faults;
    qint64 m_longestClose = 0;
};

void Tour::Note(const QString &step)
{
    m_steps << step;
    if (m_settings.verbose)
        std::printf("    %7lld ms  %s\n", static_cast<long long>(m_watch.Now()), qPrintable(step));
    std::fflush(stdout); // a crash must not take the last steps with it
}

void Tour::Fail(const QString &what)
{
    failures << Failure{m_seed, m_round, m_window, what, m_steps};
    std::printf("FAILURE seed %u round %d %s: %s\n", m_seed, m_round, qPrintable(m_window), qPrintable(what));
    std::fflush(stdout);
}

void Tour::CheckStalls(const QString &step)
{
    for (const QString &stall : m_watch.Stalls())
        Fail(QStringLiteral("%1: %2").arg(step, stall));
}

qint64 Tour::LongestTimeout(QDialog *window) const
{
    const auto requests = requestsOf(window);
    qint64 longest = 0;
    for (KxSNMPRequest2Controls *r : requests)
        longest = qMax<qint64>(longest, qint64(r->Request.Timeout) * 10 * (r->Request.Retries + 1));
    return longest;
}

// The variables a control shows: what the tour typed there is the user's.
void Tour::MarkTyped(QDialog *window, QWidget *control)
{
    for (KxSNMPRequest2Controls *r : requestsOf(window)) {
        auto *edits = dynamic_cast<KxSNMPRequest2Edits *>(r);
        if (!edits)
            continue;
        for (const KxBinding &b : edits->Bindings())
            for (const QPointer<QWidget> &c : b.controls)
                if (c && (c == control || c->isAncestorOf(control)))
                    m_typed.insert(r->VarList().BaseOid(b.variable));
    }
}

void Tour::Run(TMainForm &form)
{
    m_form = &form;
    QList<QAction *> entries = windowEntries(form);
    if (!m_settings.windows.isEmpty())
        entries.removeIf([this](QAction *a) { return !m_settings.windows.contains(a->objectName()); });
    m_budget.start();
    QList<QAction *> order;
    for (m_round = 0; m_round < m_settings.rounds; ++m_round) {
        if (OverBudget()) {
            std::printf("seed %u: the budget of %d s ended the run after %d rounds\n", m_seed, m_settings.budgetS,
                        m_round);
            break;
        }
        m_rng.seed(m_seed * 1000003u + quint32(m_round));
        // Every window once per cycle, each cycle in its own order.
        if (order.isEmpty()) {
            order = entries;
            std::shuffle(order.begin(), order.end(), m_rng);
        }
        QAction *entry = order.takeFirst();
        m_window = entry->objectName();
        m_steps.clear();
        m_typed.clear();
        m_broken = false;
        m_closeLimit = 0;
        m_roundStart = m_watch.Now();
        std::printf("seed %u round %d: %s\n", m_seed, m_round, qPrintable(m_window));
        std::fflush(stdout);
        const int mark = int(m_fixture.Sim().journalLines().size());
        m_watch.Rearm();
        Note(QStringLiteral("open from the menu"));
        entry->trigger();
        ++m_rounds;
        if (m_closeLimit > 0) {
            const qint64 took = m_closeAsked.elapsed();
            m_longestClose = qMax(m_longestClose, took);
            if (took > m_closeLimit)
                Fail(QStringLiteral("asked to close, it was gone only after %1 ms (its longest time-out and "
                                    "margin: %2 ms)")
                         .arg(took)
                         .arg(m_closeLimit));
        }
        const QStringList lines = m_fixture.Sim().journalLines().mid(mark);
        for (const QString &bad : tour::BadWrites(lines, m_typed))
            Fail(bad);
        tour::CountFaults(lines, m_faults);
    }
}

int Tour::Drive(QDialog *window, int depth)
{
    ++m_windows;
    const QString name = window->objectName();
    Note(QStringLiteral("%1 window %2 is up").arg(depth ? "nested" : "the").arg(name));
    if (depth == 0)
        CheckStalls(QStringLiteral("opening %1").arg(name));
    bool closed = false;
    const QMetaObject::Connection done = QObject::connect(window, &QDialog::finished, [&closed] { closed = true; });
    if (depth > 1) {
        // Deeper windows only run for a while, then are closed.
        screentest::RunNestedLoop(window, int(m_rng() % 400));
        if (!closed) {
            window->show();
            Close(window, depth);
        }
        QObject::disconnect(done);
        window->hide();
        return window->result();
    }
    window->show();
    const int steps = depth == 0 ? 3 + int(m_rng() % 22) : int(m_rng() % 6);
    for (int i = 0; i < steps && !closed && !m_broken; ++i) {
        // A close at a random moment, answers on the way or not.
        if ((i > 0 && m_rng() % 12 == 0) || OverBudget())
            break;
        Step(window, depth);
    }
    if (!closed && !m_broken)
        Close(window, depth);
    QObject::disconnect(done);
    window->hide();
    return window->result();
}

void Tour::Step(QDialog *window, int depth)
{
    QList<QWidget *> candidates[6];
    enum { Press, Combo, Tab, Row, Type, Wait };
    for (QAbstractButton *b : operable<QAbstractButton>(window))
        candidates[Press] << b;
    for (QComboBox *c : operable<QComboBox>(window))
        if (c->count() > 0)
            candidates[Combo] << c;
    for (QTabWidget *t : operable<QTabWidget>(window))
        if (t->count() > 1)
            candidates[Tab] << t;
    for (QTreeWidget *t : operable<QTreeWidget>(window))
        if (t->topLevelItemCount() > 0)
            candidates[Row] << t;
    for (QLineEdit *e : operable<QLineEdit>(window))
        if (!e->isReadOnly() && !qobject_cast<QComboBox *>(e->parentWidget()))
            candidates[Type] << e;
    for (QPlainTextEdit *e : operable<QPlainTextEdit>(window))
        if (!e->isReadOnly())
            candidates[Type] << e;
    candidates[Wait] << window;
    static const int weights[6] = {4, 2, 1, 2, 3, 1};
    std::vector<int> kinds;
    for (int k = 0; k < 6; ++k)
        for (int w = 0; w < weights[k] && !candidates[k].isEmpty(); ++w)
            kinds.push_back(k);
    const int kind = kinds[m_rng() % kinds.size()];
    QWidget *target = candidates[kind][int(m_rng() % candidates[kind].size())];
    QString step;
    m_watch.Rearm();
    switch (kind) {
    case Press: {
        auto *button = static_cast<QAbstractButton *>(target);
        step = QStringLiteral("press %1 \"%2\"").arg(nameOf(button), button->text());
        if (button->isCheckable())
            MarkTyped(window, button);
        Note(step);
        button->click();
        break;
    }
    case Combo: {
        auto *combo = static_cast<QComboBox *>(target);
        static const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
        const Qt::Key key = keys[m_rng() % 4];
        step = QStringLiteral("key %1 in %2").arg(QKeySequence(key).toString(), nameOf(combo));
        MarkTyped(window, combo);
        Note(step);
        combo->setFocus();
        QTest::keyClick(combo, key);
        break;
    }
    case Tab: {
        auto *tabs = static_cast<QTabWidget *>(target);
        const int index = int(m_rng() % tabs->count());
        step = QStringLiteral("tab %1 of %2").arg(tabs->tabText(index), nameOf(tabs));
        Note(step);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        break;
    }
    case Row: {
        auto *list = static_cast<QTreeWidget *>(target);
        QTreeWidgetItem *item = list->topLevelItem(int(m_rng() % list->topLevelItemCount()));
        step = QStringLiteral("row \"%1\" of %2").arg(item->text(0), nameOf(list));
        Note(step);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        break;
    }
    case Type: {
        const QString text = kTexts[int(m_rng() % kTexts.size())];
        const bool enter = m_rng() % 4 == 0;
        step = QStringLiteral("type \"%1\"%2 into %3").arg(text, enter ? " and Enter" : "", nameOf(target));
        MarkTyped(window, target);
        Note(step);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        typeText(target, text);
        if (enter)
            QTest::keyClick(target, Qt::Key_Return);
        break;
    }
    default:
        step = QStringLiteral("wait");
        Note(step);
        pump(window, 300 + int(m_rng() % 1700));
        break;
    }
    ++m_actions;
    ++m_kinds[step.section(' ', 0, 0)];
    if (window->isVisible())
        pump(window, int(m_rng() % (depth ? 300 : 600)));
    CheckStalls(step);
}

void Tour::Close(QDialog *window, int depth)
{
    ++m_closes;
    // Requests of a closed window that no answer will ever end stay in the count; only
    // this round's are looked at.
    if (m_watch.OutstandingSince(m_roundStart) > 0)
        ++m_closesOutstanding;
    qint64 limit = LongestTimeout(window) + kCloseMarginMs;
    // The waiting notice of a restart is not the user's to close: it counts down (1.2 s a
    // tick, six more while the device stays silent) and then closes itself.
    if (const auto *waiting = qobject_cast<TFM_Waiting *>(window))
        limit = qMax(limit, (waiting->Countdown + 6) * 1200LL + kCloseMarginMs);
    const bool escape = m_rng() % 2;
    Note(QStringLiteral("close %1 with %2").arg(window->objectName(), escape ? "Escape" : "its title bar"));
    if (depth == 0) {
        m_closeAsked.start();
        m_closeLimit = limit;
    }
    QElapsedTimer clock;
    clock.start();
    // Asked again and again, as a user would, until it closes or its time is up.
    while (window->isVisible() && clock.elapsed() < limit) {
        m_watch.Rearm();
        if (escape)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
        pump(window, 100);
        CheckStalls(QStringLiteral("closing"));
    }
    if (window->isVisible()) {
        Fail(QStringLiteral("asked to close, still open after %1 ms").arg(clock.elapsed()));
        m_broken = true; // the rest of the round would only wait behind it
        window->QDialog::done(QDialog::Rejected);
    } else if (depth > 0 && clock.elapsed() > limit) {
        Fail(QStringLiteral("asked to close, closed only after %1 ms (its longest time-out and margin: %2 ms)")
                 .arg(clock.elapsed())
                 .arg(limit));
    }
}

QString Tour::Figures() const
{
    QStringList kinds, faults;
    for (auto it = m_kinds.begin(); it != m_kinds.end(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    int injected = 0;
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        faults << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        injected += it.value();
    }
    return QStringLiteral("seed %1: %2 rounds, %3 windows opened (nested included), %4 actions (%5), %6 closes "
                          "asked (%7 with answers on the way), %8 message boxes answered, %9 requests "
                          "(%10 synchronous), %11 faults injected (%12), longest close %13 ms, longest loop gap "
                          "%14 ms (longest excused by synchronous requests %15 ms), %16 failures")
        .arg(m_seed)
        .arg(m_rounds)
        .arg(m_windows)
        .arg(m_actions)
        .arg(kinds.join(", "))
        .arg(m_closes)
        .arg(m_closesOutstanding)
        .arg(m_dialogs.boxes)
        .arg(m_watch.Requests())
        .arg(m_watch.SyncRequests())
        .arg(injected)
        .arg(faults.join(", "))
        .arg(m_longestClose)
        .arg(m_watch.LongestGap())
        .arg(m_watch.LongestExcused())
        .arg(failures.size());
}

class TestTour : public QObject {
    Q_OBJECT

private slots:
    // The tour finds its windows in the menu; the hidden one is among them.
    void everyWindowOfTheMenu()
    {
        screentest::ScreenFixture fixture;
        TMainForm form;
        const QList<QAction *> entries = windowEntries(form);
        QStringList names;
        for (QAction *a : entries)
            names << a->objectName();
        QVERIFY2(entries.size() >= 28, qPrintable(names.join(", ")));
        QVERIFY(names.contains("Qos Setting"));
    }

    void tour_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : settings().seeds)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void tour()
    {
        QFETCH(quint32, seed);
        const Settings s = settings();
        screentest::ScreenFixture fixture(faultArgs(seed));
        QVERIFY2(fixture.Start(), qPrintable(fixture.Error()));
        Tour tour(seed, s, fixture);
        TMainForm form;
        // The screens read the device's addresses from the test's host, as in every
        // screen test; the main window only opens them.
        SetHostWindow(&fixture.Host());
        tour.Run(form);
        std::printf("%s\n", qPrintable(tour.Figures()));
        QStringList report;
        for (const Failure &f : tour.failures)
            report << QStringLiteral("seed %1 round %2 %3: %4\n      steps: %5")
                          .arg(f.seed)
                          .arg(f.round)
                          .arg(f.window, f.what, f.steps.join(" / "));
        QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("\n") + report.join('\n')));
    }
};

int main(int argc, char **argv)
{
    // The module's own event loop: one pass of it per awake signal (TourWatch.h).
    KxPreferQtEventDispatcher();
    // Qt Test's watchdog stops a test function after 5 minutes, and stops the process for
    // its stack dump on the way: the tour's own budget bounds it instead.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((settings().budgetS + 900) * 1000LL));
    QApplication app(argc, argv);
    TestTour test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tour.moc"
