#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "cleanup.h"
#include "output_files.h"
#include "output_record.h"

namespace raumsonde {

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
                it->OldSlot = kNoTempSlot;
            }
            break;
        case Staged::How::Backup:
            ok = renameat(out.Dir, it->OldName.c_str(), out.Dir, name) == 0;
            if (ok) {
                ForgetTempName(it->OldSlot);
                it->OldSlot = kNoTempSlot;
            }
            break;
        case Staged::How::Replaced: ok = false; break;
        }
        if (!ok) {
            message += "; " + out.Kind + " '" + out.Path + "' ist schon ersetzt";
            if (!it->OldName.empty()) {
                message += ", die alte Fassung liegt unter '" + out.Folder + "/" + it->OldName + "'";
                ForgetTempName(it->OldSlot);  // kept for the user
                it->OldSlot = kNoTempSlot;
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
        out.TempSlot = kNoTempSlot;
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
