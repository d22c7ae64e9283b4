// Operand pairs for proving an extended arithmetic equal to the x87: random
// over the whole format, and drawn where rounding is hardest or where the
// model's step computes. Portable (no x87 needed): the WebAssembly test
// draws the same pairs.
#pragma once

#include <cstdint>
#include <utility>

namespace raumsonde::testing {

// A small, fast generator with the same sequence everywhere (splitmix64).
class OperandRandom {
public:
    explicit OperandRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n) (n small: the bias is far below anything a test sees).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }

private:
    std::uint64_t state_;
};

// An operand as the x87 holds it: sign and biased exponent, significand.
struct Bits {
    std::uint16_t SignExponent;
    std::uint64_t Significand;
};

enum class OperandClass {
    FullRange,     // any exponent, NaNs, infinities, zeros and denormals included
    Ties,          // short significands whose exact results lie halfway, or carry
    Cancellation,  // nearly equal magnitudes: differences lose up to 63 bits
    Step,          // the model's step: 2^-89 … 2^135, alignment shifts up to 84
    RangeEdges,    // results near overflow and in the denormals
    Conversions,   // near double's range edges and the 64-bit integers' halves
};
inline constexpr OperandClass kOperandClasses[] = {OperandClass::FullRange, OperandClass::Ties,
                                                   OperandClass::Cancellation, OperandClass::Step,
                                                   OperandClass::RangeEdges, OperandClass::Conversions};
inline const char* NameOf(OperandClass c) {
    switch (c) {
        case OperandClass::FullRange: return "full range";
        case OperandClass::Ties: return "ties and carries";
        case OperandClass::Cancellation: return "cancellation";
        case OperandClass::Step: return "step operands";
        case OperandClass::RangeEdges: return "range edges";
        case OperandClass::Conversions: return "conversion edges";
    }
    return "?";
}

namespace operands_detail {

constexpr int kBias = 16383;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000ull;

inline int Clamp(int e) { return e < 0 ? 0 : e > 0x7fff ? 0x7fff : e; }

// A well-formed x87 value from exponent and significand: the integer bit set
// exactly for normal numbers, infinities and NaNs (never an unnormal or a
// pseudo-denormal: the x87 does not produce them).
inline Bits Make(OperandRandom& r, int exponent, std::uint64_t m) {
    exponent = Clamp(exponent);
    if (exponent == 0) m &= ~kIntegerBit;
    else m |= kIntegerBit;
    const std::uint16_t sign = (r.Next() & 1) != 0 ? 0x8000 : 0;
    return {static_cast<std::uint16_t>(sign | exponent), m};
}

// A significand of `bits` significant bits whose last one is set.
inline std::uint64_t Short(OperandRandom& r, int bits) {
    const std::uint64_t m = r.Next() | kIntegerBit;
    return bits >= 64 ? (m | 1) : ((m >> (64 - bits)) | 1) << (64 - bits);
}

// Random bits, now and then with long runs of zeros or ones at the end (the
// sticky and carry patterns).
inline std::uint64_t Patterned(OperandRandom& r) {
    std::uint64_t m = r.Next();
    switch (r.Below(6)) {
        case 0: m &= ~0ull << r.Below(64); break;
        case 1: m |= (1ull << r.Below(64)) - 1; break;
        case 2: m = ~0ull; break;
        default: break;
    }
    return m;
}

inline int FullRangeExponent(OperandRandom& r) {
    static constexpr int kEdges[] = {0, 0, 1, 2, 63, 64, 0x7ffd, 0x7ffe, 0x7fff, 0x7fff, kBias, kBias + 63};
    if (r.Below(4) == 0) return kEdges[r.Below(12)];
    return r.Below(0x8000);
}

}  // namespace operands_detail

