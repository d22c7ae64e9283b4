#include "commit_record.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace raumsonde {

namespace {

constexpr char kPrefix[] = ".raumsonde-commit-";
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
constexpr std::size_t kSuffixSize = 6;
constexpr char kMagic[] = "raumsonde-commit-1";
constexpr char kEnd[] = "end";
// Far more than the few outputs of a run take; a bigger file is no record.
constexpr off_t kLargestRecord = 1 << 20;

// Fields end with a NUL, the one byte no file name holds.
std::string Encode(const std::vector<CommitEntry>& entries) {
    std::string text;
    const auto field = [&text](const std::string& value) {
        text += value;
        text += '\0';
    };
    field(kMagic);
    for (const CommitEntry& e : entries) {
        field(e.Target);
        field(e.Temp);
        field(e.Backup);
        field(std::to_string(e.New));
        field(std::to_string(e.Old));
    }
    field(kEnd);
    return text;
}

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool ReadNumber(const std::string& text, ino_t& value) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    value = static_cast<ino_t>(n);
    return errno == 0 && static_cast<unsigned long long>(value) == n;
}

// The entries of a complete record; false for anything else (a record cut
// short by the death of its writer, or a file that only has such a name).
bool Decode(const std::string& text, std::vector<CommitEntry>& entries) {
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos) return false;
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 7 || (fields.size() - 2) % 5 != 0 || fields.front() != kMagic || fields.back() != kEnd) {
        return false;
    }
    for (std::size_t i = 1; i + 1 < fields.size(); i += 5) {
        CommitEntry e;
        e.Target = fields[i];
        e.Temp = fields[i + 1];
        e.Backup = fields[i + 2];
        if (!PlainName(e.Target) || !PlainName(e.Temp) || (!e.Backup.empty() && !PlainName(e.Backup)) ||
            !ReadNumber(fields[i + 3], e.New) || !ReadNumber(fields[i + 4], e.Old) || e.New == 0 ||
            (e.Old != 0) == e.Backup.empty()) {
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

int WriteAt(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteDurably(int fd, const std::string& bytes) {
    if (const int error = WriteAt(fd, bytes)) return error;
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
    return fsync(fd) == 0 ? 0 : errno;
}

bool ReadWhole(int fd, std::string& text) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size > kLargestRecord) return false;
    text.resize(static_cast<std::size_t>(st.st_size));
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The inode of a regular file by that name in the folder; 0 if there is
// nothing by that name, kOther for anything else there (a link, a folder).
constexpr ino_t kOther = static_cast<ino_t>(-1);
ino_t InodeOf(int dir, const std::string& name, dev_t device) {
    struct stat st {};
    if (name.empty()) return 0;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : kOther;
    return S_ISREG(st.st_mode) && st.st_dev == device ? st.st_ino : kOther;
}

void Rename(int dir, const std::string& from, const std::string& to) {
    if (renameat(dir, from.c_str(), dir, to.c_str()) != 0 && errno != ENOENT) throw CommitRecoveryError{errno};
}

void Unlink(int dir, const std::string& name) {
    if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) throw CommitRecoveryError{errno};
}

// Carries out the decision described in the header for one record.
FinishedCommit Finish(int dir, dev_t device, const std::vector<CommitEntry>& entries) {
    struct Found {
        ino_t Target, Temp, Backup;
    };
    std::vector<Found> found;
    bool allThere = true, anyPlaced = false;
    for (const CommitEntry& e : entries) {
        const Found f{InodeOf(dir, e.Target, device), InodeOf(dir, e.Temp, device), InodeOf(dir, e.Backup, device)};
        allThere = allThere && (f.Target == e.New || f.Temp == e.New);
        anyPlaced = anyPlaced || f.Target == e.New;
        found.push_back(f);
    }
    FinishedCommit done;
    done.Forward = allThere || anyPlaced;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CommitEntry& e = entries[i];
        const Found& f = found[i];
        done.Targets.push_back(e.Target);
        const bool untouched = f.Target == e.Old;  // 0 == 0: still absent
        if (done.Forward) {
            if (f.Temp == e.New && f.Target != e.New) {
                if (untouched) {
                    Rename(dir, e.Temp, e.Target);
                } else {
                    Unlink(dir, e.Temp);  // the target was written since: that stays
                }
            }
            if (e.Old != 0 && f.Temp == e.Old) Unlink(dir, e.Temp);  // the old version, exchanged
            if (e.Old != 0 && f.Backup == e.Old) Unlink(dir, e.Backup);
        } else {
            if (f.Temp == e.New) Unlink(dir, e.Temp);
            if (e.Old != 0 && f.Backup == e.Old && untouched) Unlink(dir, e.Backup);
        }
    }
    if (fsync(dir) != 0 && errno != EINVAL) throw CommitRecoveryError{errno};
    return done;
}

}  // namespace

