/*
 * Checks a simulator journal, taken as the lines written while one window was open, against the
 * write rule, and tallies the faults it records. BadWrites walks the lines once, in order: a
 * failed read marks its objects, a later successful read clears them, and each write is checked
 * against the marks still standing. An object passes when its OID is under an exempt entry or
 * under an OID the tour typed. CountFaults reads the same lines for fault lines only.
 */
#include "TourJournal.h"

#include "SimFixture.h"

#include <QMap>

#include <map>

namespace tour {

namespace {

// Common prefix of every exempt OID in the table below.
#define R "1.3.6.1.4.1.32473.2.5.9"

bool under(const QString &oid, const QString &prefix)
{
    return oid == prefix || oid.startsWith(prefix + QLatin1Char('.'));
}

// Every kind of retrieval counts as a read, so a failed walk step marks its objects just as a
// failed get does.
bool isRead(const QString &command)
{
    return command == QLatin1String("get") || command == QLatin1String("getnext")
           || command == QLatin1String("getbulk");
}

} // namespace

// Written to make the device act, never read back as a setting.
const std::vector<ExemptObject> &ExemptObjects()
{
    // Built once, on the first call. An entry without a trailing instance covers every row of that
    // column through under().
    static const std::vector<ExemptObject> table = {
        {R ".4.2.1.0", "deviceRestart"},
        {R ".4.2.2.0", "deviceFactoryDefault"},
        {R ".4.2.3.0", "deviceSettingApply"},
        {R ".4.2.4.0", "deviceSettingDiscard"},
        {R ".4.3.2.5.0", "tftpUpgradeSettingCommand"},
        {R ".4.10.1.3.1.4", "managerDelete (column)"},
        {R ".3.1.3.3.0", "dhcpServerStaticDelete"},
        {R ".3.1.4.1.0", "dhcpServerDynamicRefresh"},
        {R ".3.1.4.3.0", "dhcpServerStaticRefresh"},
        {R ".5.4.6.0", "systemLogGetLog"},
        {R ".5.4.10.0", "systemLogClearLocalLog"},
        {R ".3.6.2.4.0", "dot11QosRulesDelete"},
        {R ".2.1.3.3.1.2.2.1.1.1", "wireless peer add"},
        {R ".2.1.3.3.1.2.2.1.3.1", "wireless peer delete all"},
        {R ".2.1.3.3.1.3.1.1.1.1", "site survey refresh"},
        {R ".2.1.3.3.1.4.1.1.1.1", "WDS survey refresh"},
        {R ".2.1.3.3.6.1.1.4.1", "MAC clone refresh"},
        {R ".2.1.3.3.4.1.1.1.1", "dot11ClientInformationRefresh"},
        {R ".2.1.3.3.5.1.1.1.1", "dot11WdsRefresh"},
        {R ".2.1.3.3.2.3.2.1.2.1", "dot11MacAccessControlMacAddressAdd"},
        {R ".2.1.3.3.2.3.2.1.3.1", "dot11MacAccessControlMacAddressDelete"},
        {R ".3.12.1.3.0", "RADIUS account action (add, delete)"},
        {R ".3.4.4.1.0", "dot11RogueApSurveyRefresh"},
        {R ".3.4.4.5", "dot11RogueApAddtoValid"},
        {R ".3.4.4.6", "dot11RogueApAddtoNeighbor"},
        {R ".3.4.4.7", "dot11RogueApAddtoRouge"},
        {R ".3.4.4.8", "dot11RogueApAddtoNew"},
        {R ".3.10.1.2.7.0", "schedule rule action (add, delete)"},
        {R ".3.9.3.2.6.0", "traffic rule action (add, delete)"},
        {R ".5.2.1.1.1.1.16.1", "dot3Clear"},
        {R ".5.2.2.1.1.1.34.1", "dot11Clear"},
        {R ".3.11.1.2.1.1.0", "dot11ApArrayScan"},
        {R ".3.6.1.3.1.22", "VLAN delete (column)"},
        {R ".3.6.3.1.0", "VLAN port list refresh"},
    };
    return table;
}

// Linear scan; the first covering entry decides.
bool IsExempt(const QString &oid)
{
    for (const ExemptObject &e : ExemptObjects())
        if (under(oid, QLatin1String(e.oid)))
            return true;
    return false;
}

QStringList BadWrites(const QStringList &lines, const QSet<QString> &typed)
{
    // Object -> the failed read that is its last read so far.
    std::map<QString, QString> failed;
    // Each offending varbind gives one text, so a single write can add several.
    QStringList bad;
    // The varbind OID is the first '|' field. It is looked up exactly in the failed reads, and
    // only then tested against the exempt and typed prefixes.
    const auto check = [&](const QString &what, const QStringList &varbinds) {
        for (const QString &vb : varbinds) {
            const QString oid = vb.section(QLatin1Char('|'), 0, 0);
            const auto it = failed.find(oid);
            if (it == failed.end() || IsExempt(oid))
                continue;
            bool byTour = false;
            for (const QString &t : typed)
                byTour = byTour || under(oid, t);
            if (!byTour)
                bad << QStringLiteral("%1 wrote %2 after its read failed (%3)").arg(what, vb, it->second);
        }
    };
    // Order matters: a read that succeeds after a failure clears the mark, so only writes that
    // follow the failure and precede the next good read are reported.
    for (const QString &line : lines) {
        const simtest::JournalEntry set = simtest::parseJournalLine(line);
        // A line that parses with a positive sequence number is a write; any other line is tried
        // as a fault line.
        if (set.seq > 0) {
            check(QStringLiteral("SET %1 (%2)").arg(set.seq).arg(set.status), set.varbinds);
            continue;
        }
        const simtest::FaultEntry f = simtest::parseFaultLine(line);
        if (f.type == QLatin1String("READ")) {
            for (const QString &oid : f.items)
                failed.erase(oid);
        } else if (f.type == QLatin1String("FAULT") && f.kind != QLatin1String("delay")) {
            if (isRead(f.command)) {
                for (const QString &oid : f.items)
                    failed[oid] = QStringLiteral("%1 %2 at %3 ms").arg(f.kind, f.command).arg(f.ms);
            } else if (f.kind == QLatin1String("drop")) {
                // A dropped set has no SET line, yet the module sent it.
                check(QStringLiteral("dropped SET at %1 ms").arg(f.ms), f.items);
            }
        }
    }
    return bad;
}

// Adds to the caller's map without clearing it, so several windows can be summed. For example,
// "genErr getnext" counts under "genErr read", "drop set" stays as it is, and every delay counts
// under "delay" alone.
void CountFaults(const QStringList &lines, QMap<QString, int> &counts)
{
    for (const QString &line : lines) {
        const simtest::FaultEntry f = simtest::parseFaultLine(line);
        if (f.type != QLatin1String("FAULT"))
            continue;
        const QString command = isRead(f.command) ? QStringLiteral("read") : f.command;
        ++counts[f.kind == QLatin1String("delay") ? f.kind : f.kind + QLatin1Char(' ') + command];
    }
}

} // namespace tour
