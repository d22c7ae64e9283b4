// Binary80: the x87 80-bit extended format in software, for machines without
// an x87 (WebAssembly). Each operation gives the bits the x87 gives under
// 64-bit precision control and rounding to nearest-even.
//
// Exact, bit for bit, for every value of the format the x87 itself produces:
// normal numbers, denormals, signed zeros, infinities and NaNs (+, −, ×, ÷,
// square root, comparisons, conversions from and to double and 64-bit
// integers). A NaN operand's payload and sign travel as on the x87; an
// invalid operation gives its default NaN (negative, quiet, 0xc000…).
// Outside: encodings the x87 never produces itself — unnormals, pseudo-NaNs
// and pseudo-infinities (the x87 refuses them as invalid operands; Binary80
// answers with the default NaN, unverified) and pseudo-denormals (read by
// their value); exception flags and traps; precision control other than 64
// bits and other rounding modes, which the model never uses.
//
// Layout: the 64-bit significand with its explicit integer bit, then sign and
// 15-bit biased exponent, as in the x87's memory format. Operations on normal
// numbers whose result is normal take a short inline path; zeros, denormals,
// infinities, NaNs, overflow and underflow go to an out-of-line one.
//
// The short paths compute on pairs of 64-bit words, never on a 128-bit
// integer type: WebAssembly has no 128-bit arithmetic, and its compiler
// turns each such product, shift or quotient into a library call. A
// quotient is two 32-bit digits, each from one 64-bit division and at most
// two corrections; a root starts from a double estimate and is made exact
// by integer corrections on its remainder, so the estimate decides nothing
// about the bits. A product with a power of two (a step of 1 s or 32 s)
// only moves the exponent.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace raumsonde {

namespace binary80_detail {

// A 128-bit unsigned integer as two words.
struct Wide {
    std::uint64_t hi, lo;
};

inline int LeadingZeros(Wide z) { return z.hi != 0 ? __builtin_clzll(z.hi) : 64 + __builtin_clzll(z.lo); }
inline Wide ShiftLeft(Wide z, int n) {  // 0 ≤ n < 128
    if (n >= 64) return {z.lo << (n - 64), 0};
    if (n == 0) return z;
    return {(z.hi << n) | (z.lo >> (64 - n)), z.lo << n};
}
inline Wide Plus(Wide a, Wide b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo), lo};
}
inline Wide Minus(Wide a, Wide b) {  // modulo 2^128
    return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo};
}
inline bool IsNegative(Wide z) { return (z.hi >> 63) != 0; }  // as a two's complement value

// a·b in 32-bit pieces, on every machine alike: where no instruction gives
// the high word (WebAssembly) this is what the product comes to anyway, and
// the x87 comparisons then test the very code that runs there.
inline Wide Product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);  // < 3·2^32
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

}  // namespace binary80_detail

class Binary80 {
public:
    Binary80() = default;
    // Exact: every double and every 64-bit integer is an extended value.
    constexpr Binary80(double d) : Binary80(FromDouble(d)) {}
    template <std::integral I>
    constexpr Binary80(I i) : Binary80(FromInteger(i < 0, Magnitude(i))) {}
    // A long double would reach here through double, rounded: never wanted.
    Binary80(long double) = delete;

    // The value of a long double literal that the format holds exactly; one
    // that it does not hold does not compile. Under WebAssembly long double
    // is binary128, which holds every 64-bit hex literal exactly.
    static consteval Binary80 Literal(long double v);

