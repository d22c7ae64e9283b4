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
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace raumsonde {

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
        return Round(negative ? 0x8000 : 0, exponent, z);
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
    static Binary80 Round(std::uint16_t sign, int exponent, U128 z) {
        if (__builtin_expect(exponent >= 1 && exponent <= 0x7ffe, 1)) {
            std::uint64_t hi = static_cast<std::uint64_t>(z >> 64);
            const std::uint64_t lo = static_cast<std::uint64_t>(z);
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
        return RoundOutOfRange(sign, exponent, z);
    }
    static Binary80 RoundOutOfRange(std::uint16_t sign, int exponent, U128 z);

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
        const unsigned d = static_cast<unsigned>(ea - eb);
        // a's integer bit at 125: room for a carry; 62 bits below b's last
        // bit while d ≤ 62, and beyond that b is too small for a difference
        // to cancel more than one bit, so what is shifted out only sticks.
        const U128 x = static_cast<U128>(ma) << 62;
        U128 y = static_cast<U128>(mb) << 62;
        if (d != 0) {
            if (d < 128) {
                const U128 lost = y & ((static_cast<U128>(1) << d) - 1);
                y = (y >> d) | (lost != 0);
            } else {
                y = 1;
            }
        }
        U128 z;
        if (signA == signB) {
            z = x + y;
        } else {
            z = x - y;
            if (z == 0) return FromBits(0, 0);  // exact cancellation: +0 when rounding to nearest
        }
        const int lead = Clz128(z);
        return Round(signA, ea + 2 - lead, z << lead);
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
        const U128 n = static_cast<U128>(m) << (63 + odd);  // in [2^126, 2^128)
        const std::uint64_t q = SquareRoot128(n);
        const U128 r = n - static_cast<U128>(q) * q;  // 0 ≤ r ≤ 2q: no halfway case
        const std::uint64_t below = r == 0 ? 0 : r > q ? kIntegerBit | 1 : 1;
        return Round(0, ((e - odd) >> 1) + kBias, (static_cast<U128>(q) << 64) | below);
    }
    // ⌊√n⌋ for n in [2^126, 2^128).
    static std::uint64_t SquareRoot128(U128 n);

    static int Clz128(U128 z) {
        const std::uint64_t hi = static_cast<std::uint64_t>(z >> 64);
        return hi != 0 ? __builtin_clzll(hi) : 64 + __builtin_clzll(static_cast<std::uint64_t>(z));
    }

    friend class Binary80Internals;
};

static_assert(sizeof(Binary80) == 16 && alignof(Binary80) == 8,
              "Binary80 keeps the x87's memory layout: significand, then sign and exponent");
static_assert(std::is_trivially_copyable_v<Binary80>);

inline Binary80 operator*(Binary80 a, Binary80 b) {
    using U128 = Binary80::U128;
    const std::uint16_t sign = (a.signExponent_ ^ b.signExponent_) & 0x8000;
    const int ea = a.signExponent_ & 0x7fff, eb = b.signExponent_ & 0x7fff;
    if (__builtin_expect(ea - 1u < 0x7ffeu && eb - 1u < 0x7ffeu && ((a.significand_ & b.significand_) >> 63) != 0,
                         1)) {
        // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
        const U128 z = static_cast<U128>(a.significand_) * b.significand_;
        const int top = static_cast<int>(z >> 127);
        return Binary80::Round(sign, ea + eb - Binary80::kBias + top, z << (1 - top));
    }
    return Binary80::MultiplySpecial(a, b);
}

inline Binary80 operator/(Binary80 a, Binary80 b) {
    using U128 = Binary80::U128;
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
            const U128 n = static_cast<U128>(ma) << (atLeast ? 63 : 64);
            const std::uint64_t q = static_cast<std::uint64_t>(n / mb);
            const std::uint64_t r = static_cast<std::uint64_t>(n) - q * mb;
            return Binary80::Round(sign, exponent, (static_cast<U128>(q) << 64) | Binary80::RemainderBits(r, mb));
        }
    }
    return Binary80::DivideSpecial(a, b);
}

inline std::uint64_t Binary80::SquareRoot128(U128 n) {
    // A double estimate within 2^12 of the root, one Newton step to within
    // one of it, then the exact integer test.
    const double estimate = std::sqrt(static_cast<double>(static_cast<std::uint64_t>(n >> 64)) * 0x1p64);
    std::uint64_t q = estimate >= 0x1p64 ? ~0ull : static_cast<std::uint64_t>(estimate);
    q = static_cast<std::uint64_t>((static_cast<U128>(q) + n / q) >> 1);
    while (static_cast<U128>(q) * q > n) --q;
    while (q != ~0ull && static_cast<U128>(q + 1) * (q + 1) <= n) ++q;
    return q;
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
