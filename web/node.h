// What the runner for node asks of node itself, where emscripten's C
// library has only a stand-in: the user's ids and umask, the locale's
// decimal separator, fsync, and the signals during the commit.
#pragma once

#include <sys/types.h>

namespace raumsonde::node {

uid_t EffectiveUser();
gid_t EffectiveGroup();
mode_t Umask();
// The processors this process may use (its affinity counted, where node
// knows it).
int Processors();
// ',' or '.', as the desktop runner takes it from the locale (LC_ALL,
// LC_NUMERIC, LANG): the locale's own separator, '.' for C and POSIX.
char DecimalSeparator();
// fsync of a descriptor the C library opened; 0, or the errno value.
int Sync(int fd);
// From now on SIGINT, SIGTERM and SIGHUP no longer end the process: they
// wait for the event loop, which the runner never returns to. For the
// moments the files are put in place.
void HoldSignals();

}  // namespace raumsonde::node
