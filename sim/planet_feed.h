// Planet positions computed ahead on a second processor core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "planets.h"

namespace raumsonde {

// Away from Earth every step is 32 s long, so the times of the coming steps
// are known in advance: T, T + 32, T + 64, ... Their planet positions depend
// only on the time and the run's phases (the sines and cosines are correctly
// rounded, so any path gives the same bits), and they cost about as much as
// the rest of a step. A producer thread computes them ahead into a ring; the
// stepping thread takes an entry only when its time equals the step's own
// time exactly, and otherwise computes the positions itself (1-s steps, a
// new run, a producer that has fallen behind). Either way a step gets the
// same bits, and the stepping thread never waits for the producer.
//
// One feed serves the process, one thread at a time: a thread that finds it
// taken computes every position itself. The producer is started at the first
// stretch of long steps, and only where the process may run on two
// processors: on one it would only take time from the stepping thread. It
// parks when it has nothing to do, and is stopped when the process exits.
class PlanetFeed {
    struct Entry {
        double Time;  // NaN where the time is no double: never matches
        PlanetPositions Planets;
    };

public:
    // The feed held by the stepping thread for one stretch of steps between
    // two calls to the host. Where the feed is not used (`use` false, or
    // another thread holds it) the reader takes nothing.
    class Reader {
    public:
        Reader(bool use, double earthPhase, double jupiterPhase);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // The positions at `time`, or nullptr when the caller has to compute
        // them. The pointer stays good until the next call.
        const PlanetPositions* Take(Extended time) {
            if (next_ != end_ && next_->Time == time) return &(next_++)->Planets;
            return feed_ != nullptr ? feed_->Miss(*this, time) : nullptr;
        }

    private:
        friend class PlanetFeed;
        PlanetFeed* feed_ = nullptr;
        const Entry* next_ = nullptr;  // the reader's place in the published entries
        const Entry* end_ = nullptr;
    };

    // The positions ahead belong to one run's clock: a run holds a scope, so
    // that its start and its end, however it ends, drop what was computed
    // ahead and park the producer.
    class RunScope {
    public:
        RunScope() { Drop(); }
        ~RunScope() { Drop(); }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
    };

    // How many steps in this process took their positions from the feed.
    static std::uint64_t Served();

private:
    // Ring geometry, in entries. The producer hands over a chunk at a time;
    // the reader gives back a block at a time.
    static constexpr std::uint64_t kChunk = 256;
    static constexpr std::uint64_t kBlock = 4096;
    static constexpr std::uint64_t kRing = 4 * kBlock;
    // Steps between the reader's time and where a new request starts: the
    // reader covers them itself while the producer wakes up.
    static constexpr std::uint64_t kLead = 512;

    PlanetFeed() = default;
    ~PlanetFeed();
    static PlanetFeed& Instance();
    static void Drop();

    // The reader's side; called only by the thread that holds the lease.
    const PlanetPositions* Miss(Reader& reader, Extended time);
    bool Refill(Reader& reader);
    void Follow(Reader& reader, Extended time);
    bool Ahead(const Reader& reader, Extended time) const;
    void Request(Reader& reader, Extended start);
    void Cancel();
    void CountServed(const Reader& reader);

    // The producer thread.
    void Produce();

    // Shared with the producer, under mutex_ (published_ and readerTime_
    // are read without it).
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool active_ = false;
    std::uint64_t generation_ = 0;   // one per request: the producer drops work of an earlier one
    Extended start_ = 0;             // the request: times start_, start_ + 32, ...
    double earthPhase_ = 0, jupiterPhase_ = 0;
    std::uint16_t controlWord_ = 0;
    std::uint64_t released_ = 0;     // entries before this index may be overwritten
    alignas(64) std::atomic<std::uint64_t> published_{0};  // entries before this index are written
    alignas(64) std::atomic<double> readerTime_{0};        // where the reader is: a producer behind it skips ahead
    std::unique_ptr<Entry[]> ring_;
    std::thread producer_;

    // The reader's side, owned by whoever holds the lease.
    alignas(64) std::atomic<bool> leased_{false};
    bool broken_ = false;     // no producer could be started: compute everything inline
    bool requested_ = false;  // the producer works for this reader's phases and control word
    bool following_ = false;  // this stretch of long steps was checked against the request
    double readerEarthPhase_ = 0, readerJupiterPhase_ = 0;
    Extended lastMiss_ = -1;  // time of the last step the reader computed itself
    std::uint64_t segmentIndex_ = 0;   // index of the entry at segmentStart_
    const Entry* segmentStart_ = nullptr;
    const Entry* savedNext_ = nullptr;  // the reader's place between two readers
    const Entry* savedEnd_ = nullptr;
    const Entry* counted_ = nullptr;    // entries taken before this one are counted in served_
    std::atomic<std::uint64_t> served_{0};
};

}  // namespace raumsonde
