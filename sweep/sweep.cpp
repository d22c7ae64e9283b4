#include "sweep.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "errors.h"
#include "recorded_run.h"
#include "run.h"

namespace raumsonde {

int AvailableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

SweepOutcome RunSweep(const SweepSettings& settings, int jobs, SweepJournal* journal, const std::atomic<bool>& stop,
                      const std::function<void(std::size_t, std::size_t)>& progress, const LaunchRunner& run) {
    const std::vector<Launch> launches = ShardLaunches(settings);
    SweepOutcome outcome;
    outcome.Lines.resize(launches.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < launches.size(); ++i) {
        if (const std::string* line = journal ? journal->Find(launches[i]) : nullptr) {
            outcome.Lines[i] = *line;
            ++outcome.FromJournal;
        } else {
            todo.push_back(i);
        }
    }
    // A speed that cannot even start fails now, not hours into the sweep.
    for (const std::size_t i : todo) {
        try {
            PrepareStart(launches[i].SpeedText, settings.DecimalSeparator);
        } catch (const SimError& e) {
            throw SweepError(LaunchName(launches[i]) + ": " + e.message());
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = outcome.FromJournal;
    int running = 0;
    // The first launch in file order that failed so far; none starts after
    // it, and each launch has its own interrupt, so that one after it stops
    // while one before it runs on (and may fail first).
    std::size_t failedAt = launches.size();
    std::string failure;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> halt{false};
    const std::unique_ptr<std::atomic<bool>[]> interrupt(new std::atomic<bool>[launches.size()]);
    for (std::size_t i = 0; i < launches.size(); ++i) interrupt[i] = false;
    // Called with the mutex held.
    const auto interruptFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < launches.size(); ++i) interrupt[i] = true;
    };
    jobs = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                     std::max<std::size_t>(todo.size(), 1)));

    const auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= todo.size() || halt.load()) break;
            const std::size_t i = todo[k];
            {
                const std::lock_guard lock(mutex);
                if (i > failedAt) break;
            }
            RunOptions options;
            options.SpeedText = launches[i].SpeedText;
            options.JupiterOn = launches[i].JupiterOn;
            options.DecimalSeparator = settings.DecimalSeparator;
            options.MaxSteps = settings.MaxSteps;
            options.UntilAutoPause = settings.UntilAutoPause;
            // Never a producer thread beside a sweep's runs: a sweep keeps
            // every processor it is given stepping a launch of its own (or
            // shares them with other shards), and a producer would take its
            // time from one of them. --jobs N is then N processors, no more.
            options.ComputeAhead = false;
            options.Interrupt = &interrupt[i];
            std::string line, error;
            try {
                const RunSummary summary = run ? run(options) : RecordRun(options);
                if (summary.Interrupted) break;
                line = SweepLine(launches[i], summary);
                if (journal) journal->Append(line);
            } catch (const SimError& e) {
                error = LaunchName(launches[i]) + ": " + e.message();
            } catch (const SweepError& e) {
                error = e.what();
            }
            const std::lock_guard lock(mutex);
            if (!error.empty()) {
                if (i < failedAt) {
                    failedAt = i;
                    failure = error;
                    interruptFrom(i + 1);
                }
            } else {
                outcome.Lines[i] = std::move(line);
                ++done;
            }
            changed.notify_all();
            if (!error.empty()) break;
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(mutex);
        running = jobs;
    }
    for (int j = 0; j < jobs; ++j) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex);
            running -= jobs - j;  // fewer threads than asked: the others take their launches
            break;
        }
    }
    if (workers.empty()) {
        {
            const std::lock_guard lock(mutex);
            running = 1;
        }
        work();
    }
    {
        std::unique_lock lock(mutex);
        std::size_t reported = outcome.FromJournal;
        bool first = true;
        for (;;) {
            if (stop.load() && !halt.load()) {
                halt = true;
                interruptFrom(0);
            }
            const std::size_t now = done;
            const bool finished = running == 0;
            lock.unlock();
            if (progress) {
                // Every count in turn, however many launches finished while
                // this thread waited: what a log shows then depends on the
                // launches done, not on how often this thread got to run.
                if (first || reported == now) progress(reported, launches.size());
                while (reported < now) progress(++reported, launches.size());
                first = false;
            }
            lock.lock();
            if (finished) break;
            changed.wait_for(lock, std::chrono::milliseconds(250));
        }
    }
    for (std::thread& t : workers) t.join();
    if (!failure.empty()) throw SweepError(failure);
    outcome.Interrupted = done < launches.size();
    return outcome;
}

}  // namespace raumsonde
