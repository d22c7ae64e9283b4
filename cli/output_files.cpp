#include "output_files.h"

#include <QIODevice>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace raumsonde {

std::string SystemErrorText(int error) {
    switch (error) {
    case ENOSPC: return "Auf dem Gerät ist kein Speicherplatz mehr verfügbar";
    case EDQUOT: return "Das zugewiesene Speicherkontingent ist erschöpft";
    case EIO: return "Ein- oder Ausgabefehler des Geräts";
    case EFBIG: return "Die Datei wird zu groß";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Die Operation ist nicht erlaubt";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case ENOENT: return "Datei oder Ordner nicht gefunden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR: return "Das ist ein Ordner";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Verweise";
    case EEXIST: return "Die Datei existiert bereits";
    case EXDEV: return "Verweis über Dateisystemgrenzen hinweg";
    case EBUSY: return "Gerät oder Ressource ist belegt";
    case ETXTBSY: return "Die Datei ist als Programm in Benutzung";
    case EPIPE: return "Der Leser am anderen Ende der Pipe ist beendet";
    case ENXIO: return "Kein solches Gerät oder keine solche Adresse";
    case ENODEV: return "Kein passendes Gerät";
    case EMFILE: return "Zu viele offene Dateien";
    case ENFILE: return "Zu viele offene Dateien im System";
    case ENOMEM: return "Nicht genügend Hauptspeicher";
    case EINVAL: return "Ungültiges Argument";
    case EBADF: return "Ungültiger Dateideskriptor";
    case EOPNOTSUPP: return "Die Operation wird nicht unterstützt";
    case EAGAIN: return "Die Ressource ist zur Zeit nicht verfügbar";
    case ESTALE: return "Veralteter Dateizugriff (die Datei liegt nicht mehr auf dem Server)";
    case EINTR: return "Durch ein Signal unterbrochen";
    case EMLINK: return "Zu viele Verweise";
    default: return "Systemfehler Nr. " + std::to_string(error);
    }
}

namespace {

// ---------------------------------------------------------------------------
// Named temporary files, known to the signal handler. The handler may only
// read plain memory and call unlinkat(), so the names live in fixed slots.
constexpr std::size_t kMaxTempNames = 64;
struct TempName {
    std::atomic<int> Used{0};
    int Dir = -1;
    char Name[NAME_MAX + 1] = {};
};
std::array<TempName, kMaxTempNames> g_tempNames;

// While the set is between two consistent states (a name created but not yet
// recorded, files swapped halfway), a signal is held back and acted on after.
std::atomic<int> g_holding{0};
std::atomic<int> g_heldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free flags");

void RemoveTempNames() {
    for (TempName& slot : g_tempNames) {
        if (slot.Used.load() != 0) unlinkat(slot.Dir, slot.Name, 0);
    }
}

void DieBy(int signal) {
    RemoveTempNames();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void OnSignal(int signal) {
    if (g_holding.load() != 0) {
        g_heldSignal.store(signal);
        return;
    }
    DieBy(signal);
}

void RemoveTempNamesAtExit() { RemoveTempNames(); }

// Holds signals back for its lifetime; one that came meanwhile is acted on
// at the end.
class HoldSignals {
public:
    HoldSignals() { g_holding.fetch_add(1); }
    ~HoldSignals() {
        if (g_holding.fetch_sub(1) == 1) {
            if (const int signal = g_heldSignal.exchange(0); signal != 0) DieBy(signal);
        }
    }
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;
};

void InstallCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // nohup and the like: the user wants it ignored
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    // A reader that went away or a file-size limit are write errors to
    // report, not deaths that leave files half swapped.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::atexit(RemoveTempNamesAtExit);
}

std::size_t RecordTempName(int dir, const std::string& name) {
    for (std::size_t i = 0; i < g_tempNames.size(); ++i) {
        TempName& slot = g_tempNames[i];
        if (slot.Used.load() != 0) continue;
        slot.Dir = dir;
        std::memcpy(slot.Name, name.c_str(), name.size() + 1);
        slot.Used.store(1);
        return i;
    }
    return kMaxTempNames;
}

void ForgetTempName(std::size_t slot) {
    if (slot < g_tempNames.size()) g_tempNames[slot].Used.store(0);
}

// ---------------------------------------------------------------------------

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "NAME.raumsonde-XXXXXX", shortened at the front part to fit a file name.
std::string TempNameFor(const std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random{};
    if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        static unsigned counter = 0;
        for (unsigned char& c : random) c = static_cast<unsigned char>(getpid() + counter++ * 7919u);
    }
    std::string suffix = ".raumsonde-";
    for (const unsigned char c : random) suffix += kLetters[c % (sizeof kLetters - 1)];
    return name.substr(0, NAME_MAX - suffix.size()) + suffix;
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Temporary files are flushed in pieces of this size during a run; what
// remains goes out at commit.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

class OutputDevice;

}  // namespace