    static constexpr Binary80 FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        Binary80 r;
        r.significand_ = significand;
        r.signExponent_ = signExponent;
        return r;
    }
    constexpr std::uint16_t SignExponent() const { return signExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

#if LDBL_MANT_DIG == 64
    // Where long double is the x87 format: the same value, bit for bit.
    static Binary80 FromNative(long double v) {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v, sizeof v);
        Binary80 r;
        std::memcpy(&r.significand_, bytes, 8);
        std::memcpy(&r.signExponent_, bytes + 8, 2);
        return r;
    }
    long double Native() const {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand_, 8);
        std::memcpy(bytes + 8, &signExponent_, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
#endif

    // Rounded to nearest double (ties to even), as a store to a double does.
    explicit operator double() const;

    // hi + lo rounded once.
    static Binary80 SumOf(double hi, double lo) { return Binary80(hi) + Binary80(lo); }

    // The value nearest to z × 2^(exponent − 16383 − 127), z with bit 127
    // set and anything below its last bit ORed into bit 0: the rounding of
    // every operation, for conversions that compute such a z themselves.
    __extension__ typedef unsigned __int128 Uint128;
    static Binary80 FromRounded(bool negative, int exponent, Uint128 z) {
        return Round(negative ? 0x8000 : 0, exponent,
                     {static_cast<std::uint64_t>(z >> 64), static_cast<std::uint64_t>(z)});
    }

    friend Binary80 operator+(Binary80 a, Binary80 b) { return Add(a, b, 0); }
    friend Binary80 operator-(Binary80 a, Binary80 b) { return Add(a, b, 0x8000); }
    friend Binary80 operator*(Binary80 a, Binary80 b);
    friend Binary80 operator/(Binary80 a, Binary80 b);
    friend constexpr Binary80 operator-(Binary80 a) { return FromBits(a.signExponent_ ^ 0x8000, a.significand_); }
    Binary80& operator+=(Binary80 b) { return *this = *this + b; }
    Binary80& operator-=(Binary80 b) { return *this = *this - b; }
    Binary80& operator*=(Binary80 b) { return *this = *this * b; }
    Binary80& operator/=(Binary80 b) { return *this = *this / b; }

    friend bool operator==(Binary80 a, Binary80 b) {
        if (IsNaN(a) || IsNaN(b)) return false;
        return (a.significand_ == b.significand_ && a.signExponent_ == b.signExponent_) || (IsZero(a) && IsZero(b));
    }
    friend bool operator!=(Binary80 a, Binary80 b) { return !(a == b); }
    friend bool operator<(Binary80 a, Binary80 b) { return Less(a, b); }
    friend bool operator>(Binary80 a, Binary80 b) { return Less(b, a); }
    friend bool operator<=(Binary80 a, Binary80 b) { return Less(a, b) || a == b; }
    friend bool operator>=(Binary80 a, Binary80 b) { return Less(b, a) || a == b; }

    // Correctly rounded square root (FSQRT).
    friend Binary80 Sqrt(Binary80 x);
    friend constexpr Binary80 Abs(Binary80 x) { return FromBits(x.signExponent_ & 0x7fff, x.significand_); }
    friend constexpr bool SignBit(Binary80 x) { return (x.signExponent_ & 0x8000) != 0; }
    friend constexpr bool IsNaN(Binary80 x) {
        return (x.signExponent_ & 0x7fff) == 0x7fff && (x.significand_ & ~kIntegerBit) != 0;
    }
    friend constexpr bool IsInf(Binary80 x) {
        return (x.signExponent_ & 0x7fff) == 0x7fff && x.significand_ == kIntegerBit;
    }
    friend constexpr bool IsFinite(Binary80 x) { return (x.signExponent_ & 0x7fff) != 0x7fff; }

    // To a 64-bit integer as FISTP rounds (to nearest, ties to even) and as
    // FISTTP truncates: out of range and NaN give INT64_MIN, the x87's
    // integer indefinite.
    friend std::int64_t RoundToInt64(Binary80 x) { return ToInt64(x, false); }
    friend std::int64_t TruncToInt64(Binary80 x) { return ToInt64(x, true); }

private:
    static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ull;
    static constexpr int kBias = 16383;
    using U128 = Uint128;
    using Wide = binary80_detail::Wide;

    std::uint64_t significand_;
    std::uint16_t signExponent_;

    template <std::integral I>
    static constexpr std::uint64_t Magnitude(I i) {
        if constexpr (std::is_signed_v<I>) {
            const std::uint64_t u = static_cast<std::uint64_t>(static_cast<std::int64_t>(i));
            return i < 0 ? 0 - u : u;
        } else {
            return static_cast<std::uint64_t>(i);
        }
    }
    static constexpr Binary80 FromInteger(bool negative, std::uint64_t magnitude) {
        const std::uint16_t sign = negative ? 0x8000 : 0;
        if (magnitude == 0) return FromBits(0, 0);  // an integer zero is +0
        const int shift = __builtin_clzll(magnitude);
        return FromBits(static_cast<std::uint16_t>(sign | (kBias + 63 - shift)), magnitude << shift);
    }
    static constexpr Binary80 FromDouble(double d) {
        const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, d);
        const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 48) & 0x8000);
        const int e = static_cast<int>((bits >> 52) & 0x7ff);
        const std::uint64_t fraction = bits & 0xfffffffffffffull;
        if (e == 0x7ff) {
            // A signalling NaN is quieted on the way in, as FLD does.
            if (fraction != 0) return FromBits(sign | 0x7fff, kIntegerBit | 0x4000000000000000ull | (fraction << 11));
            return FromBits(sign | 0x7fff, kIntegerBit);
        }
        if (e == 0) {
            if (fraction == 0) return FromBits(sign, 0);
            const int shift = __builtin_clzll(fraction);  // ≥ 12
            return FromBits(static_cast<std::uint16_t>(sign | (kBias - 1022 - 1 - (shift - 12))), fraction << shift);
        }
        return FromBits(static_cast<std::uint16_t>(sign | (e - 1023 + kBias)), kIntegerBit | (fraction << 11));
    }

    static constexpr bool IsZero(Binary80 x) { return (x.signExponent_ & 0x7fff) == 0 && x.significand_ == 0; }
    static bool Less(Binary80 a, Binary80 b);

    // The rounding of every operation: sign, biased exponent of bit 127 of
    // z (which is set), z the exact result's leading 128 bits with anything
    // below them ORed into bit 0.
    static Binary80 Round(std::uint16_t sign, int exponent, Wide z) { return Round(sign, exponent, z.hi, z.lo); }
    // The same with z's two words apart: a pair of scalars stays in
    // registers, where a structure would pass through memory.
    __attribute__((always_inline)) static Binary80 Round(std::uint16_t sign, int exponent, std::uint64_t hi,
                                                         const std::uint64_t lo) {
        if (__builtin_expect(exponent >= 1 && exponent <= 0x7ffe, 1)) {
            // Ties to even: up when above half, or at half with hi odd.
            const std::uint64_t up = (lo > kIntegerBit) | ((lo == kIntegerBit) & hi);
            hi += up;
            if (__builtin_expect(hi == 0, 0)) {
                hi = kIntegerBit;
                ++exponent;
                if (exponent == 0x7fff) return FromBits(sign | 0x7fff, kIntegerBit);
            }
            return FromBits(static_cast<std::uint16_t>(sign | exponent), hi);
        }
        return RoundOutOfRange(sign, exponent, {hi, lo});
    }
    static Binary80 RoundOutOfRange(std::uint16_t sign, int exponent, Wide z);

    static Binary80 Add(Binary80 a, Binary80 b, std::uint16_t negateB) {
        const std::uint16_t sa = a.signExponent_, sb = b.signExponent_ ^ negateB;
        const int ea = sa & 0x7fff, eb = sb & 0x7fff;
        // Both normal (the integer bit set, as for every normal the x87 makes).
        if (__builtin_expect(ea - 1u < 0x7ffeu && eb - 1u < 0x7ffeu &&
                                 ((a.significand_ & b.significand_) >> 63) != 0,
                             1)) {
            return AddNormal(sa, a.significand_, sb, b.significand_);
        }
        return AddSpecial(sa, a.significand_, sb, b.significand_, negateB);
    }
    // a + b for finite nonzero operands given with a normalised significand
    // and a biased exponent that may lie below 1 (denormals).
    static Binary80 AddNormal(std::uint16_t sa, std::uint64_t ma, std::uint16_t sb, std::uint64_t mb) {
        return AddUnpacked(sa & 0x8000, sa & 0x7fff, ma, sb & 0x8000, sb & 0x7fff, mb);
    }
    static Binary80 AddUnpacked(std::uint16_t signA, int ea, std::uint64_t ma, std::uint16_t signB, int eb,
                                std::uint64_t mb) {
        // |a| ≥ |b| from here on.
        if (ea < eb || (ea == eb && ma < mb)) {
            const std::uint16_t s = signA;
            signA = signB;
            signB = s;
            const int e = ea;
            ea = eb;
            eb = e;
            const std::uint64_t m = ma;
            ma = mb;
            mb = m;
        }
        using namespace binary80_detail;
        const unsigned d = static_cast<unsigned>(ea - eb);
        // a's integer bit at 125: room for a carry; 62 bits below b's last
        // bit while d ≤ 62, and beyond that b is too small for a difference
        // to cancel more than one bit, so what is shifted out only sticks.
        const Wide x{ma >> 2, ma << 62};
        Wide y{mb >> 2, mb << 62};
        if (d >= 128) {
            y = {0, 1};
        } else if (d >= 64) {
            const unsigned e = d - 64;
            const bool lost = y.lo != 0 || (e != 0 && (y.hi << (64 - e)) != 0);
            y = {0, (y.hi >> e) | lost};
        } else if (d != 0) {
            const bool lost = (y.lo << (64 - d)) != 0;
            y = {y.hi >> d, (y.lo >> d) | (y.hi << (64 - d)) | lost};
        }
        Wide z;
        if (signA == signB) {
            z = Plus(x, y);
        } else {
            z = Minus(x, y);
            if ((z.hi | z.lo) == 0) return FromBits(0, 0);  // exact cancellation: +0 when rounding to nearest
        }
        const int lead = LeadingZeros(z);
        z = ShiftLeft(z, lead);
        return Round(signA, ea + 2 - lead, z.hi, z.lo);
    }
    static Binary80 AddSpecial(std::uint16_t sa, std::uint64_t ma, std::uint16_t sb, std::uint64_t mb,
                               std::uint16_t negateB);

    static std::int64_t ToInt64(Binary80 x, bool truncate);
    static Binary80 MultiplySpecial(Binary80 a, Binary80 b);
    static Binary80 DivideSpecial(Binary80 a, Binary80 b);
    static Binary80 SqrtSpecial(Binary80 x);

    // What lies below a quotient's last bit, from its remainder r < d, in
    // the form Round takes: half exactly, above or below half, or nothing.
    static std::uint64_t RemainderBits(std::uint64_t r, std::uint64_t d) {
        if (r == 0) return 0;
        const std::uint64_t rest = d - r;  // r > d/2 exactly when r > d − r
        return r > rest ? kIntegerBit | 1 : r == rest ? kIntegerBit : 1;
    }

    // √x for a positive x given as a biased exponent (may lie below 1) and a
    // normalised significand.
    static Binary80 SqrtUnpacked(int exponent, std::uint64_t m) {
        const int e = exponent - kBias;
        const int odd = e & 1;
        // n = m·2^(63 + odd), in [2^126, 2^128).
        const Wide n = odd != 0 ? Wide{m, 0} : Wide{m >> 1, m << 63};
        std::uint64_t q;
        const Wide r = SquareRoot(n, static_cast<double>(m) * (odd != 0 ? 0x1p64 : 0x1p63), q);
        // 0 ≤ r ≤ 2q: no halfway case; above half exactly when r > q.
        const std::uint64_t below = (r.hi | r.lo) == 0 ? 0 : r.hi != 0 || r.lo > q ? kIntegerBit | 1 : 1;
        return Round(0, ((e - odd) >> 1) + kBias, q, below);
    }
    // q = ⌊√n⌋ for n in [2^126, 2^128), given n as a double; returns n − q².
    static Wide SquareRoot(Wide n, double approximately, std::uint64_t& q);
    // q = ⌊n / d⌋ for d ≥ 2^63 and n.hi < d (so q < 2^64); returns n − q·d.
    static std::uint64_t Quotient(Wide n, std::uint64_t d, std::uint64_t& q);

    friend class Binary80Internals;
};

