/*
 * Answers node.h's questions from node's own process and os APIs, through EM_JS functions that run
 * in the module's JavaScript; the raumsonde::node wrappers only cast the returned ints to the
 * POSIX types.
 */
#include "node.h"

#include <emscripten.h>

namespace {

// Inside the module's own JavaScript: `fs`, `FS` (the C library's file
// table, whose streams know node's descriptor) and `ERRNO_CODES` are there.
EM_JS(int, NodeEffectiveUser, (), { return process.geteuid(); });
EM_JS(int, NodeEffectiveGroup, (), { return process.getegid(); });
EM_JS(int, NodeUmask, (), { return process.umask(); });
// Where availableParallelism is missing, the fallback counts every CPU and ignores affinity.
EM_JS(int, NodeProcessors, (), {
    const os = require("os");
    return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
});
// Takes the first of LC_ALL, LC_NUMERIC and LANG that is set, then drops the encoding and modifier
// and turns underscores into hyphens. For example, "de_DE.UTF-8" becomes "de-DE", whose 1.5 is
// formatted with "," and gives 44; an empty tag, C or POSIX gives 46 ('.').
EM_JS(int, NodeDecimalSeparator, (), {
    const env = process.env;
    const locale = env.LC_ALL || env.LC_NUMERIC || env.LANG || "";
    const tag = locale.replace(/[.@].*/, "").replace(/_/g, "-");
    if (tag === "" || tag === "C" || tag === "POSIX") return 46;
    try {
        const decimal = new Intl.NumberFormat(tag).formatToParts(1.5).find(part => part.type === "decimal");
        return decimal && decimal.value === "," ? 44 : 46;
    } catch (e) {
        // An unknown locale tag makes Intl throw, and the result falls back to '.'.
        return 46;
    }
});
EM_JS(int, NodeSync, (int fd), {
    try {
        fs.fsyncSync(FS.getStream(fd).nfd);
        return 0;
    } catch (e) {
        // Node's error code name is mapped to emscripten's errno number; an error without a known
        // code reports EIO.
        return (e.code && ERRNO_CODES[e.code]) || ERRNO_CODES.EIO;
    }
});
EM_JS(void, NodeHoldSignals, (), {
    for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => {});
});

}  // namespace

namespace raumsonde::node {

uid_t EffectiveUser() { return static_cast<uid_t>(NodeEffectiveUser()); }
gid_t EffectiveGroup() { return static_cast<gid_t>(NodeEffectiveGroup()); }
mode_t Umask() { return static_cast<mode_t>(NodeUmask()); }
int Processors() { return NodeProcessors(); }
char DecimalSeparator() { return static_cast<char>(NodeDecimalSeparator()); }
int Sync(int fd) { return NodeSync(fd); }
void HoldSignals() { NodeHoldSignals(); }

}  // namespace raumsonde::node
