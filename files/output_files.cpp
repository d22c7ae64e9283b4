#include "output_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cleanup.h"
#include "commit_record.h"
#include "output_path.h"
#include "output_record.h"
#include "write_all.h"

namespace raumsonde {

namespace {

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Temporary files are flushed in pieces of this size during a run; what
// remains goes out at commit.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

std::string NoteOn(const FinishedCommit& commit, const std::string& folder) {
    std::string files;
    for (const std::string& name : commit.Targets) {
        if (!files.empty()) files += ", ";
        files += "'" + (folder == "." ? name : folder == "/" ? "/" + name : folder + "/" + name) + "'";
    }
    return commit.Forward ? "Hinweis: Ein abgebrochener Lauf hatte das Ersetzen von " + files +
                                " nicht abgeschlossen; das ist jetzt nachgeholt."
                          : "Hinweis: Ein abgebrochener Lauf hatte " + files +
                                " noch nicht ersetzt; seine angefangenen Dateien sind entfernt, die früheren "
                                "bleiben, wie sie waren.";
}

}  // namespace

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
    ResolvedOutputPath resolved;
    try {
        resolved = ResolveOutputPath(path);
    } catch (const OutputPathError& e) {
        if (e.Text.empty()) fail(e.Error);
        failWith(e.Text);
    }
    const std::string& target = resolved.Target;
    const struct stat& st = resolved.Status;
    const bool exists = resolved.Exists;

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
        out->NameMax = NameMaxOf(out->Dir);
        // A commit that a killed run left here is finished or undone first,
        // once per folder; what it changed is looked at afresh.
        const std::pair<dev_t, ino_t> id{folder.st_dev, folder.st_ino};
        if (std::find(checkedFolders_.begin(), checkedFolders_.end(), id) == checkedFolders_.end()) {
            checkedFolders_.push_back(id);
            std::vector<FinishedCommit> finished;
            try {
                finished = FinishInterruptedCommits(out->Dir);
            } catch (const CommitRecoveryError& e) {
                failWith("Ein abgebrochener Lauf hat in diesem Ordner Reste hinterlassen, die sich nicht aufräumen "
                         "lassen (" + SystemErrorText(e.Error) + ")");
            }
            if (!finished.empty()) {
                for (const FinishedCommit& commit : finished) notes_.push_back(NoteOn(commit, out->Folder));
                return Add(path, kind);
            }
        }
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
                const std::string temp = TempNameFor(out->Name, out->NameMax);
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

}  // namespace raumsonde
