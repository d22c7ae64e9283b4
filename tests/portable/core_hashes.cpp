// Hashes of what the model computes, for comparing two builds bit for bit:
// the native one (x87) and the WebAssembly one (software binary80). Each
// line is "name hash"; tools/web.sh runs both and compares the lines.
//
//   core_hashes [SCALE]   (SCALE multiplies the counts; default 1)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar.h"
#include "decimal.h"
#include "extended_operands.h"
#include "format_fixed.h"
#include "start_speed.h"
#include "step.h"

namespace {

using namespace raumsonde;
using testing::OperandRandom;

// FNV-1a over what a value is made of.
class Hash {
public:
    // Feeds the eight bytes low byte first by shifting, so the hash depends only on the value and
    // not on how the host lays it out in memory.
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h_ = (h_ ^ (v & 0xff)) * 0x100000001b3ull;
    }
    // Hashes the significand and the sign-and-exponent as two words rather than the object's
    // bytes, so whatever storage the type has beyond its 80 bits never enters the hash.
    void Add(Extended x) {
        Add(x.Significand());
        Add(static_cast<std::uint64_t>(x.SignExponent()));
    }
    // Hashes the raw bit pattern, so 0.0 and -0.0 give different hashes.
    void Add(double d) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof d);
        __builtin_memcpy(&bits, &d, sizeof d);
        Add(bits);
    }
    // The length is added after the bytes, so adding "ab" then "c" and adding "a" then "bc" give
    // different hashes.
    void Add(const std::string& text) {
        for (const char c : text) h_ = (h_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        Add(static_cast<std::uint64_t>(text.size()));
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// The count is printed with the hash, so lines from runs with different SCALE values never compare
// equal.
void Print(const char* name, long count, const Hash& h) {
    std::printf("%s %ld %016llx\n", name, count, static_cast<unsigned long long>(h.Value()));
}

void Arithmetic(long pairs) {
    for (const testing::OperandClass c : testing::kOperandClasses) {
        // Each operand class gets its own seed, so every class draws a fixed stream of its own in
        // both builds.
        OperandRandom r(static_cast<std::uint64_t>(c) + 1);
        Hash h;
        for (long i = 0; i < pairs; ++i) {
            const auto [ba, bb] = testing::DrawPair(r, c);
            const Extended a = Extended::FromBits(ba.SignExponent, ba.Significand);
            const Extended b = Extended::FromBits(bb.SignExponent, bb.Significand);
            h.Add(a + b);
            h.Add(a - b);
            h.Add(a * b);
            h.Add(a / b);
            h.Add(Sqrt(a));
            // Packs the six comparison results into bits 0 to 5; for a < b that is 1 | 2 | 8 = 11.
            h.Add(static_cast<std::uint64_t>((a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 |
                                             (a >= b) << 5));
            h.Add(static_cast<double>(a));
            h.Add(static_cast<std::uint64_t>(RoundToInt64(a)));
            h.Add(static_cast<std::uint64_t>(TruncToInt64(a)));
            // The double is made from a random bit pattern, so it can be any value the pattern
            // encodes.
            const std::uint64_t doubleBits = testing::DrawDoubleBits(r);
            double d;
            __builtin_memcpy(&d, &doubleBits, sizeof d);
            h.Add(Extended(d));
            h.Add(Extended(testing::DrawInteger(r)));
        }
        Print((std::string("arithmetic/") + testing::NameOf(c)).c_str(), pairs, h);
    }
}

void Decimal(long count) {
    OperandRandom r(10);
    Hash reading, printing, fixed;
    for (long i = 0; i < count; ++i) {
        // Builds texts such as "-1,23e-17". With 3 digits and point 1 the loop writes '1', then
        // ',', then '2' and '3'. When point equals digits, k never reaches it and no comma is
        // written.
        std::string text = r.Below(2) == 0 ? "-" : "";
        const int digits = r.Between(1, 30);
        const int point = r.Below(digits + 1);
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += ',';
            text += static_cast<char>('0' + r.Below(10));
        }
        if (r.Below(2) == 0) text += "e" + std::to_string(r.Between(-4960, 4940));
        // A failure hashes the message text, so both builds must fail on the same inputs with the
        // same words.
        try {
            reading.Add(ReadStartSpeed(text, ','));
        } catch (const SimError& e) {
            reading.Add(e.message());
        }
        const auto [a, b] = testing::DrawPair(r, r.Below(2) == 0 ? testing::OperandClass::FullRange
                                                                   : testing::OperandClass::Step);
        const Extended x = Extended::FromBits(a.SignExponent, a.Significand);
        printing.Add(FormatGeneral(x, 21));
        // Two declarators are initialised in order, which function arguments are not. That keeps
        // both builds drawing precision before decimals.
        const int precision = r.Between(2, 18), decimals = r.Between(0, 18);  // in this order
        fixed.Add(FormatFixed(x, precision, decimals, r.Below(2) == 0 ? ',' : '.'));
    }
    Print("decimal/reading", count, reading);
    Print("decimal/printing", count, printing);
    Print("decimal/fixed", count, fixed);
}

void Calendar(long count) {
    OperandRandom r(11);
    Hash h;
    for (long i = 0; i < count; ++i) {
        // The top 53 bits of Next() scaled by 2^-53 lie in [0, 1). The factor and the offset then
        // give Julian days in [-0.5, 11999999.5).
        const double jd = static_cast<double>(r.Next() >> 11) * 0x1p-53 * 12000000.0 - 0.5;
        const CalendarDate date = JulianDayToDate(jd);
        h.Add(static_cast<std::uint64_t>(date.Day));
        // Month goes in the high 32 bits and the year's 32-bit pattern in the low ones, so
        // negative years still hash.
        h.Add(static_cast<std::uint64_t>(date.Month) << 32 | static_cast<std::uint32_t>(date.Year));
    }
    Print("calendar", count, h);
}

// The probe launched as preset 1 is, past planets that move on circles by
// an exact rotation in double (the same on every IEEE machine): 1-s steps
// near Earth, then 32-s steps, every field of every step hashed.
void Steps(long count) {
    SimState s;
    const Extended speed = ReadStartSpeed("16260", ',');
    // The sum is grouped as written and converted to double once, giving the same start speed in
    // both builds.
    const double start = static_cast<double>(((speed + EarthOrbitalSpeed) + LaunchBoost) - LaunchLoss);
    s.ProbeX = EarthOrbitRadius - DepartureDistance;
    s.ProbeY = 0;
    s.ProbeVX = 0;
    s.ProbeVY = start;
    s.SunDistance = EarthOrbitRadius;
    double earth[2] = {static_cast<double>(EarthOrbitRadius), 0};
    double jupiter[2] = {0, static_cast<double>(JupiterOrbitRadius)};
    // A turn by about 2^-20 rad per step: cos and sin as fixed doubles.
    const double rc = 0x1.fffffffffff8p-1, rs = 0x1p-20;
    Hash h;
    stepping::Carried in = stepping::CarriedOf(s);
    for (long i = 0; i < count; ++i) {
        const PlanetPositions planets{earth[0], earth[1], jupiter[0], jupiter[1]};
        stepping::Carried out;
        Extended timeStep;
        // The step's returned value is hashed, and then every field it left in s.
        h.Add(stepping::StepFrom<true>(in, planets, out, timeStep, 1.889e27, &s));
        for (const Extended v : {s.AccelX, s.AccelY, s.EarthAccelX, s.SunAccelX, s.EarthAccelY, s.SunAccelY, s.ProbeVX,
                                 s.ProbeVY, s.ProbeSpeed, s.ProbeX, s.ProbeY, s.SunDistance, s.TimeStep, s.EarthDistance,
                                 s.JupiterAccelX, s.JupiterAccelY, s.JupiterDistance})
            h.Add(v);
        // The new time is set here from the step's length, after all of that step's fields have
        // been hashed.
        out.Time = timeStep + in.Time;
        in = out;
        for (double* p : {earth, jupiter}) {
            // Both coordinates are computed from the old pair before either is written. Otherwise
            // y would use the new x.
            const double x = p[0] * rc - p[1] * rs, y = p[0] * rs + p[1] * rc;
            p[0] = x;
            p[1] = y;
        }
    }
    h.Add(in.Time);
    Print("steps", count, h);
}

}  // namespace

// A non-numeric SCALE gives 0 from atol, so every section prints a count of 0 with the initial
// hash.
int main(int argc, char* argv[]) {
    const long scale = argc > 1 ? std::atol(argv[1]) : 1;
    Arithmetic(100000 * scale);
    Decimal(20000 * scale);
    Calendar(100000 * scale);
    Steps(200000 * scale);
    return 0;
}
