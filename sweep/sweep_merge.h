// Shards of a sweep joined into the file one process would have written.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace raumsonde {

// Joins sweep files (each: the header, then lines) into the file one
// process would have written for all their launches: lines in speed order,
// Jupiter first. `files` are (name, contents). Throws SweepError for a file
// that is no sweep file and for a launch that appears twice.
std::string MergeSweepFiles(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace raumsonde
