#include "KxRequest2Controls.h"

#include "KxDialogs.h"
#include "KxErrors.h"
#include "KxNumList.h"

#include <QTimer>

#include <algorithm>

namespace {
// A table that never ends must not hang the window.
constexpr int kMaxRows = 100000;

// Every live request, so that a closing window can silence all of its own at once,
// whichever part of it made them.
std::vector<KxSNMPRequest2Controls *> &liveRequests()
{
    static std::vector<KxSNMPRequest2Controls *> live;
    return live;
}

bool ownedBy(const QWidget *widget, const QWidget *owner)
{
    return widget && owner && (widget == owner || owner->isAncestorOf(widget));
}

} // namespace

QString KxUnreadRefusal(const QString &what)
{
    return QStringLiteral("Not written: %1 was not read from the device (its read failed or has not "
                          "ended). Refresh, then try again.")
        .arg(what);
}

// What a write may send: the index list with the variables nobody knows left out, or
// the reason it may not be sent at all.
struct KxSNMPRequest2Controls::WritePlan {
    QString refusal;
    QString indexList;
    std::vector<std::pair<int, unsigned>> marks; // access marks to put back afterwards
};

KxSNMPRequest2Controls::KxSNMPRequest2Controls(QWidget *owner) : m_owner(owner)
{
    // Every error the request reports, and every success record, becomes the log line.
    Request.ErrorHandler = [this](const KxSNMPError &error) { WriteLog(error.Text); };
    liveRequests().push_back(this);
}

