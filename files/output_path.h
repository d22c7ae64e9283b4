// Where an output path leads: symbolic links followed the way the kernel's
// protected_symlinks rule allows.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace raumsonde {

// A failure with its German message for the user.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How every runner says that an output cannot be written: `kind` names it
// ("Ausgabedatei"), `reason` says why (without the closing full stop).
inline std::string CannotWrite(const std::string& kind, const std::string& path, const std::string& reason) {
    return kind + " '" + path + "' kann nicht geschrieben werden: " + reason;
}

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
// neither to the user (`user`, the effective user id) nor to the folder's
// owner, is not followed: a planted link cannot redirect a program run by
// root onto another file.
// Throws: OutputPathError (ENOENT for an empty path, ELOOP after 40 links,
// the errno of a failing lstat, stat or readlink, or the refused link).
ResolvedOutputPath ResolveOutputPath(const std::string& path, uid_t user = geteuid());

// Whether two paths lead to the same file as ResolveOutputPath follows them:
// the same file where both exist, the same name in the same folder where
// neither does yet. A path that cannot be followed leads to no other's file.
bool LeadToSameFile(const std::string& a, const std::string& b);

// The folder and the name of a path: "." for a bare name, "/" at the root.
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace raumsonde
