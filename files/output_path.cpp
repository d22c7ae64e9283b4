#include "output_path.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace raumsonde {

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

ResolvedOutputPath ResolveOutputPath(const std::string& path) {
    const auto fail = [](int error) { throw OutputPathError{error, {}}; };
    ResolvedOutputPath resolved;
    std::string& target = resolved.Target;
    struct stat& st = resolved.Status;
    target = path;
    for (int links = 0;; ++links) {
        if (target.empty()) fail(ENOENT);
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
        if (shared && st.st_uid != geteuid() && st.st_uid != folder.st_uid) {
            throw OutputPathError{0, "Der symbolische Verweis '" + target +
                                         "' liegt in einem für alle beschreibbaren Ordner mit Sticky-Bit und gehört "
                                         "weder Ihnen noch dem Besitzer des Ordners; ihm wird nicht gefolgt"};
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) fail(errno);
        link.resize(static_cast<std::size_t>(n));
        target = !link.empty() && link.front() == '/' ? link : ParentOf(target) + "/" + link;
    }
    return resolved;
}

}  // namespace raumsonde