// ---------------------------------------------------------------------------

struct OutputFiles::Output {
    enum class Way { File, InPlace, StandardOutput };
    Way How = Way::File;
    std::string Path, Kind;
    int Fd = -1;
    int Dir = -1;            // the target's folder (File)
    std::string Name;        // the target's name in it
    std::string Folder;      // the folder's path, for messages
    bool Existed = false;    // a file is replaced (File)
    std::string TempName;    // the named temporary file; empty while unnamed
    std::size_t TempSlot = kMaxTempNames;
    dev_t Device = 0, FolderDevice = 0;
    ino_t Inode = 0, FolderInode = 0;
    bool KnownFile = false;  // Device/Inode name an existing file, pipe or standard output
    std::string Buffer;
    std::string Error;       // the first failure's message
    std::unique_ptr<QIODevice> Io;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Only descriptors are released here; removing files is DiscardAll's.
    ~Output() {
        if (Fd >= 0 && How != Way::StandardOutput) close(Fd);
        if (Dir >= 0) close(Dir);
    }

    std::string Message(int error) const {
        return Kind + " '" + Path + "' kann nicht geschrieben werden: " + SystemErrorText(error);
    }
    std::string Message(const std::string& text) const {
        return Kind + " '" + Path + "' kann nicht geschrieben werden: " + text;
    }
};

namespace {

class OutputDevice : public QIODevice {
public:
    explicit OutputDevice(OutputFiles& files, OutputFiles::Handle handle) : files_(files), handle_(handle) {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return files_.Write(handle_, std::string_view(data, static_cast<std::size_t>(size))) ? size : -1;
    }

private:
    OutputFiles& files_;
    OutputFiles::Handle handle_;
};

}  // namespace

// Where a file went in CommitAll(): its old version, if any, sits under
// OldName until the whole set is in place.
struct OutputFiles::Staged {
    Output* Out = nullptr;
    enum class How { New, Exchanged, Backup, Replaced } Done = How::New;
    std::string OldName;
    std::size_t OldSlot = kMaxTempNames;
};

OutputFiles::OutputFiles() { InstallCleanup(); }

OutputFiles::~OutputFiles() { DiscardAll(); }

OutputFiles::Output& OutputFiles::At(Handle output) { return *outputs_.at(output); }

void OutputFiles::Throw(std::string message) {
    DiscardAll();
    throw OutputError(message + ".");
}

