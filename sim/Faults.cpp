#include "Faults.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace sim {

bool parsePercent(const std::string &text, double &out)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || text.empty() || *end || !std::isfinite(v) || v < 0 || v > 100)
        return false;
    out = v;
    return true;
}

// Each kind has its own stream, derived from the one seed.
Faults::Faults(FaultOptions options)
    : options_(std::move(options)), drop_(options_.seed * 4 + 0), getFail_(options_.seed * 4 + 1),
      setFail_(options_.seed * 4 + 2), delay_(options_.seed * 4 + 3)
{
}

bool Faults::draw(std::mt19937_64 &engine, double percent)
{
    // Drawn even for a share of 0 or 100, so that every stream advances once per
    // request whatever the shares are.
    const double roll = double(engine() >> 11) * (100.0 / double(1ull << 53));
    return roll < percent;
}

Faults::Decision Faults::decide(bool isSet, const std::vector<Oid> &objects)
{
    Decision d;
    const bool dropped = options_.dropPercent > 0 && draw(drop_, options_.dropPercent);
    const double failPercent = isSet ? options_.setFailPercent : options_.getFailPercent;
    const Oid &under = isSet ? options_.setFailUnder : options_.getFailUnder;
    std::optional<std::size_t> eligible;
    for (std::size_t i = 0; i < objects.size() && !eligible; ++i)
        if (under.empty() || hasPrefix(objects[i], under))
            eligible = i;
    // A request outside the prefix draws nothing: the stream of the requests inside it
    // stays the same whatever else goes on.
    const bool failed = failPercent > 0 && eligible && draw(isSet ? setFail_ : getFail_, failPercent);
    if (dropped) {
        d.fate = Fate::Drop;
    } else if (failed) {
        d.fate = Fate::GenErr;
        d.index = *eligible;
    }
    return d;
}

std::chrono::milliseconds Faults::nextDelay()
{
    long ms = options_.delayMs;
    if (options_.jitterMs > 0)
        ms += long(delay_() % std::uint64_t(options_.jitterMs + 1));
    return std::chrono::milliseconds(ms);
}

} // namespace sim
