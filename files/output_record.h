// What the output set keeps of each output; shared by its writer and its
// commit, nobody else.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "cleanup.h"
#include "output_files.h"

namespace raumsonde {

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
    std::size_t NameMax = 255;  // the longest name the folder takes
    ino_t NewInode = 0;      // the temporary file's, once it is complete
    std::size_t TempSlot = kNoTempSlot;
    dev_t Device = 0, FolderDevice = 0;
    ino_t Inode = 0, FolderInode = 0;
    bool KnownFile = false;  // Device/Inode name an existing file, pipe or standard output
    std::string Buffer;
    std::string Error;       // the first failure's message

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Only descriptors are released here; removing files is DiscardAll's.
    ~Output() {
        if (Fd >= 0 && How != Way::StandardOutput) close(Fd);
        if (Dir >= 0) close(Dir);
    }

    std::string Message(int error) const { return CannotWrite(Kind, Path, SystemErrorText(error)); }
    std::string Message(const std::string& text) const { return CannotWrite(Kind, Path, text); }
};

// Where a file went in CommitAll(): its old version, if any, sits under
// OldName until the whole set is in place.
struct OutputFiles::Staged {
    Output* Out = nullptr;
    enum class How { New, Exchanged, Backup, Replaced } Done = How::New;
    std::string OldName;
    std::size_t OldSlot = kNoTempSlot;
};

}  // namespace raumsonde
