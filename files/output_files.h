// The files a run writes: all of them appear, complete, or none does.
//
// Each output is written to a temporary file beside its target (unnamed where
// the file system has them, "NAME.raumsonde-XXXXXX" otherwise). CommitAll()
// first makes every temporary file durable (all writes, fsync checked), then
// writes the streams, then records in each folder what is to happen
// (commit_record.h) and gives the new versions their temporary names, and
// only then swaps them into place one by one; if a later one fails, the
// earlier ones are swapped back, so the old files stay as they were, with
// their mode. Named temporary files are removed on SIGINT, SIGTERM and SIGHUP
// and at exit. During the swap those signals wait: after a swap that was
// undone they end the process, after one that succeeded they are dropped
// and ignored from then on (the process ends as it would have), so that an
// exit by a signal always means unchanged files. What SIGKILL leaves, the
// next set that adds an output in that folder finishes or undoes.
//
// A symbolic link at an output path is followed and its target replaced,
// unless the link lies in a sticky folder that everyone may write to (/tmp)
// and belongs neither to the user nor to the folder's owner: the rule of the
// kernel's protected_symlinks, so that a planted link cannot redirect a
// program run by root onto another file. Devices and pipes (/dev/null, a
// FIFO) and the standard output are written in place at commit, after every
// file is ready.
//
// Paths are byte strings as given on the command line; messages are German,
// UTF-8, with the path's bytes as they are. The pieces: output_path (where a
// path leads), cleanup (signals and temporary names), this writer and its
// commit (output_commit.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "output_path.h"
#include "system_error_text.h"

namespace raumsonde {

class OutputFiles {
public:
    using Handle = std::size_t;

    OutputFiles();
    ~OutputFiles();  // discards whatever is not committed
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Registers an output. `kind` names it in messages ("Ausgabedatei",
    // "Bilddatei"). The path is checked and the temporary file opened now, so
    // that a bad path fails before the work. Throws OutputError, also when
    // the path names a file that is already an output of this set.
    Handle Add(const std::string& path, const std::string& kind);
    // The standard output as one more output of the set.
    Handle AddStandardOutput();

    // Appends bytes. False after a failure; CommitAll() then throws it.
    bool Write(Handle output, std::string_view bytes);
    // Whether a write to this output has failed.
    bool Failed(Handle output) const;

    // Puts every output in place, or none. Throws OutputError with the
    // first failure; the set is discarded then.
    void CommitAll();
    // Drops every temporary file; the targets stay as they were.
    void DiscardAll() noexcept;

    // What Add() found and did about commits that a killed run left in an
    // output's folder: German sentences for the user, one per commit.
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    struct Output;
    struct Staged;
    Output& At(Handle output);
    void FlushBuffer(Output& output);
    [[noreturn]] void Throw(std::string message);
    bool RollBack(std::vector<Staged>& placed, std::string& message) noexcept;

    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::string> notes_;
    std::vector<std::pair<dev_t, ino_t>> checkedFolders_;
};

}  // namespace raumsonde
