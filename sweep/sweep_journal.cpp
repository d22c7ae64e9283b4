/*
 * Keeps a sweep's resume journal. The constructor resolves the path by the outputs' rules, opens
 * or creates the file, and holds an exclusive non-blocking flock on it for the object's life. It
 * then calls Load, which writes a fresh identity into a new journal or reads an existing one
 * through ReadSweepFile into a map keyed by speed text and Jupiter, trimming a last line a crash
 * cut. Find answers from that map, and Append adds one checksummed, synced line per finished
 * launch under a mutex. The destructor closes the descriptor, which releases the lock.
 */
#include "sweep_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "output_path.h"
#include "sweep_file.h"
#include "sweep_lines.h"
#include "system_error_text.h"
#include "write_all.h"

namespace raumsonde {

struct SweepJournal::Data {
    int fd = -1;
    std::string identity;
    std::mutex mutex;
    // Filled only by Load; Append does not add to it, so Find reports only launches that an
    // earlier run finished.
    std::map<std::pair<std::string, bool>, std::string> lines;
    // Stays empty when the file already existed; Load then skips syncing the folder.
    std::string createdIn;  // the folder of a journal this run created
};

SweepJournal::SweepJournal(const std::string& path, const SweepSettings& settings)
    : path_(path), data_(std::make_unique<Data>()) {
    const std::string label = "Fortsetzungsdatei '" + path + "'";
    const auto cannotOpen = [&](const std::string& why) {
        return SweepError(label + " kann nicht geöffnet werden: " + why + ".");
    };
    // Where the path leads, by the outputs' rules; a file put in the way
    // between the look and the opening is refused by O_EXCL or O_NOFOLLOW.
    for (int attempt = 0; data_->fd < 0; ++attempt) {
        ResolvedOutputPath resolved;
        try {
            resolved = ResolveOutputPath(path);
        } catch (const OutputPathError& e) {
            throw cannotOpen(e.Text.empty() ? SystemErrorText(e.Error) : e.Text);
        }
        if (resolved.Exists && S_ISDIR(resolved.Status.st_mode)) throw cannotOpen(SystemErrorText(EISDIR));
        if (resolved.Exists && !S_ISREG(resolved.Status.st_mode)) {
            throw SweepError(label + " ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket); eine "
                                     "Fortsetzungsdatei muss eine sein.");
        }
        const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                          (resolved.Exists ? 0 : O_CREAT | O_EXCL);
        data_->fd = ::open(resolved.Target.c_str(), flags, 0666);
        if (data_->fd < 0) {
            // EEXIST means a file appeared after the look found none, ENOENT that it vanished, and
            // ELOOP that O_NOFOLLOW met a symbolic link; each is retried rather than reported at
            // once.
            if ((errno == EEXIST || errno == ENOENT || errno == ELOOP) && attempt < 3) continue;
            throw cannotOpen(SystemErrorText(errno));
        }
        struct stat opened {};
        // When the file existed, the opened file must be the one looked at, by device and inode.
        // Otherwise it is closed and the path is looked at again, and after the last try the
        // EAGAIN text is given.
        if (::fstat(data_->fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
            (resolved.Exists && (opened.st_dev != resolved.Status.st_dev || opened.st_ino != resolved.Status.st_ino))) {
            ::close(data_->fd);
            data_->fd = -1;
            if (attempt < 3) continue;
            throw cannotOpen(SystemErrorText(EAGAIN));
        }
        if (!resolved.Exists) data_->createdIn = ParentOf(resolved.Target);
    }
    try {
        // LOCK_NB makes a second run fail at once instead of waiting; the lock belongs to this
        // descriptor and ends when it is closed.
        if (::flock(data_->fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                throw SweepError(label + " wird gerade von einem anderen Sweep benutzt (sie ist gesperrt); zwei "
                                         "Aufrufe mit derselben Fortsetzungsdatei rechneten dieselben Starts doppelt.");
            }
            throw SweepError(label + " kann nicht gesperrt werden: " + SystemErrorText(errno) + ".");
        }
        Load(settings);
    } catch (...) {
        ::close(data_->fd);
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        throw;
    }
}

void SweepJournal::Load(const SweepSettings& settings) {
    const std::string label = "Fortsetzungsdatei '" + path_ + "'";
    const auto failure = [&](const std::string& what, int error) {
        return SweepError(label + " kann nicht " + what + " werden: " + SystemErrorText(error) + ".");
    };
    struct stat st {};
    if (::fstat(data_->fd, &st) != 0) throw failure("gelesen", errno);
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSweepFileBytes) {
        throw SweepError(label + " ist größer als jede Fortsetzungsdatei eines Sweeps (" +
                         std::to_string(kMaxSweepFileBytes) + " Bytes).");
    }
    std::string contents;
    char buffer[65536];
    for (off_t offset = 0;;) {
        // pread from an explicit offset reads the whole file from byte 0, wherever the append
        // descriptor stands; an interrupted read is retried.
        const ssize_t n = ::pread(data_->fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw failure("gelesen", errno);
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
        offset += n;
        // The file can grow past the limit after the fstat; that is reported with the EFBIG text.
        if (contents.size() > kMaxSweepFileBytes) throw failure("gelesen", EFBIG);
    }

    // Kept for Append, whose checksums are taken over it.
    data_->identity = IdentityLine(SweepFileKind::Journal, settings);
    const std::string& expected = data_->identity;
    const std::size_t firstEnd = contents.find('\n');
    // New, or a new one whose first line a crash cut short.
    if (firstEnd == std::string::npos && expected.rfind(contents, 0) == 0) {
        int error = 0;
        if (::ftruncate(data_->fd, 0) != 0) throw failure("geschrieben", errno);
        if (!WriteAll(data_->fd, expected + '\n', error)) throw failure("geschrieben", error);
        if (::fdatasync(data_->fd) != 0) throw failure("geschrieben", errno);
        // Its name too, as an output's, or a crash could take the whole journal.
        if (!data_->createdIn.empty()) {
            // EINVAL from fsync on the folder is accepted; errno is saved before close can change
            // it.
            const int folder = ::open(data_->createdIn.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int synced = folder < 0 ? -1 : ::fsync(folder);
            const int syncError = errno;
            if (folder >= 0) ::close(folder);
            if (folder < 0 || (synced != 0 && syncError != EINVAL)) throw failure("geschrieben", syncError);
        }
        return;
    }
    // Nothing is changed in a file that is not this sweep's journal.
    const std::string first = contents.substr(0, firstEnd);
    // A journal identity that differs from ours is explained key by key instead of being called
    // damaged.
    if (first != expected && first.rfind("#raumsonde-sim Sweep-Journal ", 0) == 0) {
        const std::string differences = IdentityDifferences(expected, first);
        // ReadSweepFile is called so that ParseIdentity throws its format message, which names the
        // version that wrote the file, before the plain list of differences.
        if (differences.find("format=") != std::string::npos) {
            // A journal of another version of the program, in a layout this one does not read.
            ReadSweepFile(label, contents);
        }
        if (!differences.empty()) {
            throw SweepError(label + " gehört zu einem anderen Sweep: " + differences +
                             ". Für diesen Sweep eine andere Datei nennen.");
        }
    }
    const SweepFileRead read = ReadSweepFile(label, contents);
    if (read.Kind != SweepFileKind::Journal) {
        throw SweepError(label + " ist ein fertiger Teil eines Sweeps (von --output), keine Fortsetzungsdatei.");
    }
    // Same values with other bytes, such as extra spaces, still leave the identity different from
    // the one this run writes.
    if (read.Identity != expected) throw SweepError(label + ", Zeile 1: die Kennung des Sweeps ist beschädigt.");
    const std::vector<Launch> launches = ShardLaunches(settings);
    for (std::size_t i = 0; i < launches.size(); ++i) {
        // Only launches that have a line go into the map; the others are still to be computed.
        if (!read.Lines[i].empty()) data_->lines[{launches[i].SpeedText, launches[i].JupiterOn}] = read.Lines[i];
    }
    if (read.CutLineNumber != 0) {
        // The partial line is cut off at the end of the last whole line and made durable; with
        // O_APPEND the next Append writes from there, and note_ tells the caller which line was
        // removed.
        if (::ftruncate(data_->fd, static_cast<off_t>(read.CompleteBytes)) != 0) throw failure("geschrieben", errno);
        if (::fdatasync(data_->fd) != 0) throw failure("geschrieben", errno);
        note_ = label + ": Zeile " + std::to_string(read.CutLineNumber) +
                " hatte kein Zeilenende (ein Abbruch beim Schreiben); sie ist entfernt, ihr Start wird neu gerechnet.";
    }
}

SweepJournal::~SweepJournal() {
    if (data_->fd >= 0) ::close(data_->fd);
}

const std::string* SweepJournal::Find(const Launch& launch) const {
    const auto it = data_->lines.find({launch.SpeedText, launch.JupiterOn});
    // The pointer stays valid for the journal's life, since lines does not change after Load.
    return it == data_->lines.end() ? nullptr : &it->second;
}

void SweepJournal::Append(const std::string& line) {
    // The text is built before locking; the mutex orders only the writes, so lines from different
    // threads never interleave in the file.
    const std::string text = ChecksummedLine(data_->identity, line) + '\n';
    const std::lock_guard lock(data_->mutex);
    // One write per line, made durable before the next: a crash cuts at most
    // the last line short, and what the journal held stays.
    int error = 0;
    if (!WriteAll(data_->fd, text, error) || (::fdatasync(data_->fd) != 0 && (error = errno) != 0)) {
        throw SweepError("Fortsetzungsdatei '" + path_ + "' kann nicht geschrieben werden: " + SystemErrorText(error) +
                         ".");
    }
}

}  // namespace raumsonde
