#pragma once
// What the device received while one window was open, read from the simulator's journal:
// no write may carry a variable whose last read in that window failed, unless the tour
// itself put a value into that field. Objects that are written without ever being read
// (triggers, add, delete and apply commands) are exempt; they are listed in one table.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace tour {

// The exempt objects: an OID (or a column, covering its rows) and its name.
struct ExemptObject {
    const char *oid;
    const char *name;
};
const std::vector<ExemptObject> &ExemptObjects();
bool IsExempt(const QString &oid);

// The journal lines written while the window was open, in order; `typed` holds the
// OIDs (or columns) of the variables the tour typed or picked a value for. Each write
// that breaks the rule comes back as a text naming the write and the failed read.
QStringList BadWrites(const QStringList &lines, const QSet<QString> &typed);

// Counts of the faults injected by kind ("genErr get", "drop set", "delay" ...).
void CountFaults(const QStringList &lines, QMap<QString, int> &counts);

} // namespace tour
