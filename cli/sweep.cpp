/*
 * Builds a sweep's launch list (every speed with the chosen Jupiter cases, then one shard's
 * stride), formats and parses its CSV lines, merges shard files into speed order, keeps an
 * append-only journal of finished lines, and runs pending launches on worker threads. RunSweep
 * first fills slots from the journal, checks that every remaining speed can start, then lets
 * workers pull indices from a shared atomic counter. Each finished line goes to the journal and
 * then to its slot in file order. A mutex and condition variable carry the done count, running
 * count and first failure back to the calling thread, which reports progress and turns `stop` into
 * a halt.
 */
#include "sweep.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "constants.h"
#include "errors.h"
#include "run.h"
#include "start_speed.h"

namespace raumsonde {

const char* const kSweepCsvHeader =
    "launch_speed,jupiter,steps,autopause_time_s,autopause_years,jupiter_closest_m,jupiter_closest_time_s,"
    "end_speed_m_s,end_sun_distance_m";

namespace {

// Number of comma-separated columns in kSweepCsvHeader; SweepFields rejects any line with a
// different count.
constexpr std::size_t kSweepFields = 9;

// German launch label used in every error that names a launch, e.g. speed text "11200" with
// Jupiter gives "Start mit 11200 m/s mit Jupiter".
std::string LaunchName(const Launch& launch) {
    return "Start mit " + launch.SpeedText + " m/s " + (launch.JupiterOn ? "mit" : "ohne") + " Jupiter";
}

// Where a line sorts: by the speed's value, then Jupiter first. The texts
// of a sweep have at most 18 significant digits, so distinct speeds stay
// distinct as extended values.
struct LineKey {
    Extended Speed;
    bool JupiterOn;
    bool operator<(const LineKey& o) const {
        if (Speed != o.Speed) return Speed < o.Speed;
        // At equal speed Jupiter-on sorts first, and two keys with the same speed and flag are
        // less than each other in neither direction, so the map treats them as one launch.
        return JupiterOn && !o.JupiterOn;
    }
};

// Accepts exactly "1" or "0"; on anything else `on` is left unchanged and the caller reports the
// line.
bool ReadJupiterField(const std::string& field, bool& on) {
    if (field != "1" && field != "0") return false;
    on = field == "1";
    return true;
}

// Splits on '\n' without the terminators; a trailing newline adds no empty last line, but an inner
// empty line stays: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> LinesOf(const std::string& contents) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        lines.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<Launch> AllLaunches(const SweepSettings& settings) {
    std::vector<Launch> launches;
    for (const std::string& speed : settings.Speeds) {
        if (settings.Jupiter != JupiterChoice::Off) launches.push_back({speed, true});
        if (settings.Jupiter != JupiterChoice::On) launches.push_back({speed, false});
    }
    return launches;
}

std::vector<Launch> ShardLaunches(const SweepSettings& settings) {
    std::vector<Launch> all = AllLaunches(settings);
    std::vector<Launch> mine;
    // Strided split: with 5 launches and ShardCount 2, shard 1 takes indices 0, 2, 4 and shard 2
    // takes 1, 3, so the shards together cover each launch once; Shard must be at least 1.
    for (std::size_t i = static_cast<std::size_t>(settings.Shard - 1); i < all.size();
         i += static_cast<std::size_t>(settings.ShardCount)) {
        mine.push_back(std::move(all[i]));
    }
    return mine;
}

std::string SweepLine(const Launch& launch, const HeadlessSummary& summary) {
    std::string line;
    AppendCsvText(line, launch.SpeedText);
    line += launch.JupiterOn ? ",1," : ",0,";
    line += std::to_string(summary.Steps);
    line += ',';
    // A negative AutoPauseStep means no auto-pause happened; both its columns stay empty, leaving
    // adjacent commas.
    if (summary.AutoPauseStep >= 0) {
        line += ExtendedText(summary.AutoPauseTime);
        line += ',';
        line += ExtendedText(summary.AutoPauseTime / SecondsPerJulianYear);
    } else {
        line += ',';
    }
    line += ',';
    // A non-finite closest distance means no approach was recorded; both approach columns are left
    // empty as well.
    if (IsFinite(summary.Closest.Distance)) {
        line += ExtendedText(summary.Closest.Distance);
        line += ',';
        line += ExtendedText(summary.Closest.Time);
    } else {
        line += ',';
    }
    line += ',';
    line += ExtendedText(summary.EndSpeed);
    line += ',';
    line += ExtendedText(summary.EndSunDistance);
    return line;
}

// A quote opens a quoted field only at the field's start; inside it a doubled quote is one literal
// quote and commas stay in the field, so "\"1,5\",0,..." gives a first field of 1,5.
std::vector<std::string> SweepFields(std::string_view line) {
    // Starts with one empty field, so a line without commas is one field and a trailing comma adds
    // an empty last field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // An unclosed quote or any count other than nine fields rejects the line, so callers may index
    // fields[0] and fields[1] without further checks.
    if (quoted || fields.size() != kSweepFields) {
        throw SweepError("'" + std::string(line) + "' ist keine Zeile eines Sweeps.");
    }
    return fields;
}

std::string MergeSweepFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    // Keyed by the parsed speed value rather than its text, so the output follows numeric order
    // even when texts sort differently as strings.
    std::map<LineKey, std::string> merged;
    for (const auto& [name, contents] : files) {
        const std::vector<std::string> lines = LinesOf(contents);
        // Each file must begin with the exact header line; an empty file has no lines and is
        // refused the same way.
        if (lines.empty() || lines.front() != kSweepCsvHeader) {
            throw SweepError("'" + name + "' ist keine Sweep-Datei: die erste Zeile ist nicht die Kopfzeile.");
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = SweepFields(lines[i]);
            LineKey key{};
            if (!ReadJupiterField(fields[1], key.JupiterOn)) {
                throw SweepError("'" + name + "', Zeile " + std::to_string(i + 1) + ": Jupiter ist weder 1 noch 0.");
            }
            // A speed text containing a comma was written with ',' as decimal separator and is
            // parsed with it; otherwise '.' is assumed.
            const char separator = fields[0].find(',') != std::string::npos ? ',' : '.';
            try {
                key.Speed = ReadStartSpeed(fields[0], separator);
            } catch (const SimError& e) {
                throw SweepError("'" + name + "', Zeile " + std::to_string(i + 1) + ": " + e.message());
            }
            // emplace keeps the first entry, so the second occurrence of a launch, within one file
            // or across files, is the one reported.
            if (!merged.emplace(key, lines[i]).second) {
                throw SweepError("'" + name + "': der " + LaunchName({fields[0], key.JupiterOn}) +
                                 " steht schon in einer anderen Zeile.");
            }
        }
    }
    // Line texts are copied unchanged; only their order and the single header are new.
    std::string out = kSweepCsvHeader;
    out += '\n';
    for (const auto& [key, line] : merged) {
        out += line;
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------

struct SweepJournal::Data {
    // Descriptor of the open journal; -1 until the constructor has opened it.
    int fd = -1;
    // Serialises Append calls from the worker threads.
    std::mutex mutex;
    // Lines read at load, keyed by exact speed text and Jupiter flag.
    std::map<std::pair<std::string, bool>, std::string> lines;
};

namespace {

// Speeds, Jupiter choice, shard and job count are not part of this line, so a journal is accepted
// by a run that differs in them; it then supplies only lines whose speed text and flag match
// exactly.
std::string JournalSettingsLine(const SweepSettings& settings) {
    std::string line = "#raumsonde-sim Sweep-Journal until=";
    line += settings.UntilAutoPause ? "autopause" : "horizon";
    line += " max_steps=" + std::to_string(settings.MaxSteps);
    line += " decimal_separator=";
    line += settings.DecimalSeparator;
    return line;
}

// Turns an errno value into its standard message text.
std::string SystemErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

SweepJournal::SweepJournal(const std::string& path, const SweepSettings& settings)
    : path_(path), data_(std::make_unique<Data>()) {
    const auto failure = [&](const std::string& why) {
        return SweepError("Fortsetzungsdatei '" + path + "': " + why);
    };
    // Every line goes to the end of the file, after whatever is there.
    data_->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    // A failed open ends construction here, with no descriptor left behind.
    if (data_->fd < 0) throw failure(SystemErrorText(errno));
    // A throwing constructor does not run the destructor, so the descriptor opened above must be
    // closed here before rethrowing.
    try {
        Load(settings);
    } catch (...) {
        ::close(data_->fd);
        throw;
    }
}

void SweepJournal::Load(const SweepSettings& settings) {
    const auto failure = [&](const std::string& why) {
        return SweepError("Fortsetzungsdatei '" + path_ + "': " + why);
    };
    std::string contents;
    char buffer[65536];
    // Reads the whole file from the start; O_APPEND sends later writes to the end whatever the
    // offset.
    for (;;) {
        const ssize_t n = ::read(data_->fd, buffer, sizeof buffer);
        if (n < 0) throw failure(SystemErrorText(errno));
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string expected = JournalSettingsLine(settings);
    // Nothing is changed in a file that is not this sweep's journal.
    const std::string first = contents.substr(0, contents.find('\n'));
    const bool firstComplete = contents.find('\n') != std::string::npos;
    // With a complete first line it must equal the settings line; a file without any newline
    // passes when it is a prefix of that line, including an empty file, e.g. a cut-short
    // "#raumsonde-sim Sweep-J" passes and is rewritten below.
    if (!(firstComplete ? first == expected : expected.rfind(contents, 0) == 0)) {
        // A settings line of this kind with other values gets a message showing both lines;
        // anything else is called no journal at all.
        if (first.rfind("#raumsonde-sim Sweep-Journal", 0) == 0) {
            throw failure("gehört zu einem Sweep mit anderen Einstellungen (\"" + first + "\", jetzt \"" + expected +
                          "\").");
        }
        throw failure("ist keine Fortsetzungsdatei eines Sweeps.");
    }
    // A line without its end was being written when the process died.
    const std::size_t complete = firstComplete ? contents.rfind('\n') + 1 : 0;
    if (complete != contents.size()) {
        if (::ftruncate(data_->fd, static_cast<off_t>(complete)) != 0) throw failure(SystemErrorText(errno));
        contents.resize(complete);
    }
    if (::lseek(data_->fd, 0, SEEK_END) < 0) throw failure(SystemErrorText(errno));
    // A new or emptied file gets the settings line first, before any result line.
    if (contents.empty()) {
        Append(expected);
        return;
    }
    const std::vector<std::string> lines = LinesOf(contents);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        bool jupiterOn = false;
        try {
            fields = SweepFields(lines[i]);
        } catch (const SweepError& e) {
            throw failure("Zeile " + std::to_string(i + 1) + ": " + e.what());
        }
        if (!ReadJupiterField(fields[1], jupiterOn)) {
            throw failure("Zeile " + std::to_string(i + 1) + ": Jupiter ist weder 1 noch 0.");
        }
        // A launch repeated in the journal keeps its last line.
        data_->lines[{fields[0], jupiterOn}] = lines[i];
    }
}

SweepJournal::~SweepJournal() {
    if (data_->fd >= 0) ::close(data_->fd);
}

// Lookup is by exact speed text, so the same value written differently is not found and its launch
// runs again.
const std::string* SweepJournal::Find(const Launch& launch) const {
    const auto it = data_->lines.find({launch.SpeedText, launch.JupiterOn});
    return it == data_->lines.end() ? nullptr : &it->second;
}

void SweepJournal::Append(const std::string& line) {
    const std::string text = line + '\n';
    // Lines from different threads are serialised, so their bytes never interleave in the file.
    const std::lock_guard lock(data_->mutex);
    // One write per line: a crash cuts at most the last line short.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(data_->fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal before writing anything is retried.
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes makes no progress, so it is reported as a full disk instead of
        // looping.
        if (n <= 0) {
            throw SweepError("Fortsetzungsdatei '" + path_ + "' kann nicht geschrieben werden: " +
                             SystemErrorText(n < 0 ? errno : ENOSPC));
        }
        // After a short write the loop continues from where it stopped.
        written += static_cast<std::size_t>(n);
    }
}

// ---------------------------------------------------------------------------

int AvailableProcessors() {
    cpu_set_t allowed;
    // Counts CPUs in this process's affinity mask, which can be fewer than the machine has;
    // hardware_concurrency may report 0, hence the floor of 1 in both cases.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

SweepOutcome RunSweep(const SweepSettings& settings, int jobs, SweepJournal* journal, const std::atomic<bool>& stop,
                      const std::function<void(std::size_t, std::size_t)>& progress) {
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
    // done starts at the journal count, so with 40 of 100 from the journal progress shows 40/100
    // before any run ends.
    std::size_t done = outcome.FromJournal;
    int running = 0;
    // launches.size() means no failure yet; any smaller value is the index of the failed launch.
    std::size_t failedAt = launches.size();
    std::string failure;
    std::atomic<std::size_t> next{0};
    // Raised by a failure or by `stop`; workers check it before taking a launch, and RunHeadless
    // gets it as its interrupt flag, so runs in progress end too.
    std::atomic<bool> halt{false};
    // At least one job and no more than launches to run: 8 jobs for 3 pending launches start 3
    // threads, and with nothing pending one thread starts and exits at once.
    jobs = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                     std::max<std::size_t>(todo.size(), 1)));

    const auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= todo.size() || halt.load()) break;
            const std::size_t i = todo[k];
            HeadlessOptions options;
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
            options.Interrupt = &halt;
            std::string line, error;
            try {
                const HeadlessSummary summary = RunHeadless(options, {});
                // An interrupted run leaves its slot empty, writes nothing to the journal and ends
                // this worker.
                if (summary.Interrupted) break;
                line = SweepLine(launches[i], summary);
                // The line reaches the journal before its slot, so a crash after this point still
                // keeps the result.
                if (journal) journal->Append(line);
            } catch (const SimError& e) {
                error = LaunchName(launches[i]) + ": " + e.message();
            } catch (const SweepError& e) {
                error = e.what();
            }
            const std::lock_guard lock(mutex);
            if (!error.empty()) {
                // The first launch in file order that failed is the one reported.
                if (i < failedAt) {
                    failedAt = i;
                    failure = error;
                }
                // One failure halts all workers, both through the loop check and through the runs'
                // Interrupt pointer.
                halt = true;
            } else {
                outcome.Lines[i] = std::move(line);
                ++done;
            }
            changed.notify_all();
            if (!error.empty()) break;
        }
        // Each worker lowers running exactly once on its way out; that is what lets the waiting
        // loop below end.
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    std::vector<std::thread> workers;
    {
        // running is set before any thread starts, so a worker finishing early cannot take it to
        // zero while others are still being created.
        const std::lock_guard lock(mutex);
        running = jobs;
    }
    for (int j = 0; j < jobs; ++j) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex);
            // With jobs 4 and the third thread failing to start, j is 2 and running drops by 2 to
            // the two threads that exist.
            running -= jobs - j;  // fewer threads than asked: the others take their launches
            break;
        }
    }
    // If no thread could be created, the calling thread does all the work itself; progress is then
    // reported once, after it is done.
    if (workers.empty()) {
        {
            const std::lock_guard lock(mutex);
            running = 1;
        }
        work();
    }
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // `stop` is read only here, so a signal takes effect after at most one 250 ms wait,
            // and halt then ends the runs.
            if (stop.load()) halt = true;
            const std::size_t shown = done;
            const bool finished = running == 0;
            // The lock is released around the callback, so workers are not blocked while progress
            // is drawn; the values shown were taken under it.
            lock.unlock();
            if (progress) progress(shown, launches.size());
            lock.lock();
            // The last call, made with running at zero, reports the final count before the loop
            // ends.
            if (finished) break;
            changed.wait_for(lock, std::chrono::milliseconds(250));
        }
    }
    for (std::thread& t : workers) t.join();
    // A failure wins over an interruption: the first failed launch in file order is thrown even if
    // `stop` was also set.
    if (!failure.empty()) throw SweepError(failure);
    // Any slot filled neither from the journal nor by a run marks the sweep as interrupted.
    outcome.Interrupted = done < launches.size();
    return outcome;
}

}  // namespace raumsonde