// The next operand pair of a class.
inline std::pair<Bits, Bits> DrawPair(OperandRandom& r, OperandClass c) {
    using namespace operands_detail;
    switch (c) {
        case OperandClass::FullRange: {
            // One draw per statement: the order of a call's arguments is the
            // compiler's choice, and the pairs must be the same everywhere.
            const int ea = FullRangeExponent(r);
            Bits a = Make(r, ea, Patterned(r));
            const int eb = FullRangeExponent(r);
            Bits b = Make(r, eb, Patterned(r));
            // Infinities among the NaN exponents.
            if ((a.SignExponent & 0x7fff) == 0x7fff && r.Below(3) == 0) a.Significand = kIntegerBit;
            if ((b.SignExponent & 0x7fff) == 0x7fff && r.Below(3) == 0) b.Significand = kIntegerBit;
            if (r.Below(32) == 0) a.Significand &= kIntegerBit;  // zeros and powers of two
            return {a, b};
        }
        case OperandClass::Ties: {
            // Products of t and 65 − t significant bits, sums one bit out of
            // alignment: exact results with one bit too many.
            const int ta = r.Between(1, 64);
            const int tb = r.Between(63, 66) - ta;
            const int ea = r.Between(kBias - 200, kBias + 200);
            const int eb = r.Below(2) == 0 ? ea + r.Between(-2, 2) : r.Between(kBias - 200, kBias + 200);
            return {Make(r, ea, Short(r, ta)), Make(r, eb, tb < 1 ? Patterned(r) : Short(r, tb))};
        }
        case OperandClass::Cancellation: {
            const int ea = r.Between(kBias - 1000, kBias + 1000);
            const std::uint64_t ma = Patterned(r) | kIntegerBit;
            const int eb = ea + r.Between(-1, 1);
            std::uint64_t mb = ma;
            switch (r.Below(3)) {
                case 0: mb = ma + static_cast<std::uint64_t>(r.Between(-8, 8)); break;  // a few units apart
                case 1: mb = ma ^ (r.Next() >> r.Between(1, 63)); break;                 // equal leading bits
                default: mb = r.Next(); break;
            }
            return {Make(r, ea, ma), Make(r, eb, mb)};
        }
        case OperandClass::Step: {
            const int ea = r.Between(kBias - 89, kBias + 135);
            const int eb = ea + r.Between(-84, 84);
            return {Make(r, ea, Patterned(r)), Make(r, eb < kBias - 89 ? kBias - 89 : eb > kBias + 135 ? kBias + 135 : eb,
                                                    Patterned(r))};
        }
        case OperandClass::RangeEdges: {
            // Products and quotients landing at an exponent near 0 (the
            // denormals, and below them) or near the top; sums of denormals.
            const int target = r.Below(2) == 0 ? r.Between(-70, 4) : r.Between(0x7ffc, 0x8002);
            const int ea = r.Between(1, 0x7ffe);
            int eb;
            switch (r.Below(3)) {
                case 0: eb = target - ea + kBias; break;    // a × b
                case 1: eb = ea - target + kBias; break;    // a ÷ b
                default: {
                    eb = r.Between(0, 70);
                    const int denormal = r.Between(0, 70);
                    return {Make(r, denormal, Patterned(r)), Make(r, eb, Patterned(r))};
                }
            }
            return {Make(r, ea, Patterned(r)), Make(r, eb, Patterned(r))};
        }
        case OperandClass::Conversions: {
            // Around double's overflow and denormal edges, and the integers
            // with halves below 2^64.
            int e;
            switch (r.Below(3)) {
                case 0: e = kBias + r.Between(1020, 1026); break;
                case 1: e = kBias - r.Between(1018, 1078); break;
                default: e = kBias + r.Between(-3, 64); break;
            }
            std::uint64_t m = Patterned(r);
            if (r.Below(2) == 0) m = Short(r, r.Between(1, 64));
            const Bits a = Make(r, e, m);
            const int eb = kBias + r.Between(-3, 64);
            const int bits = r.Between(1, 66);
            return {a, Make(r, eb, Short(r, bits))};
        }
    }
    return {};
}

// A double's bits, from any pattern: NaNs, denormals and the rest.
inline std::uint64_t DrawDoubleBits(OperandRandom& r) {
    std::uint64_t bits = r.Next();
    if (r.Below(4) == 0) bits &= 0x800fffffffffffffull;  // denormals and zeros
    return bits;
}
// A 64-bit integer of any size.
inline std::int64_t DrawInteger(OperandRandom& r) { return static_cast<std::int64_t>(r.Next()) >> r.Below(64); }

}  // namespace raumsonde::testing
