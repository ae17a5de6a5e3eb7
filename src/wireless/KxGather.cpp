/*
 * Runs one trigger-then-walk cycle. Start writes "get" through the trigger request, TriggerDone
 * starts the table walk only when that write succeeded, and WalkDone ends the cycle. m_running is
 * the shared guard: each completion returns early once the cycle has ended, so a late or repeated
 * completion raises no second callback.
 */
#include "KxGather.h"

#include "KxRequest2Edits.h"
#include "KxStations.h"

#include <QComboBox>

KxGather::KxGather(KxSNMPRequest2Edits *trigger, QComboBox *triggerBox, KxSNMPRequest2Edits *table)
    : m_trigger(trigger), m_triggerBox(triggerBox), m_table(table)
{
    m_trigger->OnSetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { TriggerDone(e); };
    m_table->OnGetComplete = [this](KxSNMPRequest2Controls *, const KxSNMPError &e) { WalkDone(e); };
}

bool KxGather::Start()
{
    if (m_running)
        return false;
    m_running = true;
    KxStations::TriggerOptions().Select(m_triggerBox, QStringLiteral("get"));
    try {
        m_trigger->SetFromControls(true, true);
    } catch (const KxException &e) {
        // A trigger that throws before it is sent takes the same path as a failed completion, so
        // TriggerFailed fires and m_running is cleared.
        TriggerDone(KxErrorOf(e));
    }
    return true;
}

void KxGather::TriggerDone(const KxSNMPError &error)
{
    if (!m_running)
        return;
    if (error.Code != 0) {
        m_running = false;
        if (TriggerFailed)
            TriggerFailed(error);
        return;
    }
    try {
        m_table->GetIntoControls();
    } catch (const KxException &e) {
        WalkDone(KxErrorOf(e));
        return;
    }
    // m_running is checked again because WalkDone can have ended the cycle during GetIntoControls.
    if (m_running && Walking)
        Walking();
}

void KxGather::WalkDone(const KxSNMPError &error)
{
    if (!m_running)
        return;
    m_running = false;
    if (TableRead)
        TableRead(error);
}
