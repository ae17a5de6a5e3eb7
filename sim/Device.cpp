/*
 * Keeps the simulated device's factory, saved and current states and passes every read and write
 * through the subsystems' rules and hooks. A set writes all varbinds into the current state, runs
 * the subsystems' behaviours in order and restores everything on the first refusal. A behaviour
 * can ask for a restart: commit() turns it into a silence, and tick() ends that silence by booting
 * from the saved state. Deferred jobs wait in a list that tick() runs once they are due, and
 * nextWake() says when to tick next.
 */
#include "Device.h"
#include "DeviceStats.h"

#include <algorithm>
#include <ctime>

namespace sim {

// Reads the current state directly, so live hooks and the uptime do not apply; every octet becomes
// '*', so a 6-byte value reads back as six asterisks and only its length shows.
std::optional<Value> maskedSecret(const Device &device, const Oid &oid)
{
    auto it = device.state().find(oid);
    if (it == device.state().end())
        return std::nullopt;
    Value shown = it->second;
    shown.octets.assign(shown.octets.size(), '*');
    return shown;
}

namespace {
const Oid kSysUpTime = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};
} // namespace

const char *statusName(int status)
{
    // Names are indexed by status number, so anything outside 0..18 reads as "unknown".
    static const char *names[] = {
        "noError", "tooBig", "noSuchName", "badValue", "readOnly", "genErr", "noAccess",
        "wrongType", "wrongLength", "wrongEncoding", "wrongValue", "noCreation",
        "inconsistentValue", "resourceUnavailable", "commitFailed", "undoFailed",
        "authorizationError", "notWritable", "inconsistentName",
    };
    return status >= 0 && status <= 18 ? names[status] : "unknown";
}

// subsystems_ is declared before the states, so it is built first and ruleFor() already works when
// settingsOf() runs in the body.
Device::Device(State factory, Options options)
    : subsystems_{shellSubsystem(), wirelessSubsystem(), servicesSubsystem(), transferSubsystem(),
                  statsSubsystem(), logSubsystem()},
      factory_(std::move(factory)), options_(std::move(options)), log_(options_.logSeed)
{
    saved_ = settingsOf(factory_);
    current_ = saved_;
    activate();
    // Backdates the boot so that sysUpTime starts at upForSeconds; 3600 gives 360000 ticks at
    // start.
    bootTime_ = Clock::now() - std::chrono::seconds(options_.upForSeconds);
}

const Rule *Device::ruleFor(const Oid &oid) const
{
    // The first rule whose prefix the oid starts with wins, searching subsystems in order and then
    // each subsystem's rules in order; nullptr means no subsystem accepts writes to the oid.
    for (const Subsystem &s : subsystems_)
        for (const Rule &r : s.rules)
            if (hasPrefix(oid, r.prefix))
                return &r;
    return nullptr;
}

std::optional<Value> Device::get(const Oid &oid) const
{
    auto it = current_.find(oid);
    if (it == current_.end())
        return std::nullopt;
    if (oid == kSysUpTime) {
        Value v = it->second;
        // sysUpTime counts hundredths of a second since boot, wrapped to 32 bits: 5 s up gives
        // 5000 ms / 10 = 500, and after about 497 days it starts again from 0.
        auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - bootTime_).count() / 10;
        v.number = static_cast<std::uint64_t>(ticks) & 0xffffffffu;
        return v;
    }
    // The first subsystem whose live hook answers overrides the stored value, but the oid must
    // still exist in the current state to get this far.
    for (const Subsystem &s : subsystems_)
        if (s.live)
            if (std::optional<Value> v = s.live(*this, oid))
                return v;
    return it->second;
}

std::optional<std::pair<Oid, Value>> Device::next(const Oid &oid) const
{
    auto it = current_.upper_bound(oid);
    if (it == current_.end())
        return std::nullopt;
    // The key comes from current_ itself, so get() always finds it, and live values apply to a
    // walk too.
    return std::make_pair(it->first, *get(it->first));
}

int Device::check(const Varbind &vb, bool v1) const
{
    // Checks run in a fixed order and only the first failure is reported: existence, writability,
    // type, then length or allowed values.
    auto it = current_.find(vb.oid);
    if (it == current_.end())
        return NoCreation; // the agent reports noSuchName to SNMPv1 managers
    const Rule *rule = ruleFor(vb.oid);
    // SNMPv1 has only readOnly; later versions use notWritable.
    if (!rule)
        return v1 ? ReadOnly : NotWritable;
    if (vb.value.tag != it->second.tag)
        return WrongType;
    // Tag 64 is an IpAddress and must be exactly four octets; tag 4 is an octet string, limited by
    // the rule's maxLength.
    if (vb.value.tag == 64 && vb.value.octets.size() != 4)
        return WrongLength;
    if (vb.value.tag == 4 && vb.value.octets.size() > rule->maxLength)
        return WrongLength;
    // Tag 2 is an integer; an empty allowed list accepts any value.
    if (vb.value.tag == 2 && !rule->allowed.empty()
        && std::find(rule->allowed.begin(), rule->allowed.end(), vb.value.integer) == rule->allowed.end())
        return WrongValue;
    return NoError;
}

