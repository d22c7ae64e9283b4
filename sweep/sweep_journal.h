// The journal of a sweep: finished launches kept as they finish, so that the
// same sweep, run again, takes up where it stopped (the file's layout:
// sweep_file.h).
#pragma once

#include <memory>
#include <string>

#include "sweep_grid.h"

namespace raumsonde {

// A journal of finished launches: each line is appended, and made durable,
// as soon as its launch is done. The journal is locked while this object
// lives, so a second sweep with the same journal is refused at once rather
// than computing the same launches beside the first.
class SweepJournal {
public:
    // Opens or creates the journal and locks it. A path is taken byte for
    // byte and where it leads is found as for an output (output_path.h): a
    // link planted in a sticky folder that everyone may write to is not
    // followed. Throws SweepError, the file unchanged, for anything but a
    // regular file, a journal that is locked, of another sweep or damaged
    // in any line. A last line without its end, which a crash leaves, is
    // removed; Note() then says so.
    SweepJournal(const std::string& path, const SweepSettings& settings);
    ~SweepJournal();
    SweepJournal(const SweepJournal&) = delete;
    SweepJournal& operator=(const SweepJournal&) = delete;

    // The journal's line of a launch (without its checksum), or nullptr.
    const std::string* Find(const Launch& launch) const;
    // Appends a launch's line; thread-safe. Throws SweepError when it cannot.
    void Append(const std::string& line);
    const std::string& Path() const { return path_; }
    // For stderr before the sweep: what opening the journal mended, or empty.
    const std::string& Note() const { return note_; }

private:
    void Load(const SweepSettings& settings);
    struct Data;
    std::string path_;
    std::string note_;
    std::unique_ptr<Data> data_;
};

}  // namespace raumsonde
