// The journal of a sweep: finished launches kept as they finish, so that the
// same sweep, run again, takes up where it stopped.
#pragma once

#include <memory>
#include <string>

#include "sweep_grid.h"

namespace raumsonde {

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

}  // namespace raumsonde
