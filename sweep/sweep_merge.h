// A sweep's parts joined into the file one process would have written, and
// how far a sweep's parts and journals are.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sweep_grid.h"

namespace raumsonde {

// The whole sweep from its parts: `files` are (name, contents).
struct MergedSweep {
    SweepSettings Settings;           // the whole sweep's, shard 1/1
    std::vector<std::string> Lines;   // every launch's line in file order
};
// MergeSweepParts — the lines one process would have written for the whole
// sweep. Throws SweepError for a file that is no sound and whole part (as
// ReadSweepFile), for parts of different sweeps, for two files of the same
// part, and for a missing part, naming which of how many.
MergedSweep MergeSweepParts(const std::vector<std::pair<std::string, std::string>>& files);

// SweepStatus — how far the parts and journals of a sweep are: a line per
// file, then the sum over the shards, the missing ones named. A journal's
// line in writing is not counted. Throws SweepError as MergeSweepParts for
// damaged files and files of different sweeps.
std::string SweepStatus(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace raumsonde