static_assert(sizeof(Binary80) == 16 && alignof(Binary80) == 8,
              "Binary80 keeps the x87's memory layout: significand, then sign and exponent");
static_assert(std::is_trivially_copyable_v<Binary80>);

inline Binary80 operator*(Binary80 a, Binary80 b) {
    using namespace binary80_detail;
    const std::uint16_t sign = (a.signExponent_ ^ b.signExponent_) & 0x8000;
    const int ea = a.signExponent_ & 0x7fff, eb = b.signExponent_ & 0x7fff;
    if (__builtin_expect(ea - 1u < 0x7ffeu && eb - 1u < 0x7ffeu && ((a.significand_ & b.significand_) >> 63) != 0,
                         1)) {
        const int exponent = ea + eb - Binary80::kBias;
        // By a power of two the product is exact: the other significand at
        // the summed exponent, where that is a normal one.
        if ((a.significand_ == Binary80::kIntegerBit || b.significand_ == Binary80::kIntegerBit) &&
            exponent - 1u < 0x7ffeu) {
            return Binary80::FromBits(static_cast<std::uint16_t>(sign | exponent), a.significand_ ^ b.significand_ ^
                                                                                       Binary80::kIntegerBit);
        }
        // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
        const Wide z = Product(a.significand_, b.significand_);
        const int top = static_cast<int>(z.hi >> 63);
        return Binary80::Round(sign, exponent + top, top != 0 ? z.hi : (z.hi << 1) | (z.lo >> 63),
                               top != 0 ? z.lo : z.lo << 1);
    }
    return Binary80::MultiplySpecial(a, b);
}

