#include "planet_feed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <system_error>
#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>
#else
#include <sched.h>
#endif

namespace raumsonde {

namespace {

bool SameBits(double a, double b) { return __builtin_bit_cast(std::uint64_t, a) == __builtin_bit_cast(std::uint64_t, b); }

// A producer pays only with a processor of its own: on one CPU it would
// take its time from the stepping thread.
bool SecondProcessorAvailable() {
#if defined(__EMSCRIPTEN_PTHREADS__)
    return emscripten_num_logical_cores() >= 2;
#elif defined(__EMSCRIPTEN__)
    return false;  // a build without threads: the stepping thread computes every position itself
#else
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    return CPU_COUNT(&allowed) >= 2;
#endif
}

}  // namespace

PlanetFeed& PlanetFeed::Instance() {
    static PlanetFeed feed;
    return feed;
}

PlanetFeed::~PlanetFeed() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (producer_.joinable()) producer_.join();
}

std::uint64_t PlanetFeed::Served() { return Instance().served_.load(std::memory_order_relaxed); }

PlanetFeed::Reader::Reader(bool use, double earthPhase, double jupiterPhase) {
    if (!use) return;
    PlanetFeed& feed = Instance();
    if (feed.leased_.exchange(true, std::memory_order_acquire)) return;
    if (feed.broken_) {
        feed.leased_.store(false, std::memory_order_release);
        return;
    }
    // Positions computed for other phases or under another control word
    // (a host may change either between two stretches) are of no use.
    if (feed.requested_ &&
        (!SameBits(earthPhase, feed.readerEarthPhase_) || !SameBits(jupiterPhase, feed.readerJupiterPhase_) ||
         X87ControlWord() != feed.controlWord_)) {
        feed.Cancel();
    }
    feed.readerEarthPhase_ = earthPhase;
    feed.readerJupiterPhase_ = jupiterPhase;
    feed_ = &feed;
    next_ = feed.savedNext_;
    end_ = feed.savedEnd_;
}

PlanetFeed::Reader::~Reader() {
    if (feed_ == nullptr) return;
    feed_->CountServed(*this);
    feed_->savedNext_ = next_;
    feed_->savedEnd_ = end_;
    feed_->leased_.store(false, std::memory_order_release);
}

void PlanetFeed::Drop() {
    PlanetFeed& feed = Instance();
    if (feed.leased_.exchange(true, std::memory_order_acquire)) return;  // another thread's run owns it
    if (feed.requested_) feed.Cancel();
    feed.leased_.store(false, std::memory_order_release);
}

void PlanetFeed::CountServed(const Reader& reader) {
    if (reader.next_ != counted_) served_.fetch_add(static_cast<std::uint64_t>(reader.next_ - counted_), std::memory_order_relaxed);
    counted_ = reader.next_;
}

// The slow path of Take: catch up with the producer, and when the run is in
// a stretch of long steps make sure the producer works on the times ahead.
const PlanetPositions* PlanetFeed::Miss(Reader& reader, Extended time) {
    CountServed(reader);
    for (;;) {
        // Entries for times the reader has already stepped through itself.
        while (reader.next_ != reader.end_ && reader.next_->Time < time) ++reader.next_;
        if (reader.next_ != reader.end_ || !Refill(reader)) break;
    }
    counted_ = reader.next_;
    if (reader.next_ != reader.end_ && reader.next_->Time == time) return &(reader.next_++)->Planets;
    Follow(reader, time);
    return nullptr;
}

// Moves the reader on to entries published since it last looked, giving
// back the blocks it has finished with. False when there are none.
bool PlanetFeed::Refill(Reader& reader) {
    if (!requested_) return false;
    const std::uint64_t index = segmentIndex_ + static_cast<std::uint64_t>(reader.next_ - segmentStart_);
    const std::uint64_t finished = index - index % kBlock;
    if (finished > released_) {
        {
            const std::lock_guard lock(mutex_);
            released_ = finished;
        }
        wake_.notify_one();
    }
    const std::uint64_t published = published_.load(std::memory_order_acquire);
    if (published <= index) return false;
    const std::uint64_t ringStart = index - index % kRing;
    segmentIndex_ = index;
    segmentStart_ = reader.next_ = &ring_[index - ringStart];
    reader.end_ = &ring_[std::min(published, ringStart + kRing) - ringStart];
    return true;
}

