// Launch-speed sweeps: many headless runs, one summary line each, in speed
// order whatever order they finish in; split into shards for several
// machines, merged again, and resumed from a journal after an interruption.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless_run.h"
#include "sweep_grid.h"

namespace raumsonde {

enum class JupiterChoice { On, Off, Both };

struct SweepSettings {
    std::vector<std::string> Speeds;  // from SweepSpeeds, ascending
    JupiterChoice Jupiter = JupiterChoice::Both;
    bool UntilAutoPause = true;       // else each launch runs to the horizon
    std::int64_t MaxSteps = -1;       // as for one run; -1: no limit
    char DecimalSeparator = '.';      // of the speed texts
    int Shard = 1, ShardCount = 1;    // this process runs launches Shard, Shard + ShardCount, ... (from 1)
};

struct Launch {
    std::string SpeedText;
    bool JupiterOn;
};

// The launches of the whole sweep in file order: by speed, and at one speed
// with Jupiter before without. Then those of this shard.
std::vector<Launch> AllLaunches(const SweepSettings& settings);
std::vector<Launch> ShardLaunches(const SweepSettings& settings);

// The header and a launch's line (without the line end). Numbers as in the
// runner's CSV ("." and 21 digits); the speed as its text, quoted when it
// holds the separator ","; times of an auto-pause that never came and the
// approach of a launch without steps are empty.
extern const char* const kSweepCsvHeader;
std::string SweepLine(const Launch& launch, const HeadlessSummary& summary);

// The fields of a sweep line, unquoted. Throws SweepError unless it has the
// header's fields.
std::vector<std::string> SweepFields(std::string_view line);

// Joins sweep files (each: the header, then lines) into the file one
// process would have written for all their launches: lines in speed order,
// Jupiter first. `files` are (name, contents). Throws SweepError for a file
// that is no sweep file and for a launch that appears twice.
std::string MergeSweepFiles(const std::vector<std::pair<std::string, std::string>>& files);

// A journal of finished launches: each line is appended as soon as its
// launch is done, so an interrupted sweep, run again with the same journal,
// takes up where it stopped. Its first line records the settings that
// shape a line; a journal with other settings is refused.
class SweepJournal {
public:
    // Opens or creates the journal; drops a last line cut short by a crash.
    // Throws SweepError.
    SweepJournal(const std::string& path, const SweepSettings& settings);
    ~SweepJournal();
    SweepJournal(const SweepJournal&) = delete;
    SweepJournal& operator=(const SweepJournal&) = delete;

    // The journal's line of a launch, or nullptr.
    const std::string* Find(const Launch& launch) const;
    // Appends a line; thread-safe. Throws SweepError when it cannot.
    void Append(const std::string& line);
    const std::string& Path() const { return path_; }

private:
    void Load(const SweepSettings& settings);
    struct Data;
    std::string path_;
    std::unique_ptr<Data> data_;
};

struct SweepOutcome {
    std::vector<std::string> Lines;  // one per launch in file order; all of them unless interrupted
    bool Interrupted = false;
    std::size_t FromJournal = 0;     // lines taken from the journal
};

// Runs the launches on `jobs` threads, one launch each at a time and no
// other thread (no planets computed ahead); lines already in the journal are
// taken from it, new ones appended to it. `progress(done, total)` is called
// on the calling thread now and then and once at the end. Setting `stop`
// (a signal handler may) ends the sweep within a moment, every launch in
// progress dropped. Throws SweepError naming the launch whose run failed.
SweepOutcome RunSweep(const SweepSettings& settings, int jobs, SweepJournal* journal, const std::atomic<bool>& stop,
                      const std::function<void(std::size_t done, std::size_t total)>& progress);

// The processors this process may run on: the default number of jobs.
int AvailableProcessors();

}  // namespace raumsonde