OutputFiles::Handle OutputFiles::Add(const std::string& path, const std::string& kind) {
    auto out = std::make_unique<Output>();
    out->Path = path;
    out->Kind = kind;
    const auto fail = [&](int error) { throw OutputError(out->Message(error) + "."); };
    const auto failWith = [&](const std::string& text) { throw OutputError(out->Message(text) + "."); };

    // Follow symbolic links to the file that is meant, checking each link.
    std::string target = path;
    struct stat st {};
    bool exists = false;
    for (int links = 0;; ++links) {
        if (target.empty()) fail(ENOENT);
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) fail(errno);
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (links >= 40) fail(ELOOP);
        struct stat folder {};
        if (stat(ParentOf(target).c_str(), &folder) != 0) fail(errno);
        const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        if (shared && st.st_uid != geteuid() && st.st_uid != folder.st_uid) {
            failWith("Der symbolische Verweis '" + target +
                     "' liegt in einem für alle beschreibbaren Ordner mit Sticky-Bit und gehört weder "
                     "Ihnen noch dem Besitzer des Ordners; ihm wird nicht gefolgt");
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) fail(errno);
        link.resize(static_cast<std::size_t>(n));
        target = !link.empty() && link.front() == '/' ? link : ParentOf(target) + "/" + link;
    }

    if (exists && S_ISDIR(st.st_mode)) fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or pipe is written in place: renaming over it would put a
        // plain file where the device was. Block devices and sockets are no
        // place for a run's output.
        if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            failWith("Das ist weder eine gewöhnliche Datei noch ein zeichenorientiertes Gerät oder eine Pipe");
        }
        out->How = Output::Way::InPlace;
        out->Fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out->Fd < 0) fail(errno);
        // Writing twice into the same character device (/dev/null) harms
        // nothing; two outputs into one pipe would mix.
        out->KnownFile = S_ISFIFO(st.st_mode);
        out->Device = st.st_dev;
        out->Inode = st.st_ino;
    } else {
        const std::string name = NameOf(target);
        if (name.empty() || name == "." || name == "..") fail(EISDIR);
        out->Name = name;
        out->Folder = ParentOf(target);
        out->Dir = open(out->Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (out->Dir < 0) fail(errno);
        struct stat folder {};
        if (fstat(out->Dir, &folder) != 0) fail(errno);
        out->FolderDevice = folder.st_dev;
        out->FolderInode = folder.st_ino;
        out->Existed = exists;
        if (exists) {
            out->KnownFile = true;
            out->Device = st.st_dev;
            out->Inode = st.st_ino;
        }
    }
    for (const auto& other : outputs_) {
        const bool sameName = out->How == Output::Way::File && other->How == Output::Way::File &&
                              other->FolderDevice == out->FolderDevice && other->FolderInode == out->FolderInode &&
                              other->Name == out->Name;
        const bool sameFile = out->KnownFile && other->KnownFile && other->Device == out->Device &&
                              other->Inode == out->Inode;
        if (sameName || sameFile) {
            failWith("Dieselbe Datei ist schon als " + other->Kind + " '" + other->Path +
                     "' angegeben; jede Ausgabe braucht ihre eigene Datei");
        }
    }

    if (out->How == Output::Way::File) {
        // An unnamed file leaves nothing behind whatever happens to the
        // process; where the file system has none, a named one is recorded
        // for the signal handler in the same breath as it is created.
        out->Fd = openat(out->Dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (out->Fd < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
            for (int attempt = 0; out->Fd < 0; ++attempt) {
                HoldSignals hold;
                const std::string temp = TempNameFor(out->Name);
                out->Fd = openat(out->Dir, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (out->Fd < 0) {
                    if (errno == EEXIST && attempt < 100) continue;
                    fail(errno);
                }
                out->TempName = temp;
                out->TempSlot = RecordTempName(out->Dir, temp);
            }
        }
        // The new file takes the place of the old one with its mode (and,
        // where allowed, its owner). A chmod the file system refuses leaves
        // 0600: never more open than meant.
        mode_t mode = 0666 & ~CurrentUmask();
        if (exists) {
            mode = st.st_mode & 07777;
            if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(out->Fd, st.st_uid, st.st_gid) != 0) {
                mode &= 0777;
            }
        }
        (void)fchmod(out->Fd, mode);
    }
    outputs_.push_back(std::move(out));
    return outputs_.size() - 1;
}

OutputFiles::Handle OutputFiles::AddStandardOutput() {
    auto out = std::make_unique<Output>();
    out->How = Output::Way::StandardOutput;
    out->Kind = "Die Standardausgabe";
    out->Fd = STDOUT_FILENO;
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        out->KnownFile = true;
        out->Device = st.st_dev;
        out->Inode = st.st_ino;
        for (const auto& other : outputs_) {
            if (other->KnownFile && other->Device == st.st_dev && other->Inode == st.st_ino) {
                throw OutputError("Die Standardausgabe ist dieselbe Datei wie die " + other->Kind + " '" + other->Path +
                                  "'; jede Ausgabe braucht ihre eigene Datei.");
            }
        }
    }
    outputs_.push_back(std::move(out));
    return outputs_.size() - 1;
}

