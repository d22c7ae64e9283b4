/*
 * Joins the output files of a sharded sweep and reports how far its parts and journals are. Both
 * MergeSweepParts and SweepStatus first pass the (name, contents) pairs through ReadAllOfOneSweep,
 * which reads each with ReadSweepFile and compares every file with the first one. MergeSweepParts
 * then demands every part exactly once and no journals, and interleaves the parts' lines by launch
 * index. SweepStatus accepts gaps and journals, keeps the best count per shard and sums it.
 * NumberList phrases the missing shard numbers in the German messages.
 */
#include "sweep_merge.h"

#include <algorithm>

#include "sweep_file.h"

namespace raumsonde {

namespace {

// "3", "2 und 5", "2, 4 bis 9 und 12": numbers from 1, in order.
std::string NumberList(const std::vector<int>& numbers) {
    // Runs of consecutive numbers form pieces: three or more become "a bis b", shorter ones stay
    // single. {2,4,5,6,7,8,9,12} gives "2", "4 bis 9", "12"; {2,3} gives "2" and "3"; an empty
    // list gives empty text.
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (j >= i + 2) {
            pieces.push_back(std::to_string(numbers[i]) + " bis " + std::to_string(numbers[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k) pieces.push_back(std::to_string(numbers[k]));
        }
        i = j + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The last piece is joined with " und ", the others with ", ".
        text += (i == 0 ? "" : i + 1 == pieces.size() ? " und " : ", ") + pieces[i];
    }
    return text;
}

std::string ShardName(const SweepSettings& s) {
    return "Teil " + std::to_string(s.Shard) + " von " + std::to_string(s.ShardCount);
}

struct NamedRead {
    std::string Name;
    SweepFileRead Read;
};

// Reads every file and checks that all belong to one sweep, split the same way.
std::vector<NamedRead> ReadAllOfOneSweep(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<NamedRead> reads;
    for (const auto& [name, contents] : files) {
        // The quoted name goes into ReadSweepFile's messages, so a damaged file is named.
        NamedRead r{name, ReadSweepFile("'" + name + "'", contents)};
        if (!reads.empty()) {
            const NamedRead& first = reads.front();
            const std::string differences =
                IdentityDifferences(first.Read.Identity, r.Read.Identity, {"shard", "launches"});
            if (!differences.empty()) {
                throw SweepError("'" + name + "' gehört zu einem anderen Sweep als '" + first.Name + "': " +
                                 differences + ".");
            }
            // Needed because the shard entry is not compared: without this, parts of a split into
            // 3 and one into 4 would pass together.
            if (r.Read.Settings.ShardCount != first.Read.Settings.ShardCount) {
                throw SweepError("'" + name + "' ist " + ShardName(r.Read.Settings) + ", '" + first.Name + "' " +
                                 ShardName(first.Read.Settings) +
                                 ": die Teile stammen aus verschiedenen Aufteilungen.");
            }
        }
        reads.push_back(std::move(r));
    }
    return reads;
}

}  // namespace

MergedSweep MergeSweepParts(const std::vector<std::pair<std::string, std::string>>& files) {
    if (files.empty()) throw SweepError("--merge braucht mindestens eine Datei.");
    const std::vector<NamedRead> reads = ReadAllOfOneSweep(files);
    for (const NamedRead& r : reads) {
        // A journal is refused however far it has got; only finished parts are merged.
        if (r.Read.Kind == SweepFileKind::Journal) {
            throw SweepError("'" + r.Name + "' ist eine Fortsetzungsdatei (von --resume), kein fertiger Teil; "
                             "zusammengefügt werden die Dateien, die --shard mit --output schreibt.");
        }
    }
    const int count = reads.front().Read.Settings.ShardCount;
    std::vector<const NamedRead*> byShard(static_cast<std::size_t>(count), nullptr);
    for (const NamedRead& r : reads) {
        // Each part takes the slot of its shard number; a second file for that number is reported
        // with both names.
        const NamedRead*& slot = byShard[static_cast<std::size_t>(r.Read.Settings.Shard - 1)];
        if (slot) {
            throw SweepError("'" + slot->Name + "' und '" + r.Name + "' sind beide " + ShardName(r.Read.Settings) +
                             ".");
        }
        slot = &r;
    }
    std::vector<int> missing;
    // Collected in ascending order, which NumberList needs to find runs.
    for (int k = 1; k <= count; ++k) {
        if (!byShard[static_cast<std::size_t>(k - 1)]) missing.push_back(k);
    }
    if (!missing.empty()) {
        throw SweepError((missing.size() == 1 ? "Es fehlt Teil " : "Es fehlen die Teile ") + NumberList(missing) +
                         " von " + std::to_string(count) + "; zusammengefügt wird nur ein vollständiger Sweep.");
    }
    MergedSweep merged;
    merged.Settings = reads.front().Read.Settings;
    // As shard 1 of 1, AllLaunches counts every launch of the whole sweep.
    merged.Settings.Shard = merged.Settings.ShardCount = 1;
    const std::size_t total = AllLaunches(merged.Settings).size();
    merged.Lines.reserve(total);
    // Launch i of the whole sweep is launch i / N of part i % N + 1.
    for (std::size_t i = 0; i < total; ++i) {
        merged.Lines.push_back(
            byShard[i % static_cast<std::size_t>(count)]->Read.Lines[i / static_cast<std::size_t>(count)]);
    }
    return merged;
}

std::string SweepStatus(const std::vector<std::pair<std::string, std::string>>& files) {
    if (files.empty()) throw SweepError("--status braucht mindestens eine Datei.");
    const std::vector<NamedRead> reads = ReadAllOfOneSweep(files);
    const SweepSettings& first = reads.front().Read.Settings;
    const auto count = static_cast<std::size_t>(first.ShardCount);
    // Indexed by shard number minus one: the best Done seen, whether any file was seen, whether a
    // finished part was seen.
    std::vector<std::size_t> done(count, 0);
    std::vector<bool> seen(count, false), whole(count, false);
    std::string text;
    for (const NamedRead& r : reads) {
        const SweepFileRead& f = r.Read;
        const std::size_t k = static_cast<std::size_t>(f.Settings.Shard - 1);
        const std::size_t size = f.Lines.size();
        text += r.Name + ": " + ShardName(f.Settings) + ", ";
        // A finished part reports its line count and marks its shard complete.
        if (f.Kind == SweepFileKind::Part) {
            text += "fertig (" + std::to_string(size) + " Starts).\n";
            whole[k] = true;
        } else {
            text +=
                "Fortsetzungsdatei: " + std::to_string(f.Done) + " von " + std::to_string(size) + " Starts fertig.\n";
        }
        seen[k] = true;
        // A part and a journal of the same shard count once, with the larger Done, so the sum does
        // not count launches twice.
        done[k] = std::max(done[k], f.Done);
    }
    SweepSettings all = first;
    all.Shard = all.ShardCount = 1;
    std::size_t sum = 0, parts = 0;
    std::vector<int> missing;
    for (std::size_t k = 0; k < count; ++k) {
        sum += done[k];
        parts += whole[k] ? 1 : 0;
        if (!seen[k]) missing.push_back(static_cast<int>(k + 1));
    }
    // The total is taken from the whole sweep's settings, as in MergeSweepParts.
    text += "Zusammen: " + std::to_string(sum) + " von " + std::to_string(AllLaunches(all).size()) +
            " Starts fertig, " + std::to_string(parts) + " von " + std::to_string(count) + " Teilen vollständig";
    // Shards with no file at all are named, singular or plural.
    if (!missing.empty())
        text += "; ohne Datei: " + std::string(missing.size() == 1 ? "Teil " : "Teile ") + NumberList(missing);
    return text + ".\n";
}

}  // namespace raumsonde