inline Binary80 operator/(Binary80 a, Binary80 b) {
    const std::uint16_t sign = (a.signExponent_ ^ b.signExponent_) & 0x8000;
    const int ea = a.signExponent_ & 0x7fff, eb = b.signExponent_ & 0x7fff;
    if (__builtin_expect(ea - 1u < 0x7ffeu && eb - 1u < 0x7ffeu && ((a.significand_ & b.significand_) >> 63) != 0,
                         1)) {
        const std::uint64_t ma = a.significand_, mb = b.significand_;
        // The quotient's 64 bits, its integer bit at 63; the remainder
        // decides the rounding exactly.
        const bool atLeast = ma >= mb;
        const int exponent = ea - eb + Binary80::kBias - (atLeast ? 0 : 1);
        if (__builtin_expect(exponent >= 1 && exponent <= 0x7ffe, 1)) {
            const Binary80::Wide n = atLeast ? Binary80::Wide{ma >> 1, ma << 63} : Binary80::Wide{ma, 0};
            std::uint64_t q;
            const std::uint64_t r = Binary80::Quotient(n, mb, q);
            return Binary80::Round(sign, exponent, q, Binary80::RemainderBits(r, mb));
        }
    }
    return Binary80::DivideSpecial(a, b);
}

// Two digits of 32 bits (Knuth's long division, as in Hacker's Delight):
// each estimated by one 64-bit division by the divisor's high half (d ≥
// 2^63 needs no normalising shift), then lowered at most twice until the
// partial remainder is not negative. Every product below 2^64: a digit
// estimate of 2^32 or more is lowered before it is multiplied.
inline std::uint64_t Binary80::Quotient(Wide n, std::uint64_t d, std::uint64_t& q) {
    const std::uint64_t dHigh = d >> 32, dLow = d & 0xffffffffu;
    const std::uint64_t n1 = n.lo >> 32, n0 = n.lo & 0xffffffffu;
    std::uint64_t q1 = n.hi / dHigh, rest = n.hi - q1 * dHigh;
    while (q1 >> 32 != 0 || q1 * dLow > ((rest << 32) | n1)) {
        --q1;
        rest += dHigh;
        if (rest >> 32 != 0) break;
    }
    const std::uint64_t middle = (n.hi << 32) + n1 - q1 * d;  // the partial remainder, below d
    std::uint64_t q0 = middle / dHigh;
    rest = middle - q0 * dHigh;
    while (q0 >> 32 != 0 || q0 * dLow > ((rest << 32) | n0)) {
        --q0;
        rest += dHigh;
        if (rest >> 32 != 0) break;
    }
    q = (q1 << 32) | q0;
    return (middle << 32) + n0 - q0 * d;
}