bool OutputFiles::Write(Handle output, std::string_view bytes) {
    Output& out = At(output);
    if (!out.Error.empty()) return false;
    out.Buffer.append(bytes);
    if (out.How == Output::Way::File && out.Buffer.size() >= kFlushSize) FlushBuffer(out);
    return out.Error.empty();
}

void OutputFiles::FlushBuffer(Output& out) {
    int error = 0;
    if (!out.Error.empty() || out.Buffer.empty()) return;
    if (!WriteAll(out.Fd, out.Buffer, error)) {
        out.Error = out.How == Output::Way::StandardOutput
                        ? "Die Standardausgabe kann nicht geschrieben werden: " + SystemErrorText(error)
                        : out.Message(error);
    }
    out.Buffer.clear();
}

QIODevice* OutputFiles::Device(Handle output) {
    Output& out = At(output);
    if (!out.Io) out.Io = std::make_unique<OutputDevice>(*this, output);
    return out.Io.get();
}

bool OutputFiles::Failed(Handle output) const { return !outputs_.at(output)->Error.empty(); }

void OutputFiles::DiscardAll() noexcept {
    HoldSignals hold;
    for (const auto& out : outputs_) {
        if (out->How == Output::Way::File && !out->TempName.empty()) {
            unlinkat(out->Dir, out->TempName.c_str(), 0);
            ForgetTempName(out->TempSlot);
        }
    }
    outputs_.clear();
}

// Puts the old versions of `placed` back, newest first. What cannot be put
// back is added to `message`.
void OutputFiles::RollBack(std::vector<Staged>& placed, std::string& message) noexcept {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Output& out = *it->Out;
        const char* name = out.Name.c_str();
        bool ok = true;
        switch (it->Done) {
        case Staged::How::New: ok = unlinkat(out.Dir, name, 0) == 0 || errno == ENOENT; break;
        case Staged::How::Exchanged:
            ok = renameat2(out.Dir, it->OldName.c_str(), out.Dir, name, RENAME_EXCHANGE) == 0;
            // The new version now has the temporary name and goes with it.
            if (ok) {
                out.TempName = it->OldName;
                out.TempSlot = it->OldSlot;
                it->OldSlot = kMaxTempNames;
            }
            break;
        case Staged::How::Backup:
            ok = renameat(out.Dir, it->OldName.c_str(), out.Dir, name) == 0;
            if (ok) {
                ForgetTempName(it->OldSlot);
                it->OldSlot = kMaxTempNames;
            }
            break;
        case Staged::How::Replaced: ok = false; break;
        }
        if (!ok) {
            message += "; " + out.Kind + " '" + out.Path + "' ist schon ersetzt";
            if (!it->OldName.empty()) {
                message += ", die alte Fassung liegt unter '" + out.Folder + "/" + it->OldName + "'";
                ForgetTempName(it->OldSlot);  // kept for the user
                it->OldSlot = kMaxTempNames;
            }
        }
    }
    placed.clear();
}