SetResult Device::set(const std::vector<Varbind> &vbs)
{
    // Copies are taken before anything changes, so a refusal can restore the state and the pending
    // restart exactly.
    const State savedBefore = saved_, currentBefore = current_;
    const bool restartBefore = restartPending_;
    // All values are written before any behaviour runs, so a behaviour sees the other values of
    // the same request, such as the server and file named beside a transfer command.
    for (const Varbind &vb : vbs)
        current_[vb.oid] = vb.value;
    for (std::size_t i = 0; i < vbs.size(); ++i) {
        int status = runBehaviour(vbs[i]);
        if (status != NoError) {
            saved_ = savedBefore;
            current_ = currentBefore;
            restartPending_ = restartBefore;
            // The index is 1-based: a failure in the second varbind reports 2.
            return {status, static_cast<int>(i + 1)};
        }
    }
    // Counts varbinds, not distinct objects, so the same setting written twice counts as 2.
    const std::size_t settings = std::count_if(vbs.begin(), vbs.end(), [this](const Varbind &vb) {
        const Rule *rule = ruleFor(vb.oid);
        return rule && rule->kind == Kind::Setting;
    });
    if (settings > 0)
        logEvent("Notice", "Settings changed: " + std::to_string(settings) + " object(s)");
    // Commands are one-shot: they read back as idle once carried out.
    for (auto &[oid, value] : current_) {
        const Rule *rule = ruleFor(oid);
        if (rule && rule->kind == Kind::Command)
            value = factory_.at(oid);
    }
    return {};
}

int Device::runBehaviour(const Varbind &vb)
{
    // The first behaviour that returns a status decides; nullopt passes the varbind on, and a
    // varbind that no behaviour claims is accepted.
    for (const Subsystem &s : subsystems_)
        if (s.behaviour)
            if (std::optional<int> status = s.behaviour(*this, vb))
                return *status;
    return NoError;
}

void Device::commit()
{
    if (restartPending_) {
        // Clearing the flag means a second commit() does not start the silence again.
        restartPending_ = false;
        silentUntil_ = Clock::now() + std::chrono::seconds(options_.rebootSeconds);
    }
}

void Device::tick()
{
    // Once the silence has run out the device boots, and the same tick goes on to run the due
    // jobs.
    if (silentUntil_ && Clock::now() >= *silentUntil_) {
        silentUntil_.reset();
        boot();
    }
    if (silentUntil_)
        return;
    // Due jobs are moved out before any of them runs, because a job may call defer(), which adds
    // to deferred_ while the loop is walking it.
    std::vector<std::function<void()>> due;
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        if (it->first <= Clock::now()) {
            due.push_back(std::move(it->second));
            it = deferred_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &job : due)
        job();
}

std::optional<Device::Clock::time_point> Device::nextWake() const
{
    // During a silence only its end matters, since tick() runs no jobs before then.
    if (silentUntil_)
        return silentUntil_;
    std::optional<Clock::time_point> next;
    for (const auto &job : deferred_)
        if (!next || job.first < *next)
            next = job.first;
    return next;
}

void Device::defer(std::chrono::milliseconds delay, std::function<void()> job)
{
    deferred_.emplace_back(Clock::now() + delay, std::move(job));
}

void Device::boot()
{
    // newFirmware_ is only ever set when an upgraded description is configured.
    if (newFirmware_) {
        // The new image reports itself, also after later restarts.
        saved_[kSysDescr] = Value::makeString(options_.upgradedDescription);
        factory_[kSysDescr] = saved_[kSysDescr];
        newFirmware_ = false;
    }
    current_ = saved_; // changes that were not applied are lost with a restart
    // activate() runs after current_ is replaced, so the hooks see the state the device boots
    // with.
    activate();
    bootTime_ = Clock::now();
    logEvent("System", "Device restarted");
}

std::string Device::logText() const
{
    std::string text;
    for (const std::string &line : log_)
        text += line + "\n";
    return text;
}

void Device::logEvent(const std::string &type, const std::string &text)
{
    // Stamps use wall-clock UTC, unlike the steady clock behind uptime and timers; the format
    // gives 19 characters, within the 32-byte buffer.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    log_.push_back(std::string(stamp) + " | [" + type + "] " + text);
}

State Device::settingsOf(const State &s) const
{
    // Works on a copy; commands take their factory value, so a stored state never holds a command
    // that is under way.
    State r = s;
    for (auto &[oid, value] : r) {
        const Rule *rule = ruleFor(oid);
        if (rule && rule->kind == Kind::Command)
            value = factory_.at(oid);
    }
    return r;
}

void Device::store()
{
    saved_ = settingsOf(current_);
}

void Device::activate()
{
    // Each subsystem that has an activate hook applies the current state, in subsystem order.
    for (const Subsystem &s : subsystems_)
        if (s.activate)
            s.activate(*this);
}

std::string Device::configText() const
{
    State settings;
    // Only Setting-kind objects go into a backup; commands, transfer parameters and objects with
    // no rule are left out.
    for (const auto &[oid, value] : current_) {
        const Rule *rule = ruleFor(oid);
        if (rule && rule->kind == Kind::Setting)
            settings.emplace(oid, value);
    }
    return formatText(settings);
}

} // namespace sim
