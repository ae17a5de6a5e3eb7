/*
 * Implements the screen-test kit. It provides a host window that registers itself as the global
 * host while it lives, a screenshot helper, and a timed nested loop for modal windows. It also
 * provides the fixture that runs the simulator and points the global device and security at it.
 * Construction builds the simulator (with variant data when changes are given), the scripted
 * dialogs scope and the host. Start then saves and replaces the globals, and the destructor
 * restores them only when Start got that far.
 */
#include "KxScreenFixture.h"

#include "KxSession.h"

#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace screentest {

TestHost::TestHost()
{
    setObjectName(QStringLiteral("MainForm"));
    SetHostWindow(this);
}

TestHost::~TestHost()
{
    // Clears the global host only if it is still this one, so a host registered later is left in
    // place.
    if (HostWindow() == this)
        SetHostWindow(nullptr);
}

bool SavePicture(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("RWN3460_SCREENSHOTS");
    // With no folder asked for, nothing is saved and that counts as success.
    if (folder.isEmpty())
        return true;
    window.show();
    window.adjustSize();
    // The short wait lets the shown window lay out and paint before it is grabbed.
    QTest::qWait(100);
    return window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int RunNestedLoop(QDialog *window, int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop ends at the timeout or when the window finishes, whichever comes first; the result
    // is read before the window is hidden.
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    window->show();
    timer.start(ms);
    loop.exec();
    const int result = window->result();
    window->hide();
    return result;
}

ScreenFixture::ScreenFixture(QStringList simArgs, simtest::Objects changes)
{
    if (!changes.isEmpty()) {
        const QStringList variant = simtest::variantArgs(m_dir.path(), changes);
        // The failure is only recorded here; Start reports it by returning false before the
        // simulator runs.
        if (variant.isEmpty())
            m_error = QStringLiteral("cannot write the variant data file");
        simArgs += variant;
    }
    m_sim = std::make_unique<simtest::Simulator>(simArgs);
    m_dialogs = std::make_unique<KxScriptedDialogsScope>();
    m_host = std::make_unique<TestHost>();
}

ScreenFixture::~ScreenFixture()
{
    // A fixture started inside another one's test leaves the outer one's device in force.
    if (m_pointed) {
        GlobalDevice = m_previousDevice;
        GlobalSecurity = m_previousSecurity;
    }
}

bool ScreenFixture::Start()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_sim->start()) {
        m_error = m_sim->error();
        return false;
    }
    // The globals are saved before anything touches them, and m_pointed tells the destructor to
    // put them back.
    m_previousDevice = GlobalDevice;
    m_previousSecurity = GlobalSecurity;
    m_pointed = true;
    OpenGlobalSession(m_dir.path());
    GlobalDevice.address = QStringLiteral("127.0.0.1");
    GlobalDevice.port = m_sim->port();
    GlobalSecurity = KxSNMPSecurity();
    GlobalSecurity.version = 1;
    return true;
}

int ScreenFixture::Mark() const
{
    return int(m_sim->journalLines().size());
}

QList<QStringList> ScreenFixture::SetsSince(int mark) const
{
    return m_sim->setsSince(mark);
}

} // namespace screentest
