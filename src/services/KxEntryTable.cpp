/*
 * Tracks which rows of a device table, read into a hidden list view, are entries and which are
 * free slots. Rebuild sorts each row through the two caller-given tests and records it by the text
 * of its key variable. Later lookups go from an entry's position to its key and from the key back
 * to the list row by matching cells, never by list position. MakeCurrent selects that row afresh
 * and remembers its key.
 */
#include "KxEntryTable.h"

#include <QTreeWidget>

#include <algorithm>

KxEntryTable::KxEntryTable(KxSNMPRequest2Edits *request, RowTest isEntry, RowTest isFree, int keyVariable)
    : m_request(request), m_isEntry(std::move(isEntry)), m_isFree(std::move(isFree)), m_key(keyVariable)
{
}

int KxEntryTable::ColumnOf(int variable) const
{
    // Column c of the list shows variable columns[c]; -1 means the variable has no column, and
    // Cell then yields an empty string.
    const std::vector<int> columns = m_request->ColumnVariables();
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[size_t(c)] == variable)
            return c;
    return -1;
}

QString KxEntryTable::Cell(const QTreeWidgetItem *row, int variable) const
{
    const int column = ColumnOf(variable);
    return row && column >= 0 ? row->text(column) : QString();
}

void KxEntryTable::Rebuild()
{
    m_rows.Clear();
    m_current.clear();
    QTreeWidget *list = m_request->ListView();
    if (list)
        list->clearSelection();
    // Usable() sits in the loop condition, so after a failed read the map stays empty. A row
    // passing neither test lands in neither list.
    for (int i = 0; list && Usable() && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (m_isEntry(*this, row))
            m_rows.AddShown(Cell(row, m_key));
        else if (m_isFree(*this, row))
            m_rows.AddFree(Cell(row, m_key));
    }
}

QString KxEntryTable::Unread() const
{
    const KxSNMPVarList &list = m_request->VarList();
    // Names the variable after the key, clamped to the last one: with key 0 and four variables it
    // names variable 1; with one variable, variable 0.
    const int named = std::min(m_key + 1, list.count() - 1);
    return KxUnreadRefusal(!list.ListName.isEmpty() ? list.ListName : named >= 0 ? list[named].Name : QString());
}

QTreeWidgetItem *KxEntryTable::RowOfKey(const QString &key) const
{
    QTreeWidget *list = m_request->ListView();
    // An empty key matches no row, not even one whose key cell is empty.
    for (int i = 0; list && !key.isEmpty() && i < list->topLevelItemCount(); ++i)
        if (Cell(list->topLevelItem(i), m_key) == key)
            return list->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *KxEntryTable::Entry(int entry) const
{
    return RowOfKey(m_rows.KeyOf(entry));
}

void KxEntryTable::MakeCurrent(const QString &key)
{
    QTreeWidget *list = m_request->ListView();
    if (!list)
        return;
    // Selecting again, even the same row, is what shows its values afresh.
    list->clearSelection();
    QTreeWidgetItem *row = Usable() ? RowOfKey(key) : nullptr;
    m_current = row ? key : QString();
    if (row)
        row->setSelected(true);
}

bool KxEntryTable::MakeFreeCurrent()
{
    MakeCurrent(m_rows.FirstFree());
    return !m_current.isEmpty();
}
