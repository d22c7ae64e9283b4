// Preloaded into raumsonde-sim by cli_hostile_test.sh: refuses unnamed
// temporary files (O_TMPFILE) the way NFS or vfat do, so that QSaveFile falls
// back to a named temporary file beside the target, the case in which a
// failed run could leave a stray file behind.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Told on stderr, so the test can see that the shim was in effect.
void Refuse() {
    static const char note[] = "no-tmpfile-shim: refused O_TMPFILE\n";
    (void)!write(2, note, sizeof note - 1);
    errno = EOPNOTSUPP;
}

bool WantsUnnamedFile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

int ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || WantsUnnamedFile(flags) ? va_arg(args, int) : 0;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    if (WantsUnnamedFile(flags)) {
        Refuse();
        return -1;
    }
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    if (WantsUnnamedFile(flags)) {
        Refuse();
        return -1;
    }
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = ModeOf(flags, args);
    va_end(args);
    if (WantsUnnamedFile(flags)) {
        Refuse();
        return -1;
    }
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return next(dir, path, flags, mode);
}

}  // extern "C"
