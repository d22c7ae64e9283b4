// Preloaded into raumsonde-sim by the fault tests: makes one call that
// touches the output folder fail, as a full or broken disk would, or lets a
// signal arrive just before it.
//
//   RAUMSONDE_FAULT=CALL:N:ERROR   the Nth such call (or N-M: the Nth to the
//                                  Mth) fails with ERROR; up to four such
//                                  plans, separated by commas
//     CALL   write | fsync | dirsync | close | rename | link | exchange | unlink
//            (fsync covers fdatasync, on regular files; dirsync is the same
//            on the folder; rename covers renameat and renameat2, link
//            covers linkat, unlink covers unlinkat; close counts regular
//            files that still have a name; exchange counts the renameat2
//            calls with RENAME_EXCHANGE, also as renames)
//     ERROR  ENOSPC | EIO | EDQUOT | SHORT (write: half the bytes go out,
//            every later write fails with ENOSPC, as a disk filling up does)
//            | EINVAL (exchange: as a file system without it says)
//   RAUMSONDE_FAULT_SIGNAL=CALL:N:SIGNAL
//                                  just before the Nth CALL the process gets
//                                  SIGNAL (INT, TERM, HUP or KILL), from
//                                  the calling thread itself, so that it
//                                  arrives exactly there; "signal CALL N" is
//                                  appended to the log first
//   RAUMSONDE_FAULT_DIR=FOLDER     only calls on files in FOLDER count
//   RAUMSONDE_FAULT_STDOUT=1       writes to the standard output count too
//   RAUMSONDE_FAULT_DLOPEN=TEXT    a library whose path contains TEXT cannot
//                                  be loaded (a Qt plugin that is missing)
//   RAUMSONDE_FAULT_LOG=FILE       at exit, "CALL COUNT" lines and
//                                  "injected CALL N" lines are appended here,
//                                  and "unsynced CALL N" for each rename or
//                                  link in the folder whose file was written
//                                  since its last fsync: a name given to a
//                                  file that a crash could leave incomplete
//
// Without RAUMSONDE_FAULT it only counts, so that a test can learn how many
// calls a run makes and then fail each one in turn.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Call { kWrite, kFsync, kDirsync, kClose, kRename, kLink, kExchange, kUnlink, kCalls };
const char* const kCallNames[kCalls] = {"write", "fsync", "dirsync", "close", "rename", "link", "exchange", "unlink"};

struct Plan {
    int Call = -1;
    long First = 0, Last = 0;
    int Error = 0;
    bool Short = false;
};

constexpr int kMaxPlans = 4;

// A signal due just before a call.
struct SignalPlan {
    int Call = -1;
    long At = 0;
    int Signal = 0;
};

// Files written since their last fsync, by device and inode.
struct FileId {
    dev_t Device;
    ino_t Inode;
};
constexpr int kMaxDirty = 64;

struct Shim {
    Plan plans[kMaxPlans];
    int planCount = 0;
    bool lastShort = false;  // the failing call is a SHORT write
    std::string folder;
    bool countStdout = false;
    std::string log;
    long counts[kCalls] = {};
    std::string injected;
    bool full = false;  // after a SHORT write: the disk is full
    SignalPlan signalPlan;
    FileId dirty[kMaxDirty] = {};
    int dirtyCount = 0;

