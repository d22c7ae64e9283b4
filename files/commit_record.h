// The record a commit keeps in each folder while it puts its files in place,
// so that a commit cut short by SIGKILL or a crash is finished or undone by
// the next run that writes into that folder.
//
// The record ".raumsonde-commit-XXXXXX" names, for each output in the folder,
// the target, the temporary name of the new version and the name a kept old
// version gets, with the inode numbers of both versions. It is complete and
// durable before any of those names exists, and locked (flock) by its process
// for as long as that lives: a record that another run can lock belongs to a
// commit whose process has died.
//
// Whether such a commit goes forward or back follows from the folder itself.
// Nothing was put in place before every new version had its name; so if every
// new version is still there, in place or under its temporary name, the
// commit goes forward: each target not yet replaced gets its new version.
// Otherwise it was cut short while the names were made, nothing was replaced,
// and it goes back: the new versions are removed. Old versions kept beside
// the targets, and the record itself, go in both cases. A target that has
// changed since (another program wrote it) is left as it is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cleanup.h"

namespace raumsonde {

// One output of a commit. Backup is empty when the target did not exist
// (Old is then 0).
struct CommitEntry {
    std::string Target, Temp, Backup;
    ino_t New = 0, Old = 0;
};

class CommitRecord {
public:
    CommitRecord() = default;
    ~CommitRecord() { Remove(); }
    CommitRecord(CommitRecord&& other) noexcept;
    CommitRecord& operator=(CommitRecord&&) = delete;
    CommitRecord(const CommitRecord&) = delete;
    CommitRecord& operator=(const CommitRecord&) = delete;

    // Writes the record of `entries` into the folder `dir` (a descriptor),
    // durable and locked, under a fresh name known to the signal handler.
    // Returns 0, or the errno value of the call that failed (nothing is left
    // then).
    int Write(int dir, const std::vector<CommitEntry>& entries);
    // The same record after a temporary name was chosen anew (same length).
    int Rewrite(const std::vector<CommitEntry>& entries);
    // Unlinks and unlocks it; the commit is over.
    void Remove() noexcept;

private:
    int dir_ = -1;
    int fd_ = -1;
    std::string name_;
    std::size_t slot_ = kNoTempSlot;
};

// Gives the unnamed file open as `fd` the name `name` in the folder `dir`.
// Returns 0 or the errno value.
int LinkUnnamed(int fd, int dir, const std::string& name);

// What the next run did about one interrupted commit.
struct FinishedCommit {
    bool Forward = false;              // the new versions are in place
    std::vector<std::string> Targets;  // names in the folder
};

// A record that cannot be dealt with: the errno value of the call that failed.
struct CommitRecoveryError {
    int Error = 0;
};

// Finishes or undoes every commit in the folder `dir` whose process has died
// (see above). Records of other users, and records still locked, are left
// alone. Throws CommitRecoveryError when a file cannot be renamed or removed.
std::vector<FinishedCommit> FinishInterruptedCommits(int dir);

}  // namespace raumsonde