// The same for the root: the estimate lies within 2^12 of √n, the
// remainder n − q² of the truncated estimate below 2^78, and r / 2q gives
// the correction within one.
inline binary80_detail::Wide Binary80::SquareRoot(Wide n, double approximately, std::uint64_t& q) {
    using namespace binary80_detail;
    const double estimate = std::sqrt(approximately);
    const double half = 0.5 / estimate;  // 1 / 2q, computed beside the product below
    q = estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
    Wide r = Minus(n, Product(q, q));
    // r as a two's complement value: its high word signed.
    const double remainder = static_cast<double>(static_cast<std::int64_t>(r.hi)) * 0x1p64 + static_cast<double>(r.lo);
    const auto c = static_cast<std::int64_t>(remainder * half);
    if (c != 0) {
        q += static_cast<std::uint64_t>(c);
        r = Minus(n, Product(q, q));
    }
    // Until 0 ≤ r ≤ 2q, that is q² ≤ n < (q + 1)².
    const auto twice = [](std::uint64_t v) { return Wide{v >> 63, v << 1}; };
    while (IsNegative(r)) {
        r = Plus(r, Minus(twice(q), {0, 1}));  // n − (q − 1)² = r + 2q − 1
        --q;
    }
    for (Wide limit = twice(q); r.hi > limit.hi || (r.hi == limit.hi && r.lo > limit.lo); limit = twice(q)) {
        r = Minus(r, Plus(limit, {0, 1}));  // n − (q + 1)² = r − 2q − 1
        ++q;
    }
    return r;
}