KxSNMPRequest2Controls::~KxSNMPRequest2Controls()
{
    Request.Enabled = false;
    auto &live = liveRequests();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QString KxSNMPRequest2Controls::ReadName() const
{
    const KxSNMPVarList &list = Request.VarList;
    if (!list.ListName.isEmpty())
        return list.ListName;
    for (int i = 0; i < list.count(); ++i) {
        if (list.Readable(i))
            return list[i].Name;
    }
    return list.count() ? list[0].Name : QString();
}

std::vector<KxSNMPRequest2Controls *> KxSNMPRequest2Controls::OwnedBy(const QWidget *owner)
{
    std::vector<KxSNMPRequest2Controls *> owned;
    for (KxSNMPRequest2Controls *r : liveRequests()) {
        if (ownedBy(r->m_owner.data(), owner))
            owned.push_back(r);
    }
    return owned;
}

void KxSNMPRequest2Controls::CloseOwner(const QWidget *owner)
{
    // A disabled request drops its answers before they reach a completion, and its
    // destructor waits only for them to come in.
    for (KxSNMPRequest2Controls *r : OwnedBy(owner)) {
        r->Request.Enabled = false;
        r->Busy = false;
        r->m_walkAgain = false;
    }
}

void KxSNMPRequest2Controls::WriteLog(const QString &text)
{
    if (StatusTarget.isSet())
        StatusTarget.Write(RequestLogLine(LogIndex, Request.VarList.ListName, text));
}

void KxSNMPRequest2Controls::Report(int format, const QString &text)
{
    if (StatusTarget.isSet())
        StatusTarget.Write(RequestLogLine(format, Request.VarList.ListName, text));
    else
        Dialogs().MessageBox(m_owner, text, ProgramTitle(), QMessageBox::Ok);
}

void KxSNMPRequest2Controls::ReportGetMessage(const QString &text)
{
    Report(0, text);
}

void KxSNMPRequest2Controls::ReportSetMessage(const QString &text)
{
    Report(1, text);
}

void KxSNMPRequest2Controls::GiveSuccess()
{
    if (!Request.ErrorHandler)
        return;
    KxSNMPError success;
    success.Code = 0;
    success.Text = FamilyText(KxFamily::KxSNMPpp, 0);
    success.ErrorSerial = -1;
    Request.ErrorHandler(success);
}

bool KxSNMPRequest2Controls::RowPasses() const
{
    // The request's own row condition is always empty in this module's lists.
    return !RowFilter || RowFilter();
}

KxCompletion KxSNMPRequest2Controls::GetCompletion()
{
    return [this](void *, const KxSNMPError &error, KxSNMPVarList &) { GetCompleted(error); };
}

KxCompletion KxSNMPRequest2Controls::SetCompletion()
{
    return [this](void *, const KxSNMPError &error, KxSNMPVarList &) { SetCompleted(error); };
}

bool KxSNMPRequest2Controls::GetIntoControls()
{
    if (Asynchronous && m_walking) {
        // A second walk alongside would share the walk position and mix the two
        // readings' rows: one more read runs once this one has ended.
        m_walkAgain = true;
        return true;
    }
    LogIndex = 0;
    try {
        BeforeGet();
        RowCount = 0;
        m_readAsked = true;
        m_readOk = false;
        if (Asynchronous) {
            Busy = true;
            if (Request.Enabled) {
                m_walking = true;
                Request.GetAsync(GetCompletion(), this, true);
            } else {
                Busy = false;
            }
            return true;
        }
        Busy = true;
        bool ok = true;
        if (Request.VarList.IsTable()) {
            bool first = true;
            for (int row = 0; row < kMaxRows && Request.Get(first, ok); ++row) {
                first = false;
                if (RowPasses()) {
                    ShowRow();
                    ++RowCount;
                }
            }
        } else {
            Request.Get(true, ok);
            if (RowPasses()) {
                ShowRow();
                ++RowCount;
            }
        }
        AfterGet();
        Busy = false;
        m_readOk = ok;
        if (ok)
            GiveSuccess();
        return ok;
    } catch (const KxException &) {
        Busy = false;
        m_walking = false;
        throw;
    }
}

void KxSNMPRequest2Controls::EndWalk()
{
    // The completion may itself have started the next read.
    if (m_walkAgain && !m_walking && Request.Enabled) {
        m_walkAgain = false;
        GetIntoControls();
    }
}

// A step that raised still ends the transfer through its completion, as a failure
// with the raised code and text, so that whatever waits for it stops waiting.
void KxSNMPRequest2Controls::CompletionFailed(const KxSNMPError &error, bool get)
{
    Busy = false;
    LogIndex = get ? 0 : 1;
    if (get) {
        ReportGetMessage(error.Text);
        m_walking = false;
        m_readOk = false;
        if (OnGetComplete)
            OnGetComplete(this, error);
        EndWalk();
    } else {
        ReportSetMessage(error.Text);
        if (OnSetComplete)
            OnSetComplete(this, error);
    }
}

void KxSNMPRequest2Controls::FinishGet(const KxSNMPError &error)
{
    AfterGet();
    Busy = false;
    m_walking = false;
    m_readOk = true;
    GiveSuccess();
    if (OnGetComplete)
        OnGetComplete(this, error);
    EndWalk();
}

// Runs inside the event pump: nothing may be thrown back into the SNMP library.
void KxSNMPRequest2Controls::GetCompleted(const KxSNMPError &error)
{
    try {
        if (error.Code != 0) {
            Busy = false;
            LogIndex = 0;
            m_walking = false;
            m_readOk = false;
            // The screens rely on the status line for failures of their reads too.
            if (Request.ErrorHandler)
                Request.ErrorHandler(error);
            if (OnGetComplete)
                OnGetComplete(this, error);
            EndWalk();
            return;
        }
        const bool table = Request.VarList.IsTable();
        if (!table || !error.Finished) {
            if (RowPasses()) {
                ShowRow();
                ++RowCount;
            }
        }
        if (table && !error.Finished && Request.Enabled && RowCount < kMaxRows) {
            Request.GetAsync(GetCompletion(), this, false);
            return;
        }
        FinishGet(error);
    } catch (const KxException &e) {
        CompletionFailed(KxErrorOf(e), true);
    } catch (const std::exception &e) {
        CompletionFailed(KxErrorOf(KxException(QString::fromLocal8Bit(e.what()), KxCode::Unknown)), true);
    }
}

bool KxSNMPRequest2Controls::SetFromControls(bool refresh, bool readControls,
                                             const QString &indexList, const QStringList *valueSource)
{
    LogIndex = 1;
    RefreshAfterSet = refresh;
    try {
        BeforeSet();
        if (readControls)
            ReadControls();
        const WritePlan plan = PlanWrite(readControls, indexList, valueSource);
        if (!plan.refusal.isEmpty()) {
            RefuseWrite(plan.refusal);
            return Asynchronous;
        }
        struct PutBack {
            KxSNMPVarList &list;
            const WritePlan &plan;
            ~PutBack()
            {
                for (const auto &[i, access] : plan.marks)
                    list[i].Access = access;
            }
        } putBack{Request.VarList, plan};
        if (Asynchronous) {
            Busy = true;
            if (Request.Enabled)
                Request.SetAsync(SetCompletion(), this, false, plan.indexList, valueSource);
            else
                Busy = false;
            return true;
        }
        Busy = true;
        bool ok = true;
        Request.Set(ok, false, plan.indexList, valueSource);
        AfterSet();
        Busy = false;
        if (!ok)
            return false; // a read now would put its "Ok!" over the set's error
        GiveSuccess();
        if (Request.VarList.IsTable() && RefreshAfterSet)
            GetIntoControls();
        return true;
    } catch (const KxException &) {
        Busy = false;
        throw;
    }
}

void KxSNMPRequest2Controls::SetCompleted(const KxSNMPError &error)
{
    try {
        if (error.Code != 0) {
            Busy = false;
            LogIndex = 1;
            if (Request.ErrorHandler)
                Request.ErrorHandler(error);
            if (OnSetComplete)
                OnSetComplete(this, error);
            return;
        }
        AfterSet();
        Busy = false;
        LogIndex = 1;
        GiveSuccess();
        if (OnSetComplete)
            OnSetComplete(this, error);
        if (Request.VarList.IsTable() && RefreshAfterSet)
            GetIntoControls();
    } catch (const KxException &e) {
        CompletionFailed(KxErrorOf(e), false);
    } catch (const std::exception &e) {
        CompletionFailed(KxErrorOf(KxException(QString::fromLocal8Bit(e.what()), KxCode::Unknown)), false);
    }
}

KxSNMPRequest2Controls::WritePlan KxSNMPRequest2Controls::PlanWrite(bool fromControls, const QString &indexList,
                                                                    const QStringList *valueSource)
{
    WritePlan plan;
    plan.indexList = indexList;
    for (const KxSNMPRequest2Controls *needed : ReadsNeeded) {
        if (needed && !needed->ReadOk()) {
            plan.refusal = KxUnreadRefusal(needed->ReadName());
            return plan;
        }
    }
    // Values a screen hands over itself are its own; only the controls can hold what
    // nobody read or typed.
    if (!fromControls || valueSource)
        return plan;
    const std::vector<int> unknown = UnknownValues();
    if (unknown.empty())
        return plan;
    KxSNMPVarList &list = Request.VarList;
    if (WholeForm) {
        plan.refusal = KxUnreadRefusal(list[unknown.front()].Name);
        return plan;
    }
    KxNumList<int> listed(',');
    listed.parse(indexList);
    bool anyLeft = false;
    for (int i = 0; i < list.count(); ++i) {
        const bool isUnknown = std::find(unknown.begin(), unknown.end(), i) != unknown.end();
        const bool sent = indexList.isEmpty() ? list.Settable(i) : listed.positionOf(i) >= 0;
        if (isUnknown && indexList.isEmpty()) {
            plan.marks.emplace_back(i, list[i].Access);
            list[i].Access |= KxAccess::Excluded;
        }
        anyLeft = anyLeft || (sent && !isUnknown);
    }
    if (!indexList.isEmpty()) {
        // Listed in the screen's order, which is the order they are sent in.
        QStringList ordered;
        for (unsigned p = 0; p < listed.count(); ++p) {
            const int i = listed.at(p);
            if (std::find(unknown.begin(), unknown.end(), i) == unknown.end())
                ordered << QString::number(i);
        }
        plan.indexList = ordered.join(QLatin1Char(','));
    }
    if (!anyLeft) {
        for (const auto &[i, access] : plan.marks)
            list[i].Access = access;
        plan.marks.clear();
        plan.refusal = KxUnreadRefusal(list[unknown.front()].Name);
    }
    return plan;
}

void KxSNMPRequest2Controls::RefuseWrite(const QString &text)
{
    Busy = false;
    LogIndex = 1;
    // Not an answer of the device: the text stands alone, not in a request log line.
    if (StatusTarget.isSet())
        StatusTarget.Write(text);
    else
        Dialogs().MessageBox(m_owner, text, ProgramTitle(), QMessageBox::Ok);
    if (!Asynchronous || !OnSetComplete)
        return;
    // Delivered later, as an answer would be: the caller may still be setting up the
    // state that the completion ends.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(m_alive), error = KxErrorOf(KxException(text, KxCode::Unknown))] {
        if (!alive.expired() && Request.Enabled && OnSetComplete)
            OnSetComplete(this, error);
    });
}