    Shim() {
        if (const char* dir = std::getenv("RAUMSONDE_FAULT_DIR")) folder = dir;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        countStdout = std::getenv("RAUMSONDE_FAULT_STDOUT") != nullptr;
        if (const char* file = std::getenv("RAUMSONDE_FAULT_LOG")) log = file;
        if (const char* spec = std::getenv("RAUMSONDE_FAULT_SIGNAL")) signalPlan = ReadSignal(spec);
        const char* all = std::getenv("RAUMSONDE_FAULT");
        if (all == nullptr) return;
        std::string specs = all;
        for (std::size_t at = 0; at <= specs.size();) {
            std::size_t comma = specs.find(',', at);
            if (comma == std::string::npos) comma = specs.size();
            plans[planCount++] = Read(specs.substr(at, comma - at));
            if (planCount == kMaxPlans && comma < specs.size()) Refuse(all);
            at = comma + 1;
        }
    }
    [[noreturn]] static void Refuse(const std::string& spec) {
        std::fprintf(stderr, "fault-shim: cannot read RAUMSONDE_FAULT=%s\n", spec.c_str());
        std::_Exit(99);
    }
    static Plan Read(const std::string& spec) {
        Plan plan;
        char call[16] = {}, error[16] = {};
        long first = 0, last = 0;
        if (std::sscanf(spec.c_str(), "%15[a-z]:%ld-%ld:%15[A-Z]", call, &first, &last, error) != 4) {
            if (std::sscanf(spec.c_str(), "%15[a-z]:%ld:%15[A-Z]", call, &first, error) != 3) Refuse(spec);
            last = first;
        }
        for (int c = 0; c < kCalls; ++c) {
            if (std::strcmp(call, kCallNames[c]) == 0) plan.Call = c;
        }
        const std::string e = error;
        plan.First = first;
        plan.Last = last;
        plan.Error = e == "ENOSPC"   ? ENOSPC
                     : e == "EIO"    ? EIO
                     : e == "EDQUOT" ? EDQUOT
                     : e == "EINVAL" ? EINVAL
                     : e == "SHORT"  ? ENOSPC
                                     : 0;
        plan.Short = e == "SHORT";
        if (plan.Call < 0 || plan.Error == 0 || (plan.Short && plan.Call != kWrite)) Refuse(spec);
        return plan;
    }
    static SignalPlan ReadSignal(const std::string& spec) {
        SignalPlan plan;
        char call[16] = {}, signal[16] = {};
        if (std::sscanf(spec.c_str(), "%15[a-z]:%ld:%15[A-Z]", call, &plan.At, signal) != 3) Refuse(spec);
        for (int c = 0; c < kCalls; ++c) {
            if (std::strcmp(call, kCallNames[c]) == 0) plan.Call = c;
        }
        const std::string name = signal;
        plan.Signal = name == "INT"    ? SIGINT
                      : name == "TERM" ? SIGTERM
                      : name == "HUP"  ? SIGHUP
                      : name == "KILL" ? SIGKILL
                                       : 0;
        if (plan.Call < 0 || plan.Signal == 0) Refuse(spec);
        return plan;
    }
    void WriteLog() const {
        if (log.empty()) return;
        if (FILE* f = std::fopen(log.c_str(), "a")) {
            for (int c = 0; c < kCalls; ++c) std::fprintf(f, "%s %ld\n", kCallNames[c], counts[c]);
            std::fputs(injected.c_str(), f);
            std::fclose(f);
        }
    }

    bool InFolder(const std::string& path) const {
        if (folder.empty()) return false;
        return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                  path[folder.size()] == '/');
    }
    bool FdCounts(int fd) const {
        if (fd == STDOUT_FILENO && countStdout) return true;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n <= 0) return false;
        return InFolder(std::string(target, static_cast<std::size_t>(n)));
    }
    bool PathCounts(int dir, const char* path) const {
        if (path == nullptr) return false;
        if (path[0] == '/') return InFolder(path);
        if (dir == AT_FDCWD) {
            char cwd[4096];
            return getcwd(cwd, sizeof cwd) != nullptr && InFolder(std::string(cwd) + "/" + path);
        }
        return FdCounts(dir);
    }
    // Counts a call that concerns the folder; the error it is to fail
    // with, or 0.
    int Fails(int call) {
        const long n = ++counts[call];
        if (call == signalPlan.Call && n == signalPlan.At) {
            // Logged at once: a signal may end the process before any exit.
            if (FILE* f = log.empty() ? nullptr : std::fopen(log.c_str(), "a")) {
                std::fprintf(f, "signal %s %ld\n", kCallNames[call], n);
                std::fclose(f);
            }
            raise(signalPlan.Signal);
        }
        for (int i = 0; i < planCount; ++i) {
            const Plan& plan = plans[i];
            if (call != plan.Call || n < plan.First || n > plan.Last) continue;
            injected += "injected " + std::string(kCallNames[call]) + " " + std::to_string(n) + "\n";
            lastShort = plan.Short;
            return plan.Error;
        }
        return 0;
    }

    int DirtyIndex(const struct stat& st) const {
        for (int i = 0; i < dirtyCount; ++i) {
            if (dirty[i].Device == st.st_dev && dirty[i].Inode == st.st_ino) return i;
        }
        return -1;
    }
    void Written(int fd) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || DirtyIndex(st) >= 0 || dirtyCount == kMaxDirty) return;
        dirty[dirtyCount++] = {st.st_dev, st.st_ino};
    }
    void Synced(int fd) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return;
        if (const int i = DirtyIndex(st); i >= 0) dirty[i] = dirty[--dirtyCount];
    }
    // Before a rename or link (the call `call`, just counted) names the file
    // at `from`: was everything written to it synced?
    void CheckSynced(int call, int fromDir, const char* from, int flags) {
        struct stat st {};
        const int rc = (flags & AT_EMPTY_PATH) != 0 && from[0] == '\0'
                           ? fstat(fromDir, &st)
                           : fstatat(fromDir, from, &st, (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW);
        if (rc == 0 && DirtyIndex(st) >= 0) {
            injected += "unsynced " + std::string(kCallNames[call]) + " " + std::to_string(counts[call]) + "\n";
        }
    }
};

