// Where an output path leads: symbolic links followed the way the kernel's
// protected_symlinks rule allows.
#pragma once

#include <sys/stat.h>

#include <string>

namespace raumsonde {

// Why a path cannot be written: an errno value, or a text of its own.
struct OutputPathError {
    int Error = 0;
    std::string Text;
};

struct ResolvedOutputPath {
    std::string Target;     // the path with every link followed
    bool Exists = false;
    struct stat Status {};  // of Target, when it exists
};

// ResolveOutputPath — follows symbolic links at `path` to the file meant.
//
// A link in a sticky folder that everyone may write to (/tmp), belonging
// neither to the user nor to the folder's owner, is not followed: a planted
// link cannot redirect a program run by root onto another file.
// Throws: OutputPathError (ENOENT for an empty path, ELOOP after 40 links,
// the errno of a failing lstat, stat or readlink, or the refused link).
ResolvedOutputPath ResolveOutputPath(const std::string& path);

// The folder and the name of a path: "." for a bare name, "/" at the root.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace raumsonde