// Called for each step the reader computes itself. Two such steps 32 s
// apart mean long steps; unless the producer's times lie ahead on the
// reader's own sequence of times, it is sent there.
void PlanetFeed::Follow(Reader& reader, Extended time) {
    readerTime_.store(static_cast<double>(time), std::memory_order_relaxed);
    const bool longSteps = time == lastMiss_ + LongStep;
    lastMiss_ = time;
    if (!longSteps) {
        following_ = false;
        return;
    }
    if (following_) return;
    following_ = true;
    if (!Ahead(reader, time)) Request(reader, LongStep * Extended(kLead) + time);
}

// Whether the producer's times are the reader's own times to come, or will
// be once a producer behind the reader has skipped ahead: on the same 32-s
// sequence, and not so far ahead that the reader would spend long stepping
// towards them on its own.
bool PlanetFeed::Ahead(const Reader& reader, Extended time) const {
    if (!requested_) return false;
    const Extended nearest = reader.next_ != reader.end_ ? Extended(reader.next_->Time) : start_;
    if (nearest - time > LongStep * Extended(kRing)) return false;
    const Extended steps = (start_ - time) / LongStep;
    return steps == Extended(TruncToInt64(steps));
}

void PlanetFeed::Request(Reader& reader, Extended start) {
    if (!ring_) {
        if (!SecondProcessorAvailable()) {
            broken_ = true;
            return;
        }
        try {
            ring_ = std::make_unique<Entry[]>(kRing);
            producer_ = std::thread([this] { Produce(); });
        } catch (const std::bad_alloc&) {
            broken_ = true;
        } catch (const std::system_error&) {
            broken_ = true;
        }
        if (broken_) {
            ring_.reset();
            return;
        }
    }
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        active_ = true;
        start_ = start;
        earthPhase_ = readerEarthPhase_;
        jupiterPhase_ = readerJupiterPhase_;
        controlWord_ = X87ControlWord();
        released_ = 0;
        published_.store(0, std::memory_order_relaxed);
    }
    wake_.notify_one();
    requested_ = true;
    segmentIndex_ = 0;
    segmentStart_ = reader.next_ = reader.end_ = counted_ = ring_.get();
}

void PlanetFeed::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        active_ = false;
    }
    requested_ = false;
    following_ = false;
    savedNext_ = savedEnd_ = counted_ = nullptr;
}

void PlanetFeed::Produce() {
    std::unique_lock lock(mutex_);
    std::uint64_t generation = generation_ - 1;  // forces taking up the request at hand
    Extended next = 0;
    std::uint64_t written = 0;
    SinCosPairStream::Orbit orbit[2];
    SinCosPairStream streams;
    double times[kChunk];
    double xy[kChunk][4];
    for (;;) {
        wake_.wait(lock, [&] {
            return quit_ ||
                   (active_ && (generation != generation_ || (written < released_ + kRing && next <= TimeHorizon)));
        });
        if (quit_) return;
        if (generation != generation_) {
            generation = generation_;
            next = start_;
            written = 0;
            PlanetOrbits(earthPhase_, jupiterPhase_, orbit);
            // The bits depend on it: compute as the stepping thread does.
            SetX87ControlWord(controlWord_);
            continue;
        }
        // A reader that got past our next time has computed those steps
        // itself: go on a little ahead of it, on the same sequence.
        const Extended readerTime = readerTime_.load(std::memory_order_relaxed);
        if (next <= readerTime) {
            // Whole steps behind (the quotient is not negative: truncation floors it).
            const Extended behind = Extended(TruncToInt64((readerTime - next) / LongStep));
            next += LongStep * (behind + Extended(1 + kChunk));
            if (!(next <= TimeHorizon)) continue;
        }
        const std::uint64_t count = std::min(kChunk, released_ + kRing - written);
        lock.unlock();

        streams.Orbits(orbit, next, LongStep, static_cast<int>(count), times, xy);
        Extended time = next;
        std::uint64_t made = 0;
        while (made < count && time <= TimeHorizon) {
            Entry& entry = ring_[(written + made) % kRing];
            entry.Time = times[made];
            entry.Planets = {xy[made][0], xy[made][1], xy[made][2], xy[made][3]};
            time = LongStep + time;
            ++made;
        }

        lock.lock();
        if (generation != generation_) continue;  // the reader moved on meanwhile
        written += made;
        next = time;
        published_.store(written, std::memory_order_release);
    }
}

}  // namespace raumsonde
