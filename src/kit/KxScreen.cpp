/*
 * Builds the shared modal screen: a margin-free column holding a content widget with the body
 * layout, above a status bar. Requests made through MakeRequest belong to the screen until its
 * destructor clears them. Closing funnels through BeginClose, which acts only once whether reached
 * from done() or the destructor, cutting the requests off from the screen and stopping its timers.
 * The Add helpers grow the form, with buttons collected in one row created on first use.
 */
#include "KxScreen.h"

#include "KxErrors.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

KxScreen::KxScreen(const QString &objectName, const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(this);
    m_body = new QVBoxLayout(content);
    outer->addWidget(content);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    outer->addWidget(m_status);
}

KxScreen::~KxScreen()
{
    // After done() has already run, m_closing turns this into a no-op.
    BeginClose();
    // Requests first: an answer still on its way must find the controls intact.
    m_requests.clear();
}

void KxScreen::showEvent(QShowEvent *event)
{
    // Naming on every show also covers controls a subclass added after this constructor ran.
    KxNameControls(this);
    QDialog::showEvent(event);
}

void KxScreen::ShowStatus(const QString &text)
{
    m_status->showMessage(text);
}

KxSNMPRequest2Edits *KxScreen::MakeRequest(const KxSNMPVarDesc *table, quint8 itemType, int keyCount,
                                           bool asynchronous, int timeout, bool status)
{
    // The raw pointer handed back stays valid until the destructor clears m_requests.
    auto request = std::make_unique<KxSNMPRequest2Edits>(this);
    request->VarList() = KxSNMPVarList(table, itemType, keyCount);
    request->Asynchronous = asynchronous;
    // Zero or a negative timeout keeps the request's own default.
    if (timeout > 0)
        request->Request.Timeout = timeout;
    if (status)
        request->SetStatusBar(KxStatusTarget(m_status));
    m_requests.push_back(std::move(request));
    return m_requests.back().get();
}

void KxScreen::done(int result)
{
    BeginClose();
    QDialog::done(result);
}

void KxScreen::BeginClose()
{
    // Without this flag, done() followed by the destructor would repeat the cut-off.
    if (m_closing)
        return;
    m_closing = true;
    KxSNMPRequest2Controls::CloseOwner(this);
    // findChildren searches recursively, so timers owned by nested widgets are stopped too.
    for (QTimer *timer : findChildren<QTimer *>())
        timer->stop();
}

bool KxScreen::RefuseUnread(const std::vector<const KxSNMPRequest2Controls *> &requests)
{
    for (const KxSNMPRequest2Controls *r : requests) {
        // Null entries are skipped, and the first unread request ends the check, so the status
        // line names only that one.
        if (r && !r->ReadOk()) {
            ShowStatus(KxUnreadRefusal(r->ReadName()));
            return true;
        }
    }
    return false;
}

bool KxScreen::Guard(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const KxException &e) {
        ShowStatus(e.Text());
    }
    return false;
}

void KxScreen::KeepFirstFailure(KxSNMPRequest2Edits *request, QString &failure)
{
    // failure is captured by reference, so the string must outlive the request's last error
    // callback. Errors with code 0 are ignored, and once failure holds text, later errors leave it
    // unchanged.
    request->Request.ErrorHandler = [request, &failure](const KxSNMPError &e) {
        if (e.Code != 0 && failure.isEmpty())
            failure = RequestLogLine(0, request->Request.VarList.ListName, e.Text);
    };
}

QFormLayout *KxScreen::AddGroup(const QString &title, QBoxLayout *into)
{
    auto *box = new QGroupBox(title, this);
    auto *form = new QFormLayout(box);
    (into ? into : m_body)->addWidget(box);
    return form;
}

QLineEdit *KxScreen::AddEdit(QFormLayout *form, const QString &caption, const char *name, bool readOnly,
                             const QString &unit)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    if (readOnly) {
        edit->setReadOnly(true);
        edit->setStyleSheet(QStringLiteral("background: palette(window)"));
    }
    if (unit.isEmpty()) {
        form->addRow(caption, edit);
        return edit;
    }
    auto *line = new QHBoxLayout;
    edit->setMinimumWidth(80); // a nested row would otherwise squeeze it to a few digits
    line->addWidget(edit);
    line->addWidget(new QLabel(unit, this));
    form->addRow(caption, line);
    return edit;
}

QPushButton *KxScreen::AddButton(const QString &caption, const char *name)
{
    // The row is made on the first button and placed after whatever the body holds at that moment;
    // its leading stretch pushes the buttons to the right.
    if (!m_buttons) {
        m_buttons = new QHBoxLayout;
        m_buttons->addStretch();
        m_body->addLayout(m_buttons);
    }
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Off, so a button that merely had focus does not become the dialog's default and get pressed
    // by Enter.
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    return button;
}