inline Binary80 Sqrt(Binary80 x) {
    const int e = x.signExponent_;  // sign included: negative operands take the special path
    if (__builtin_expect(e - 1u < 0x7ffeu && (x.significand_ >> 63) != 0, 1)) {
        return Binary80::SqrtUnpacked(e, x.significand_);
    }
    return Binary80::SqrtSpecial(x);
}

consteval Binary80 Binary80::Literal(long double v) {
    if (v == 0) return FromBits(0, 0);
    const bool negative = v < 0;
    if (negative) v = -v;
    int exponent = 63;  // of the integer bit, once v is scaled to [2^63, 2^64)
    while (v >= 0x1p64L) {
        v *= 0x1p-32L;
        exponent += 32;
    }
    while (v < 0x1p31L) {
        v *= 0x1p32L;
        exponent -= 32;
    }
    while (v >= 0x1p64L) {
        v *= 0.5L;
        ++exponent;
    }
    while (v < 0x1p63L) {
        v *= 2;
        --exponent;
    }
    const std::uint64_t m = static_cast<std::uint64_t>(v);
    if (static_cast<long double>(m) != v) throw "not an extended value: more than 64 significant bits";
    const int biased = exponent + kBias;
    if (biased < 1 || biased > 0x7ffe) throw "not a normal extended value";
    return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), m);
}

}  // namespace raumsonde
