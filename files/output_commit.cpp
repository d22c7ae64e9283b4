#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cleanup.h"
#include "commit_record.h"
#include "output_files.h"
#include "output_record.h"

namespace raumsonde {

// Puts the old versions of `placed` back, newest first. What cannot be put
// back is added to `message`; false then.
bool OutputFiles::RollBack(std::vector<Staged>& placed, std::string& message) noexcept {
    bool whole = true;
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
            whole = false;
            message += "; " + out.Kind + " '" + out.Path + "' ist schon ersetzt";
            if (!it->OldName.empty()) {
                message += ", die alte Fassung liegt unter '" + out.Folder + "/" + it->OldName + "'";
                ForgetTempName(it->OldSlot);  // kept for the user
                it->OldSlot = kNoTempSlot;
            }
        }
    }
    placed.clear();
    return whole;
}

void OutputFiles::CommitAll() {
    for (const auto& out : outputs_) {
        if (!out->Error.empty()) Throw(out->Error);
    }

    // 1. Every temporary file complete and durable. A signal from here to
    // the swap removes them and leaves every target as it was.
    for (const auto& owned : outputs_) {
        Output& out = *owned;
        if (out.How != Output::Way::File) continue;
        FlushBuffer(out);
        if (!out.Error.empty()) Throw(out.Error);
        if (fsync(out.Fd) != 0) Throw(out.Message(errno));
        struct stat st {};
        if (fstat(out.Fd, &st) != 0) Throw(out.Message(errno));
        out.NewInode = st.st_ino;
    }

    // 2. Devices, pipes and the standard output, now that the files are
    // sure: a failure here still leaves every file as it was. What went into
    // a stream cannot be taken back; it may wait for a slow reader, so it
    // comes before the swap, during which signals are held.
    for (const auto& owned : outputs_) {
        Output& out = *owned;
        if (out.How == Output::Way::File) continue;
        FlushBuffer(out);
        if (!out.Error.empty()) Throw(out.Error);
        if (out.How == Output::Way::InPlace) {
            const int fd = out.Fd;
            out.Fd = -1;
            if (close(fd) != 0) Throw(out.Message(errno));
        }
    }

    // 3. In each folder the record of what is to happen, then the names
    // it gives the new versions (commit_record.h); all durable before any
    // target changes.
    struct Folder {
        Output* First;
        std::vector<Output*> Members;
        std::vector<CommitEntry> Entries;
    };
    std::vector<Folder> folders;
    for (const auto& owned : outputs_) {
        Output& out = *owned;
        if (out.How != Output::Way::File) continue;
        auto folder = std::find_if(folders.begin(), folders.end(), [&out](const Folder& f) {
            return f.First->FolderDevice == out.FolderDevice && f.First->FolderInode == out.FolderInode;
        });
        if (folder == folders.end()) folder = folders.insert(folders.end(), Folder{&out, {}, {}});
        CommitEntry entry;
        entry.Target = out.Name;
        entry.Temp = out.TempName.empty() ? TempNameFor(out.Name, out.NameMax) : out.TempName;
        if (out.Existed) entry.Backup = TempNameFor(out.Name, out.NameMax);
        entry.New = out.NewInode;
        entry.Old = out.Existed ? out.Inode : 0;
        folder->Members.push_back(&out);
        folder->Entries.push_back(std::move(entry));
    }
    std::vector<CommitRecord> records(folders.size());
    for (std::size_t f = 0; f < folders.size(); ++f) {
        Folder& folder = folders[f];
        if (const int error = records[f].Write(folder.First->Dir, folder.Entries)) {
            Throw(folder.First->Message(error));
        }
        for (std::size_t i = 0; i < folder.Members.size(); ++i) {
            Output& out = *folder.Members[i];
            CommitEntry& entry = folder.Entries[i];
            for (int attempt = 0; out.TempName.empty(); ++attempt) {
                HoldSignals hold;
                if (const int error = LinkUnnamed(out.Fd, out.Dir, entry.Temp)) {
                    if (error != EEXIST || attempt >= 100) Throw(out.Message(error));
                    // Taken by someone else: another name, and the record says so first.
                    entry.Temp = TempNameFor(out.Name, out.NameMax);
                    if (const int rewrite = records[f].Rewrite(folder.Entries)) Throw(out.Message(rewrite));
                    continue;
                }
                out.TempName = entry.Temp;
                out.TempSlot = RecordTempName(out.Dir, entry.Temp);
            }
            const int fd = out.Fd;
            out.Fd = -1;
            // Linux releases the descriptor even when close() fails: no retry.
            if (close(fd) != 0) Throw(out.Message(errno));
        }
        if (fsync(folder.First->Dir) != 0 && errno != EINVAL) Throw(folder.First->Message(errno));
    }

    // 4. Into place one by one; the old versions stay under the temporary
    // names until all are in place. A signal now waits for the end: if the
    // swap fails and is undone, it ends the process then; once every file is
    // in place, it is dropped and the run ends as it would have.
    HoldSignals hold;
    std::vector<Staged> placed;
    std::string failure;
    for (Folder& folder : folders) {
        for (std::size_t i = 0; i < folder.Members.size() && failure.empty(); ++i) {
            Output& out = *folder.Members[i];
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
                    const std::string& backup = folder.Entries[i].Backup;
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
    }

    // 5. The folders' new entries durable. Some file systems cannot sync a
    // folder (EINVAL); their entries are as durable as they get.
    for (std::size_t f = 0; f < folders.size() && failure.empty(); ++f) {
        if (fsync(folders[f].First->Dir) != 0 && errno != EINVAL) failure = folders[f].First->Message(errno);
    }

    if (!failure.empty()) {
        // An undo that left a file replaced is a change for good.
        if (!RollBack(placed, failure)) hold.Settle();
        Throw(failure);
    }
    hold.Settle();

    // 6. The old versions go, then the records.
    for (Staged& staged : placed) {
        if (staged.OldName.empty()) continue;
        if (unlinkat(staged.Out->Dir, staged.OldName.c_str(), 0) != 0) {
            failure = staged.Out->Kind + " '" + staged.Out->Path + "' ist geschrieben, aber die alte Fassung unter '" +
                      staged.Out->Folder + "/" + staged.OldName + "' kann nicht entfernt werden: " +
                      SystemErrorText(errno) + ".";
        }
        ForgetTempName(staged.OldSlot);
    }
    for (CommitRecord& record : records) record.Remove();
    outputs_.clear();
    if (!failure.empty()) throw OutputError(failure);
}

}  // namespace raumsonde
