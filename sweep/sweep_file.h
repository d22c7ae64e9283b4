// A sweep's own files: the journal of a sweep under way (--resume) and the
// part a shard writes (--shard with --output), which --merge joins.
//
// Both begin with the sweep's identity: everything that shapes its lines
// (grid, Jupiter, end, step limit, separator, shard, format and program
// version). Every launch's line carries a checksum over the identity and
// the line, so a damaged line, or a line taken from another sweep's file,
// is found wherever it stands. A part lists its launches in their order and
// ends with a line that counts them, so a part cut short is found too. A
// journal grows line by line in the order the launches finish; the one
// thing a crash can leave in it is a last line without its end.
//
//   #raumsonde-sim Sweep-Teil format=1 version=1.2.0 sweep=13000:13100:50 jupiter=both
//       until=autopause max_steps=-1 decimal_separator=, shard=1/2 launches=3      (one line)
//   launch_speed,jupiter,...,inside_jupiter
//   5f0c1a2e 13000,1,...
//   ...
//   #Ende launches=3
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep_grid.h"

namespace raumsonde {

enum class SweepFileKind { Journal, Part };

// The layout of both kinds; a change to it or to the columns counts up.
inline constexpr int kSweepFileFormat = 1;
// No launch's line comes near this (some 250 bytes); a longer one is damaged.
inline constexpr std::size_t kMaxSweepFileLine = 1024;
// The most bytes a journal or a part of the largest sweep can hold.
inline constexpr std::size_t kMaxSweepFileBytes = 2 * kMaxSweepSpeeds * kMaxSweepFileLine + 65536;

// The identity line of this program's files for `settings`.
std::string IdentityLine(SweepFileKind kind, const SweepSettings& settings);

// A launch's line as the files keep it: its checksum, a space, the line.
std::string ChecksummedLine(const std::string& identity, const std::string& line);

// The part file of a shard: `lines` are its launches' lines in order.
std::string PartFile(const SweepSettings& settings, const std::vector<std::string>& lines);

// A journal or part as read.
struct SweepFileRead {
    SweepFileKind Kind = SweepFileKind::Journal;
    std::string Identity;              // its first line
    SweepSettings Settings;            // the sweep it names
    std::vector<std::string> Lines;    // per launch of its shard, in order; empty: not yet done (journal)
    std::size_t Done = 0;              // launches with a line
    std::size_t CompleteBytes = 0;     // up to the end of its last whole line
    std::size_t CutLineNumber = 0;     // journal: the number of a last line without its end, else 0
};

// ReadSweepFile — what a journal or part says, or why it cannot be used.
//
// Given: `label` for messages ("Fortsetzungsdatei 'j'", "'teil1.csv'"), the
// file's bytes.
// Returns: its identity and launch lines. A journal's last line without a
// line end is left out and its number given (a crash cut it).
// Throws: SweepError naming the file, and the line where there is one: a
// file of neither kind (a final sweep CSV is named as such), another format,
// a damaged identity, a line whose checksum fails, a launch that is not the
// shard's or stands twice, a part's launch out of place, a part without its
// end line or with anything after it.
SweepFileRead ReadSweepFile(const std::string& label, const std::string& contents);

// "max_steps 600000 statt 60000, shard 2/8 statt 1/8": where the identity
// `theirs` differs from `ours`, key by key; keys in `ignore` are skipped.
std::string IdentityDifferences(const std::string& ours, const std::string& theirs,
                                const std::vector<std::string>& ignore = {});

// ReadSweepInput — a file the sweep reads (a part, a journal for its
// status): its bytes, at most kMaxSweepFileBytes. The path is taken byte
// for byte. Throws SweepError, with the system's German text where it has
// one, for a path that cannot be opened or read and for anything but a
// regular file (a pipe, a device, a folder), which is never opened.
std::string ReadSweepInput(const std::string& path);

}  // namespace raumsonde
