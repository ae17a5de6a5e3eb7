// What every screen opened from the menu shares: it is a modal window holding its own
// requests, a status line named "StatusBar" that receives the requests' log lines, and
// a form of captioned fields. A screen class holds only its bindings and its own rules.
#pragma once

#include "KxAccessible.h"
#include "KxDialogs.h"
#include "KxRequest2Edits.h"

#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QBoxLayout;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

class KxScreen : public QDialog {
    Q_OBJECT

public:
    KxScreen(const QString &objectName, const QString &caption, QWidget *parent);
    ~KxScreen() override;

    QStatusBar *StatusBar() const { return m_status; }
    void ShowStatus(const QString &text);

    // The screen starts to close (every way a dialog closes passes through done()): from
    // here on none of its requests, whoever made them, sends anything or reaches it with
    // a completion, and its timers are stopped, so that no screen code runs while its
    // parts are destroyed and the requests wait for answers still on the way.
    void done(int result) override;
    void BeginClose();
    // Once closed, waits (the event loop running) for the answers still on the way to
    // its requests, at most as long as a request's destructor would, and lets go of the
    // rest: the screen is whole meanwhile, and its destruction then runs no event loop,
    // so no timer or posted call of the screen's can reach it half destroyed.
    void AwaitAnswers();

protected:
    // Names the controls for assistive technology, also those added since it was built.
    void showEvent(QShowEvent *event) override;

    // A request over a descriptor table, owned by the screen. With `status` its log
    // lines go to the screen's status line.
    KxSNMPRequest2Edits *MakeRequest(const KxSNMPVarDesc *table, quint8 itemType, int keyCount,
                                     bool asynchronous, int timeout = 0, bool status = true);
    // A form saved as a whole is not written while one of its reads has failed or not
    // ended: true, with the status line naming that read, when one of `requests` is so.
    // Checked before the first write, so that nothing of the form is written.
    bool RefuseUnread(const std::vector<const KxSNMPRequest2Controls *> &requests);
    // Runs a step; an error it raises is shown in the status line. False on error.
    bool Guard(const std::function<void()> &step);
    // For a request without a status line of its own: its first failure is kept in
    // `failure` (while that is empty) as the status line would have shown it, for the
    // screen to tell once the reads after it no longer cover it.
    void KeepFirstFailure(KxSNMPRequest2Edits *request, QString &failure);

    // The screen's body, above the status line.
    QVBoxLayout *Body() const { return m_body; }
    // A captioned group of fields, added to the body (or to `into`, for columns).
    QFormLayout *AddGroup(const QString &title = QString(), QBoxLayout *into = nullptr);
    // A captioned edit; a read-only one is greyed. A unit ("%") stands after it.
    QLineEdit *AddEdit(QFormLayout *form, const QString &caption, const char *name, bool readOnly = false,
                       const QString &unit = QString());
    // A button in the row of buttons below the fields, right-aligned in call order.
    QPushButton *AddButton(const QString &caption, const char *name);
    // A control that only carries a value and is never shown.
    template <class Control>
    Control *AddHidden(const char *name)
    {
        auto *control = new Control(this);
        control->setObjectName(QLatin1String(name));
        control->hide();
        return control;
    }

private:
    QVBoxLayout *m_body;
    QHBoxLayout *m_buttons = nullptr;
    QStatusBar *m_status;
    bool m_closing = false;
    std::vector<std::unique_ptr<KxSNMPRequest2Edits>> m_requests;
};

// Opening from the menu: create the screen, keep the window class's global reference
// while it is shown modally, then destroy it and clear the reference.
template <class Screen>
void OpenScreen(Screen *&reference, QWidget *parent)
{
    Screen *screen = new Screen(parent);
    KxNameControls(screen);
    reference = screen;
    Dialogs().RunModal(screen);
    if constexpr (std::is_base_of_v<KxScreen, Screen>)
        screen->AwaitAnswers();
    reference = nullptr;
    delete screen;
}