void OutputFiles::CommitAll() {
    HoldSignals hold;
    for (const auto& out : outputs_) {
        if (!out->Error.empty()) Throw(out->Error);
    }

    // 1. Every temporary file complete, durable, closed and named.
    for (const auto& owned : outputs_) {
        Output& out = *owned;
        if (out.How != Output::Way::File) continue;
        FlushBuffer(out);
        if (!out.Error.empty()) Throw(out.Error);
        if (fsync(out.Fd) != 0) Throw(out.Message(errno));
        if (out.TempName.empty()) {
            const std::string fdPath = "/proc/self/fd/" + std::to_string(out.Fd);
            for (int attempt = 0; out.TempName.empty(); ++attempt) {
                const std::string temp = TempNameFor(out.Name);
                int rc = linkat(AT_FDCWD, fdPath.c_str(), out.Dir, temp.c_str(), AT_SYMLINK_FOLLOW);
                if (rc != 0 && errno == ENOENT) rc = linkat(out.Fd, "", out.Dir, temp.c_str(), AT_EMPTY_PATH);
                if (rc != 0) {
                    if (errno == EEXIST && attempt < 100) continue;
                    Throw(out.Message(errno));
                }
                out.TempName = temp;
                out.TempSlot = RecordTempName(out.Dir, temp);
            }
        }
        const int fd = out.Fd;
        out.Fd = -1;
        // Linux releases the descriptor even when close() fails: no retry.
        if (close(fd) != 0) Throw(out.Message(errno));
    }

    // 2. Into place one by one; the old versions stay under the temporary
    // names until all are in place.
    std::vector<Staged> placed;
    std::string failure;
    for (const auto& owned : outputs_) {
        Output& out = *owned;
        if (out.How != Output::Way::File) continue;
        Staged staged;
        staged.Out = &out;
        const char* temp = out.TempName.c_str();
        const char* name = out.Name.c_str();
        int rc = 0;
        if (!out.Existed) {
            rc = renameat(out.Dir, temp, out.Dir, name);
        } else {
            rc = renameat2(out.Dir, temp, out.Dir, name, RENAME_EXCHANGE);
            if (rc == 0) {
                staged.Done = Staged::How::Exchanged;
            } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                // No exchange here (NFS, vfat, older kernels): keep the old
                // version by a second name, else it cannot come back.
                const std::string backup = TempNameFor(out.Name);
                if (linkat(out.Dir, name, out.Dir, backup.c_str(), 0) == 0) {
                    staged.OldName = backup;
                    staged.OldSlot = RecordTempName(out.Dir, backup);
                    staged.Done = Staged::How::Backup;
                } else {
                    staged.Done = Staged::How::Replaced;
                }
                rc = renameat(out.Dir, temp, out.Dir, name);
                if (rc != 0) {
                    const int error = errno;
                    if (!staged.OldName.empty()) {
                        unlinkat(out.Dir, staged.OldName.c_str(), 0);
                        ForgetTempName(staged.OldSlot);
                    }
                    errno = error;
                }
            }
        }
        if (rc != 0) {
            failure = out.Message(errno);
            break;
        }
        if (staged.Done == Staged::How::Exchanged) {
            // The temporary name now holds the old version.
            staged.OldName = out.TempName;
            staged.OldSlot = out.TempSlot;
        } else {
            ForgetTempName(out.TempSlot);
        }
        out.TempName.clear();
        out.TempSlot = kMaxTempNames;
        placed.push_back(std::move(staged));
    }

    // 3. Devices, pipes and the standard output, once the files are sure.
    if (failure.empty()) {
        for (const auto& owned : outputs_) {
            Output& out = *owned;
            if (out.How == Output::Way::File) continue;
            FlushBuffer(out);
            if (!out.Error.empty()) {
                failure = out.Error;
                break;
            }
            if (out.How == Output::Way::InPlace) {
                const int fd = out.Fd;
                out.Fd = -1;
                if (close(fd) != 0) {
                    failure = out.Message(errno);
                    break;
                }
            }
        }
    }

    // 4. The folders' new entries durable. Some file systems cannot sync a
    // folder (EINVAL); their entries are as durable as they get.
    if (failure.empty()) {
        for (std::size_t i = 0; i < placed.size() && failure.empty(); ++i) {
            const Output& out = *placed[i].Out;
            bool synced = false;
            for (std::size_t k = 0; k < i; ++k) {
                synced = synced || (placed[k].Out->FolderDevice == out.FolderDevice &&
                                    placed[k].Out->FolderInode == out.FolderInode);
            }
            if (!synced && fsync(out.Dir) != 0 && errno != EINVAL) failure = out.Message(errno);
        }
    }

    if (!failure.empty()) {
        RollBack(placed, failure);
        Throw(failure);
    }

    // 5. The old versions go.
    for (Staged& staged : placed) {
        if (staged.OldName.empty()) continue;
        if (unlinkat(staged.Out->Dir, staged.OldName.c_str(), 0) != 0) {
            failure = staged.Out->Kind + " '" + staged.Out->Path + "' ist geschrieben, aber die alte Fassung unter '" +
                      staged.Out->Folder + "/" + staged.OldName + "' kann nicht entfernt werden: " +
                      SystemErrorText(errno) + ".";
        }
        ForgetTempName(staged.OldSlot);
    }
    outputs_.clear();
    if (!failure.empty()) throw OutputError(failure);
}

}  // namespace raumsonde
