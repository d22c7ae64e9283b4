/*
 * Finds the file an output path leads to: ResolveOutputPath follows symbolic links one at a time
 * with lstat and readlink, refuses links that the protected_symlinks rule would refuse, and stops
 * at the first non-link or at a missing name. LeadToSameFile compares two such results.
 */
#include "output_path.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace raumsonde {

// Splits at the last slash only, so "a/b/c" gives "a/b", "/c" gives "/" and "c" gives "."; "a/"
// gives "a", and NameOf then gives an empty name.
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

ResolvedOutputPath ResolveOutputPath(const std::string& path, uid_t user) {
    const auto fail = [](int error) { throw OutputPathError{error, {}}; };
    ResolvedOutputPath resolved;
    std::string& target = resolved.Target;
    struct stat& st = resolved.Status;
    target = path;
    for (int links = 0;; ++links) {
        if (target.empty()) fail(ENOENT);
        // lstat, not stat, so that the link itself is seen. A missing name ends the walk with
        // Exists false, because a file that does not exist yet is a valid output; any other errno
        // is thrown.
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) fail(errno);
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved.Exists = true;
            break;
        }
        if (links >= 40) fail(ELOOP);
        struct stat folder {};
        if (stat(ParentOf(target).c_str(), &folder) != 0) fail(errno);
        const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        if (shared && st.st_uid != user && st.st_uid != folder.st_uid) {
            throw OutputPathError{0, "Der symbolische Verweis '" + target +
                                         "' liegt in einem für alle beschreibbaren Ordner mit Sticky-Bit und gehört "
                                         "weder Ihnen noch dem Besitzer des Ordners; ihm wird nicht gefolgt"};
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) fail(errno);
        link.resize(static_cast<std::size_t>(n));
        // A relative link is read against the link's own folder: "/tmp/out" holding "data/x" gives
        // "/tmp/data/x", which the next pass examines afresh.
        target = !link.empty() && link.front() == '/' ? link : ParentOf(target) + "/" + link;
    }
    return resolved;
}

namespace {

// A file, or a name in a folder for one that does not exist yet.
struct Place {
    bool Found = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Name;  // empty for an existing file
};

// For a missing file, the place is its parent folder's device and inode plus the name. A failed
// walk or a failed stat of that folder leaves Found false.
Place PlaceOf(const std::string& path) {
    Place place;
    try {
        const ResolvedOutputPath resolved = ResolveOutputPath(path);
        struct stat st = resolved.Status;
        if (!resolved.Exists) {
            if (stat(ParentOf(resolved.Target).c_str(), &st) != 0) return place;
            place.Name = NameOf(resolved.Target);
        }
        place.Found = true;
        place.Device = st.st_dev;
        place.Inode = st.st_ino;
    } catch (const OutputPathError&) {
    }
    return place;
}

}  // namespace

bool LeadToSameFile(const std::string& a, const std::string& b) {
    const Place one = PlaceOf(a), other = PlaceOf(b);
    return one.Found && other.Found && one.Device == other.Device && one.Inode == other.Inode &&
           one.Name == other.Name;
}

}  // namespace raumsonde
