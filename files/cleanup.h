// The one owner of SIGINT, SIGTERM and SIGHUP in this process, and of the
// named temporary files those signals must not leave behind.
//
// By default each of the three signals removes every recorded temporary file
// and ends the process by that signal. Inside a StopOnSignals scope it is
// only noted instead, for long work (a sweep) to wind down by itself. A
// signal the process was started to ignore (nohup) stays ignored.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "temp_name.h"

namespace raumsonde {

// Installs the handlers once (SIGPIPE and SIGXFSZ are then ignored: a reader
// that went away or a size limit is a write error to report) and removes the
// recorded names at exit too. Called by whatever records names.
void InstallCleanup();

// The longest file name the file system of the folder `dir` takes.
std::size_t NameMaxOf(int dir);

// A named temporary file in the folder `dir` (a descriptor), recorded for the
// handler; the slot returned is kNoTempSlot when the registry is full.
inline constexpr std::size_t kNoTempSlot = 64;
std::size_t RecordTempName(int dir, const std::string& name);
void ForgetTempName(std::size_t slot);

// Holds the three signals back for its lifetime, while the files are between
// two consistent states; one that came meanwhile is acted on at the end.
class HoldSignals {
public:
    HoldSignals();
    ~HoldSignals();
    // The files are changed for good: a signal held now is dropped, and from
    // now on the three signals no longer end the process, which has only to
    // report and exit. Its exit code then tells what happened to the files.
    void Settle();
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;
};

// While it lives, the three signals are noted instead of ending the process.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // Set once a signal has come; for the work to poll.
    static const std::atomic<bool>& Requested();
    // The signal that came, 0 if none.
    static int Signal();
};

}  // namespace raumsonde
