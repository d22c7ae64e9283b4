#include "node_output.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "node.h"
#include "output_path.h"
#include "system_error_text.h"
#include "temp_name.h"
#include "write_all.h"

namespace raumsonde {

namespace {

constexpr std::size_t kNameMax = 255;

// A new file in `folder`, created exclusively under a name no other process
// picks; -1 with errno set when none can be made.
int CreateTemp(const std::string& folder, const std::string& name, std::string& path) {
    for (int attempt = 0;; ++attempt) {
        path = folder + "/" + TempNameFor(name, kNameMax);
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

}  // namespace

NodeOutput::NodeOutput(const std::string& path, const std::string& kind) : way_(Way::File), path_(path), kind_(kind) {
    ResolvedOutputPath resolved;
    try {
        resolved = ResolveOutputPath(path, node::EffectiveUser());
    } catch (const OutputPathError& e) {
        if (e.Text.empty()) Fail(e.Error);
        throw OutputError(CannotWrite(kind_, path_, e.Text) + ".");
    }
    target_ = resolved.Target;
    const struct stat& st = resolved.Status;
    if (resolved.Exists && S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (resolved.Exists && !S_ISREG(st.st_mode)) {
        // Renaming over a device or pipe would put a plain file in its
        // place: it is written in place.
        if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            throw OutputError(CannotWrite(kind_, path_,
                                          "Das ist weder eine gewöhnliche Datei noch ein zeichenorientiertes Gerät "
                                          "oder eine Pipe") +
                              ".");
        }
        way_ = Way::InPlace;
        fd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
        return;
    }
    name_ = NameOf(target_);
    if (name_.empty() || name_ == "." || name_ == "..") Fail(EISDIR);
    folder_ = ParentOf(target_);
    // The new file takes the old one's mode (and, where allowed, its owner);
    // a new one gets what the umask leaves of 0666.
    mode_ = 0666 & ~node::Umask();
    if (resolved.Exists) {
        mode_ = st.st_mode & 07777;
        keepOwner_ = st.st_uid != node::EffectiveUser() || st.st_gid != node::EffectiveGroup();
        owner_ = st.st_uid;
        group_ = st.st_gid;
    }
    // Whether a file can be made there: made and removed at once, so that a
    // run cut short leaves nothing.
    std::string probe;
    const int fd = CreateTemp(folder_, name_, probe);
    if (fd < 0) Fail(errno);
    close(fd);
    unlink(probe.c_str());
}

NodeOutput::~NodeOutput() {
    if (fd_ >= 0) close(fd_);
}

void NodeOutput::Fail(int error) const { throw OutputError(CannotWrite(kind_, path_, SystemErrorText(error)) + "."); }

void NodeOutput::Commit() {
    node::HoldSignals();
    int error = 0;
    switch (way_) {
        case Way::StandardOutput:
            if (!WriteAll(STDOUT_FILENO, bytes_, error)) {
                throw OutputError("Die Standardausgabe kann nicht geschrieben werden: " + SystemErrorText(error) + ".");
            }
            return;
        case Way::InPlace:
            if (!WriteAll(fd_, bytes_, error)) Fail(error);
            if (close(fd_) != 0) {
                fd_ = -1;
                Fail(errno);
            }
            fd_ = -1;
            return;
        case Way::File:
            CommitFile();
            return;
    }
}

void NodeOutput::CommitFile() {
    std::string temp;
    const int fd = CreateTemp(folder_, name_, temp);
    if (fd < 0) Fail(errno);
    const auto failAndRemove = [&](int error, bool open) {
        if (open) close(fd);
        unlink(temp.c_str());
        Fail(error);
    };
    // An owner that cannot be kept takes the special bits with it: the new
    // file is never more open than meant.
    mode_t mode = mode_;
    if (keepOwner_ && fchown(fd, owner_, group_) != 0) mode &= 0777;
    (void)fchmod(fd, mode);
    int error = 0;
    if (!WriteAll(fd, bytes_, error)) failAndRemove(error, true);
    if ((error = node::Sync(fd)) != 0) failAndRemove(error, true);
    if (close(fd) != 0) failAndRemove(errno, false);
    if (rename(temp.c_str(), target_.c_str()) != 0) failAndRemove(errno, false);
}

}  // namespace raumsonde