int LinkUnnamed(int fd, int dir, const std::string& name) {
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    int rc = linkat(AT_FDCWD, fdPath.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) rc = linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH);
    return rc == 0 ? 0 : errno;
}

CommitRecord::CommitRecord(CommitRecord&& other) noexcept
    : dir_(other.dir_), fd_(other.fd_), name_(std::move(other.name_)), slot_(other.slot_) {
    other.dir_ = -1;
    other.fd_ = -1;
    other.name_.clear();
    other.slot_ = kNoTempSlot;
}

int CommitRecord::Write(int dir, const std::vector<CommitEntry>& entries) {
    // Its own descriptor of the folder: the record may outlive the outputs'.
    dir_ = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (dir_ < 0) return errno;
    dir = dir_;
    const std::string bytes = Encode(entries);
    const auto fail = [this](int error) {
        Remove();
        return error;
    };
    // Unnamed first: the record then appears complete, durable and locked.
    fd_ = openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        if (const int error = WriteDurably(fd_, bytes)) return fail(error);
        // Without locks (some network file systems) no other run can tell
        // this record from a dead one's, and none will touch it.
        (void)flock(fd_, LOCK_EX | LOCK_NB);
        for (int attempt = 0; name_.empty(); ++attempt) {
            HoldSignals hold;
            const std::string name = kPrefix + RandomSuffix();
            if (const int error = LinkUnnamed(fd_, dir, name)) {
                if (error == EEXIST && attempt < 100) continue;
                return fail(error);
            }
            name_ = name;
            slot_ = RecordTempName(dir, name);
        }
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    for (int attempt = 0; fd_ < 0; ++attempt) {
        HoldSignals hold;
        const std::string name = kPrefix + RandomSuffix();
        fd_ = openat(dir, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            return errno;
        }
        name_ = name;
        slot_ = RecordTempName(dir, name);
    }
    (void)flock(fd_, LOCK_EX | LOCK_NB);
    if (const int error = WriteDurably(fd_, bytes)) return fail(error);
    return 0;
}

int CommitRecord::Rewrite(const std::vector<CommitEntry>& entries) { return WriteDurably(fd_, Encode(entries)); }

void CommitRecord::Remove() noexcept {
    if (fd_ >= 0) {
        if (!name_.empty()) unlinkat(dir_, name_.c_str(), 0);
        ForgetTempName(slot_);
        slot_ = kNoTempSlot;
        name_.clear();
        // Closed after the unlink: the lock guards the record as long as it
        // has a name, and nothing depends on the closing of a file without.
        close(fd_);
        fd_ = -1;
    }
    if (dir_ >= 0) close(dir_);
    dir_ = -1;
}

std::vector<FinishedCommit> FinishInterruptedCommits(int dir) {
    std::vector<std::string> names;
    // A folder that may be written but not read (mode -wx) has no records
    // this run could find; it writes there all the same.
    const int scan = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return {};
    DIR* listing = fdopendir(scan);
    if (listing == nullptr) {
        close(scan);
        return {};
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() == kPrefixSize + kSuffixSize && name.compare(0, kPrefixSize, kPrefix) == 0) {
            names.push_back(name);
        }
    }
    closedir(listing);
    if (names.empty()) return {};

    struct stat folder {};
    if (fstat(dir, &folder) != 0) return {};
    std::vector<FinishedCommit> finished;
    for (const std::string& name : names) {
        const int fd = openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct Closer {
            int Fd;
            ~Closer() { close(Fd); }
        } closer{fd};
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        // Locked: its run is alive. Unlocked but without a name any more:
        // finished by its run or another in the meantime.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
        if (fstat(fd, &st) != 0 || st.st_nlink == 0 || InodeOf(dir, name, folder.st_dev) != st.st_ino) continue;
        std::string text;
        std::vector<CommitEntry> entries;
        if (!ReadWhole(fd, text)) continue;
        // A record its run did not finish writing: that run had put nothing
        // in place yet.
        if (Decode(text, entries)) finished.push_back(Finish(dir, folder.st_dev, entries));
        Unlink(dir, name);
    }
    return finished;
}

}  // namespace raumsonde
