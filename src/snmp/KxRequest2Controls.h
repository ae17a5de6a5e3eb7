// The screen-facing request: reads a variable list into a window's controls and writes
// the controls back, synchronously or asynchronously, and reports every outcome as the
// request log line in its status target.
#pragma once

#include "KxRequest.h"
#include "KxStatusTarget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KxSNMPRequest2Controls {
public:
    using Completion = std::function<void(KxSNMPRequest2Controls *sender, const KxSNMPError &error)>;

    explicit KxSNMPRequest2Controls(QWidget *owner);
    // Stops talking to the device first: no completion reaches a half-destroyed owner.
    virtual ~KxSNMPRequest2Controls();

    // The requests whose owner is `owner` or one of the widgets of its window.
    static std::vector<KxSNMPRequest2Controls *> OwnedBy(const QWidget *owner);
    // The owner is closing: from now on its requests send nothing and no completion of
    // theirs reaches it, also while their destructors wait for answers still on the way.
    static void CloseOwner(const QWidget *owner);
    KxSNMPRequest2Controls(const KxSNMPRequest2Controls &) = delete;
    KxSNMPRequest2Controls &operator=(const KxSNMPRequest2Controls &) = delete;

    KxSNMPRequest Request;
    Completion OnGetComplete;
    Completion OnSetComplete;
    bool Asynchronous = true;
    bool Busy = false;
    QWidget *Owner() const { return m_owner; }
    int RowCount = 0;
    KxStatusTarget StatusTarget;
    int LogIndex = 0; // 0 get, 1 set
    bool RefreshAfterSet = true;
    // A further condition a row must meet to be shown; none shows every row.
    std::function<bool()> RowFilter;
    QString RowFilterText;

    // The form is written as a whole: leaving out a value the device's read did not give
    // would change what the write means, so such a write is refused instead.
    bool WholeForm = false;
    // Other reads whose values this write depends on (a value derived from them); a
    // write is refused while one of them has not succeeded.
    std::vector<const KxSNMPRequest2Controls *> ReadsNeeded;
    // Whether the controls show what the device holds: no read was asked, or the last
    // one ended without error. A read still running counts as failed until it ends.
    bool ReadOk() const { return !m_readAsked || m_readOk; }
    // A read is running, or one was asked meanwhile and follows it: also true inside the
    // completion of a walk that another walk follows.
    bool Reading() const { return m_walking || m_walkAgain; }
    // How a status line names this request's read: its list's name, else its first variable's.
    QString ReadName() const;

    KxSNMPVarList &VarList() { return Request.VarList; }
    void SetStatusBar(const KxStatusTarget &target) { StatusTarget = target; }

    // Reads the list into the controls (a table row by row). The synchronous form
    // returns false when an error was reported; the asynchronous one returns at once.
    bool GetIntoControls();
    // Reads the controls into the list (when asked) and sends one set; with an index
    // list only those variables, with a value source their values from it. With
    // `refresh`, a table is read again after a successful set, and only then.
    bool SetFromControls(bool refresh = true, bool readControls = true,
                         const QString &indexList = {}, const QStringList *valueSource = nullptr);

    // Slots 4 and 5, offered to owners: the log line into the status target, or the
    // text in a message box when there is none.
    virtual void ReportGetMessage(const QString &text);
    virtual void ReportSetMessage(const QString &text);

protected:
    // The transfer's steps, in their slot order.
    virtual void BeforeGet() {}
    virtual void BeforeSet() {}
    virtual void ShowRow() = 0;
    virtual void ReadControls() {}
    virtual void AfterGet() {}
    virtual void AfterSet() {}
    // The settable variables a write read from the controls would send without their
    // value having come from the device or the user.
    virtual std::vector<int> UnknownValues() const { return {}; }

private:
    struct WritePlan;
    void Report(int format, const QString &text);
    void WriteLog(const QString &text);
    void GiveSuccess();
    bool RowPasses() const;
    void GetCompleted(const KxSNMPError &error);
    void SetCompleted(const KxSNMPError &error);
    void FinishGet(const KxSNMPError &error);
    void EndWalk();
    void CompletionFailed(const KxSNMPError &error, bool get);
    WritePlan PlanWrite(bool fromControls, const QString &indexList, const QStringList *valueSource);
    void RefuseWrite(const QString &text);
    KxCompletion GetCompletion();
    KxCompletion SetCompletion();

    QPointer<QWidget> m_owner;
    bool m_walking = false;   // an asynchronous read is running
    bool m_walkAgain = false; // and another was asked meanwhile
    bool m_readAsked = false;
    bool m_readOk = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for what is posted to later
};

// The status text of a write refused because `what` (a variable's or a table's name)
// holds a value that came neither from the device (its read failed or has not ended)
// nor from the user. Every screen refuses such a write with this text.
QString KxUnreadRefusal(const QString &what);