// Never destroyed: Qt and the C library may still write while the process
// ends.
Shim& TheShim() {
    static Shim* shim = new Shim;
    return *shim;
}

__attribute__((destructor)) void WriteLogAtExit() { TheShim().WriteLog(); }

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int FailWith(int error) {
    errno = error;
    return -1;
}

bool IsNamedRegular(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 0;
}

// fsync and fdatasync: "fsync" on a regular file, "dirsync" on a folder.
int Sync(const char* name, int fd) {
    const auto next = Next<int (*)(int)>(name);
    Shim& shim = TheShim();
    if (shim.FdCounts(fd)) {
        struct stat st {};
        const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        if (const int error = shim.Fails(folder ? kDirsync : kFsync)) return FailWith(error);
        const int rc = next(fd);
        if (rc == 0) shim.Synced(fd);
        return rc;
    }
    return next(fd);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    Shim& shim = TheShim();
    if (fd == STDERR_FILENO || !shim.FdCounts(fd)) return next(fd, data, size);
    if (shim.full) {
        ++shim.counts[kWrite];
        return FailWith(ENOSPC);
    }
    const int error = shim.Fails(kWrite);
    shim.Written(fd);
    if (error == 0) return next(fd, data, size);
    if (shim.lastShort && size > 1) {
        shim.full = true;
        return next(fd, data, size / 2);
    }
    return FailWith(error);
}

// Writes at an offset count as writes; they have no half-full disk.
ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    Shim& shim = TheShim();
    if (!shim.FdCounts(fd)) return next(fd, data, size, offset);
    if (shim.full) {
        ++shim.counts[kWrite];
        return FailWith(ENOSPC);
    }
    if (const int error = shim.Fails(kWrite)) return FailWith(error);
    shim.Written(fd);
    return next(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) { return pwrite64(fd, data, size, offset); }

int fsync(int fd) { return Sync("fsync", fd); }

int fdatasync(int fd) { return Sync("fdatasync", fd); }

// A failing close() still releases the descriptor on Linux; so does this.
// A file without a name any more (unlinked, or unnamed and never linked) is
// no one's file: its close cannot lose what anyone will read.
int close(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    Shim& shim = TheShim();
    if (IsNamedRegular(fd) && shim.FdCounts(fd)) {
        if (const int error = shim.Fails(kClose)) {
            next(fd);
            return FailWith(error);
        }
    }
    return next(fd);
}

int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    Shim& shim = TheShim();
    if (shim.PathCounts(AT_FDCWD, to)) {
        if (const int error = shim.Fails(kRename)) return FailWith(error);
        shim.CheckSynced(kRename, AT_FDCWD, from, 0);
    }
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    Shim& shim = TheShim();
    if (shim.PathCounts(toDir, to)) {
        if (const int error = shim.Fails(kRename)) return FailWith(error);
        shim.CheckSynced(kRename, fromDir, from, 0);
    }
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    Shim& shim = TheShim();
    if (!shim.PathCounts(toDir, to)) return next(fromDir, from, toDir, to, flags);
    if ((flags & RENAME_EXCHANGE) != 0) {
        if (const int error = shim.Fails(kExchange)) return FailWith(error);
    }
    if (const int error = shim.Fails(kRename)) return FailWith(error);
    shim.CheckSynced(kRename, fromDir, from, 0);
    return next(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    Shim& shim = TheShim();
    if (shim.PathCounts(toDir, to)) {
        if (const int error = shim.Fails(kLink)) return FailWith(error);
        shim.CheckSynced(kLink, fromDir, from, flags);
    }
    return next(fromDir, from, toDir, to, flags);
}

int unlinkat(int dir, const char* path, int flags) {
    static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    Shim& shim = TheShim();
    if (shim.PathCounts(dir, path)) {
        if (const int error = shim.Fails(kUnlink)) return FailWith(error);
    }
    return next(dir, path, flags);
}

int unlink(const char* path) {
    static const auto next = Next<int (*)(const char*)>("unlink");
    Shim& shim = TheShim();
    if (shim.PathCounts(AT_FDCWD, path)) {
        if (const int error = shim.Fails(kUnlink)) return FailWith(error);
    }
    return next(path);
}

void* dlopen(const char* file, int flags) {
    static const auto next = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    const char* missing = std::getenv("RAUMSONDE_FAULT_DLOPEN");
    if (file != nullptr && missing != nullptr && std::strstr(file, missing) != nullptr) return nullptr;
    return next(file, flags);
}

}  // extern "C"
