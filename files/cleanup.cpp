#include "cleanup.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace raumsonde {

namespace {

// Named temporary files, known to the signal handler. The handler may only
// read plain memory and call unlinkat(), so the names live in fixed slots.
struct TempName {
    std::atomic<int> Used{0};
    int Dir = -1;
    char Name[NAME_MAX + 1] = {};
};
std::array<TempName, kNoTempSlot> g_tempNames;

// While the files are between two consistent states (a name created but not
// yet recorded, files swapped halfway), a signal is held back and acted on
// after.
std::atomic<int> g_holding{0};
std::atomic<int> g_heldSignal{0};
// Once the files are changed for good, a signal could only make the exit
// code lie about them: it is ignored.
std::atomic<bool> g_settled{false};
// Inside a StopOnSignals scope a signal is only noted.
std::atomic<int> g_noting{0};
std::atomic<int> g_notedSignal{0};
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free flags");

void RemoveTempNames() {
    for (TempName& slot : g_tempNames) {
        if (slot.Used.load() != 0) unlinkat(slot.Dir, slot.Name, 0);
    }
}

void DieBy(int signal) {
    RemoveTempNames();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

extern "C" void OnSignal(int signal) {
    if (g_settled.load()) return;
    if (g_noting.load() != 0) {
        g_notedSignal.store(signal);
        g_stopRequested.store(true);
        return;
    }
    if (g_holding.load() != 0) {
        g_heldSignal.store(signal);
        return;
    }
    DieBy(signal);
}

void RemoveTempNamesAtExit() { RemoveTempNames(); }

}  // namespace

void InstallCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // nohup and the like: the user wants it ignored
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    // A reader that went away or a file-size limit are write errors to
    // report, not deaths that leave files half swapped.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::atexit(RemoveTempNamesAtExit);
}

std::size_t NameMaxOf(int dir) {
    const long limit = fpathconf(dir, _PC_NAME_MAX);
    return limit > 0 && limit < NAME_MAX ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::size_t RecordTempName(int dir, const std::string& name) {
    for (std::size_t i = 0; i < g_tempNames.size(); ++i) {
        TempName& slot = g_tempNames[i];
        if (slot.Used.load() != 0) continue;
        slot.Dir = dir;
        std::memcpy(slot.Name, name.c_str(), name.size() + 1);
        slot.Used.store(1);
        return i;
    }
    return kNoTempSlot;
}

void ForgetTempName(std::size_t slot) {
    if (slot < g_tempNames.size()) g_tempNames[slot].Used.store(0);
}

HoldSignals::HoldSignals() { g_holding.fetch_add(1); }

HoldSignals::~HoldSignals() {
    if (g_holding.fetch_sub(1) == 1) {
        if (const int signal = g_heldSignal.exchange(0); signal != 0 && !g_settled.load()) DieBy(signal);
    }
}

void HoldSignals::Settle() { g_settled.store(true); }

StopOnSignals::StopOnSignals() {
    InstallCleanup();
    g_notedSignal.store(0);
    g_stopRequested.store(false);
    g_noting.fetch_add(1);
}

StopOnSignals::~StopOnSignals() { g_noting.fetch_sub(1); }

const std::atomic<bool>& StopOnSignals::Requested() { return g_stopRequested; }

int StopOnSignals::Signal() { return g_notedSignal.load(); }

}  // namespace raumsonde
