/*
 * Copies the Access mark of every variable of each non-null request on construction and writes the
 * copies back on destruction, index by index, up to whichever count is smaller.
 */
#include "KxSavedMarks.h"

KxSavedMarks::KxSavedMarks(const std::vector<KxSNMPRequest2Edits *> &requests)
{
    for (KxSNMPRequest2Edits *r : requests) {
        if (!r)
            continue;
        std::vector<unsigned> access;
        for (int i = 0; i < r->VarList().count(); ++i)
            access.push_back(r->VarList()[i].Access);
        m_saved.emplace_back(r, std::move(access));
    }
}

KxSavedMarks::~KxSavedMarks()
{
    for (auto &[r, access] : m_saved)
        for (int i = 0; i < int(access.size()) && i < r->VarList().count(); ++i)
            r->VarList()[i].Access = access[size_t(i)];
}
