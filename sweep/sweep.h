// Launch-speed sweeps: many recorded runs, one summary line each, in speed
// order whatever order they finish in; split into shards for several
// machines (sweep_grid.h), merged again (sweep_merge.h), and resumed from a
// journal after an interruption (sweep_journal.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep_grid.h"
#include "sweep_journal.h"
#include "recorded_run.h"
#include "sweep_lines.h"

namespace raumsonde {

struct SweepOutcome {
    std::vector<std::string> Lines;  // one per launch in file order; all of them unless interrupted
    bool Interrupted = false;
    std::size_t FromJournal = 0;     // lines taken from the journal
};

// Runs one launch: RecordRun, or a stand-in in tests.
using LaunchRunner = std::function<RunSummary(const RunOptions& options)>;

// Runs the launches on `jobs` threads, one launch each at a time and no
// other thread (no planets computed ahead); lines already in the journal are
// taken from it, new ones appended to it. `progress(done, total)` is called
// on the calling thread: with the journal's count first, then with every
// count in turn as launches finish, and in between now and then with the
// count as it stands. Setting `stop`
// (a signal handler may) ends the sweep within a moment, every launch in
// progress dropped. Throws SweepError naming the launch whose run failed:
// the first in file order, whichever failed first, so that the same sweep
// always reports the same launch. Once a launch has failed, no later one
// starts and those under way stop; earlier ones run to their end.
SweepOutcome RunSweep(const SweepSettings& settings, int jobs, SweepJournal* journal, const std::atomic<bool>& stop,
                      const std::function<void(std::size_t done, std::size_t total)>& progress,
                      const LaunchRunner& run = {});

// The processors this process may run on: the default number of jobs.
int AvailableProcessors();

}  // namespace raumsonde
