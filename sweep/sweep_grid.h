// The grid of a sweep: its launch speeds, FROM:TO:STEP, as texts for the
// start-speed reader; with and without Jupiter; split into shards.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace raumsonde {

// A sweep's input that cannot be used; the message is the German text the
// user sees.
class SweepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most speeds one sweep takes: far more than a sweep can compute in a
// day on one machine, far fewer than a mistyped step would ask for.
inline constexpr std::size_t kMaxSweepSpeeds = 100000;
// The most shards a sweep is split into: one launch each at most.
inline constexpr int kMaxShards = 2 * static_cast<int>(kMaxSweepSpeeds);

// SweepSpeeds — the speeds FROM, FROM + STEP, ... up to TO (TO itself when
// it lies on the grid), as texts that read like the start-speed field.
//
// Given: "FROM:TO:STEP", each read like the start-speed field with
// `decimalSeparator` (so "1,5e4" is 15000 under ","); STEP > 0, TO ≥ FROM.
// Returns: each speed as the shortest plain decimal text of its exact value
// ("13000", "13000,5", "-0,25"): no exponent, no trailing zeros. The grid is
// computed in exact decimal arithmetic, so no speed drifts by a rounding.
// Throws: SweepError for a malformed range, a number that is not one (with
// the field's own message), more than 18 significant digits, a step of 0
// or less, TO below FROM, or more than kMaxSweepSpeeds speeds.
std::vector<std::string> SweepSpeeds(std::string_view range, char decimalSeparator);

// The speeds as SweepSpeeds gives them, and the step in the same plain form.
struct SweepGrid {
    std::vector<std::string> Speeds;
    std::string Step;
};
SweepGrid ReadSweepGrid(std::string_view range, char decimalSeparator);

enum class JupiterChoice { On, Off, Both };

struct SweepSettings {
    std::vector<std::string> Speeds;  // from SweepSpeeds, ascending
    std::string Step;                 // the grid's step, as ReadSweepGrid gives it
    JupiterChoice Jupiter = JupiterChoice::Both;
    bool UntilAutoPause = true;       // else each launch runs to the horizon
    std::int64_t MaxSteps = -1;       // as for one run; -1: no limit
    char DecimalSeparator = '.';      // of the speed texts
    int Shard = 1, ShardCount = 1;    // this process runs launches Shard, Shard + ShardCount, ... (from 1)
};

// "13000:17000:25": the grid as its first and last speed and its step, the
// same for every way of typing the same range ("1,3e4:17010:25").
std::string GridText(const SweepSettings& settings);

struct Launch {
    std::string SpeedText;
    bool JupiterOn;
};

// The launches of the whole sweep in file order: by speed, and at one speed
// with Jupiter before without. Then those of this shard.
std::vector<Launch> AllLaunches(const SweepSettings& settings);
std::vector<Launch> ShardLaunches(const SweepSettings& settings);

}  // namespace raumsonde
