#pragma once
// The faults of a real network, injected into the simulated device's answers: answers
// that come late, reads and writes refused with genErr, requests that never get an
// answer. Every decision comes from a seeded generator, one per kind of fault, so that
// the same requests in the same order meet the same faults again, and a kind of fault
// that is switched on or off does not move the others.

#include "SnmpRec.h"

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sim {

struct FaultOptions {
    unsigned long seed = 1;
    int delayMs = 0;  // every answer this much late...
    int jitterMs = 0; // ...plus a uniform share of this
    // Shares in percent (0..100); a prefix limits the kind to requests naming an object
    // below it (empty: every object).
    double getFailPercent = 0;
    Oid getFailUnder;
    double setFailPercent = 0;
    Oid setFailUnder;
    double dropPercent = 0;
};

// Parses "--get-fail"-style values: a share in percent, 0 to 100, decimals allowed.
bool parsePercent(const std::string &text, double &out);

class Faults {
public:
    enum class Fate { Answer, GenErr, Drop };
    struct Decision {
        Fate fate = Fate::Answer;
        std::size_t index = 0; // genErr: the 0-based varbind blamed
    };

    explicit Faults(FaultOptions options);
    const FaultOptions &options() const { return options_; }

    // What happens to a request that reached the device's objects, given the objects it
    // names (for a getnext: the objects it would return). A request that is dropped is
    // never also refused.
    Decision decide(bool isSet, const std::vector<Oid> &objects);
    // How late the next answer leaves.
    std::chrono::milliseconds nextDelay();

private:
    bool draw(std::mt19937_64 &engine, double percent);

    FaultOptions options_;
    std::mt19937_64 drop_, getFail_, setFail_, delay_;
};

} // namespace sim
