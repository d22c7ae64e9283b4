// The out-of-line paths of Binary80: zeros, denormals, infinities, NaNs,
// overflow and underflow, conversions.
#include "binary80.h"

namespace raumsonde {

// Operands sorted by kind; a finite nonzero one unpacked with its
// significand normalised and its biased exponent (below 1 for a denormal).
class Binary80Internals {
public:
    enum class Kind { Zero, Finite, Infinite, NaN, Unsupported };
    struct Operand {
        Kind kind;
        std::uint16_t sign;
        int exponent;
        std::uint64_t significand;
    };
    static constexpr std::uint64_t kIntegerBit = Binary80::kIntegerBit;
    static constexpr std::uint64_t kQuietBit = 0x4000000000000000ull;

    static Operand Unpack(std::uint16_t signExponent, std::uint64_t m) {
        const std::uint16_t sign = signExponent & 0x8000;
        const int e = signExponent & 0x7fff;
        if (e == 0x7fff) {
            if ((m & kIntegerBit) == 0) return {Kind::Unsupported, sign, e, m};  // pseudo-NaN, pseudo-infinity
            return {(m & ~kIntegerBit) == 0 ? Kind::Infinite : Kind::NaN, sign, e, m};
        }
        if (e == 0) {
            if (m == 0) return {Kind::Zero, sign, 0, 0};
            const int shift = __builtin_clzll(m);  // a denormal, or a pseudo-denormal at the same weight
            return {Kind::Finite, sign, 1 - shift, m << shift};
        }
        if ((m & kIntegerBit) == 0) return {Kind::Unsupported, sign, e, m};  // unnormal
        return {Kind::Finite, sign, e, m};
    }

    // The x87's invalid-operation result: the "real indefinite".
    static Binary80 DefaultNaN() { return Binary80::FromBits(0xffff, kIntegerBit | kQuietBit); }

    // The NaN an operation on NaN operands gives: the operand NaN, quieted;
    // of two, a quiet one before a signalling one, else the one with the
    // larger significand.
    static Binary80 PropagateNaN(const Operand& a, const Operand& b) {
        const Operand* pick;
        if (a.kind == Kind::NaN && b.kind == Kind::NaN) {
            const bool quietA = (a.significand & kQuietBit) != 0, quietB = (b.significand & kQuietBit) != 0;
            if (quietA != quietB) pick = quietA ? &a : &b;
            else pick = a.significand > b.significand || (a.significand == b.significand && a.sign == 0) ? &a : &b;
        } else {
            pick = a.kind == Kind::NaN ? &a : &b;
        }
        return Binary80::FromBits(static_cast<std::uint16_t>(pick->sign | 0x7fff), pick->significand | kQuietBit);
    }
    static Binary80 Quiet(const Operand& a) {
        return Binary80::FromBits(static_cast<std::uint16_t>(a.sign | 0x7fff), a.significand | kQuietBit);
    }
    static Binary80 Infinity(std::uint16_t sign) { return Binary80::FromBits(sign | 0x7fff, kIntegerBit); }
    static Binary80 Zero(std::uint16_t sign) { return Binary80::FromBits(sign, 0); }
};

using I = Binary80Internals;
using Kind = I::Kind;

Binary80 Binary80::RoundOutOfRange(std::uint16_t sign, int exponent, Wide wide) {
    if (exponent > 0x7ffe) return I::Infinity(sign);
    U128 z = (static_cast<U128>(wide.hi) << 64) | wide.lo;
    // A denormal: the last place is that of the smallest exponent's, so z
    // moves right by 1 − exponent places, what drops out sticking to bit 0.
    const int shift = 1 - exponent;
    if (shift >= 128) {
        z = 1;
    } else {
        const U128 lost = z & ((static_cast<U128>(1) << shift) - 1);
        z = (z >> shift) | (lost != 0);
    }
    std::uint64_t hi = static_cast<std::uint64_t>(z >> 64);
    const std::uint64_t lo = static_cast<std::uint64_t>(z);
    hi += (lo > kIntegerBit) | ((lo == kIntegerBit) & hi);
    // A carry into the integer bit makes the smallest normal number.
    return FromBits(static_cast<std::uint16_t>(sign | (hi >> 63)), hi);
}

Binary80 Binary80::AddSpecial(std::uint16_t sa, std::uint64_t ma, std::uint16_t sb, std::uint64_t mb,
                              std::uint16_t negateB) {
    const I::Operand a = I::Unpack(sa, ma), b = I::Unpack(sb, mb);
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) return I::DefaultNaN();
    // A NaN keeps its sign through a subtraction.
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return I::PropagateNaN(a, I::Unpack(sb ^ negateB, mb));
    if (a.kind == Kind::Infinite) {
        if (b.kind == Kind::Infinite && a.sign != b.sign) return I::DefaultNaN();
        return I::Infinity(a.sign);
    }
    if (b.kind == Kind::Infinite) return I::Infinity(b.sign);
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return I::Zero(a.sign & b.sign);
    // x + 0 is x, a denormal x included: nothing to round.
    if (b.kind == Kind::Zero) return FromBits(sa, ma);
    if (a.kind == Kind::Zero) return FromBits(sb, mb);
    return AddUnpacked(a.sign, a.exponent, a.significand, b.sign, b.exponent, b.significand);
}

Binary80 Binary80::MultiplySpecial(Binary80 x, Binary80 y) {
    const I::Operand a = I::Unpack(x.signExponent_, x.significand_), b = I::Unpack(y.signExponent_, y.significand_);
    const std::uint16_t sign = (a.sign ^ b.sign) & 0x8000;
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) return I::DefaultNaN();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return I::PropagateNaN(a, b);
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero) return I::DefaultNaN();
        return I::Infinity(sign);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return I::Zero(sign);
    const Wide z = binary80_detail::Product(a.significand, b.significand);
    const int top = static_cast<int>(z.hi >> 63);
    return Round(sign, a.exponent + b.exponent - kBias + top, binary80_detail::ShiftLeft(z, 1 - top));
}

Binary80 Binary80::DivideSpecial(Binary80 x, Binary80 y) {
    const I::Operand a = I::Unpack(x.signExponent_, x.significand_), b = I::Unpack(y.signExponent_, y.significand_);
    const std::uint16_t sign = (a.sign ^ b.sign) & 0x8000;
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) return I::DefaultNaN();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return I::PropagateNaN(a, b);
    if (a.kind == Kind::Infinite) return b.kind == Kind::Infinite ? I::DefaultNaN() : I::Infinity(sign);
    if (b.kind == Kind::Infinite) return I::Zero(sign);
    if (b.kind == Kind::Zero) return a.kind == Kind::Zero ? I::DefaultNaN() : I::Infinity(sign);
    if (a.kind == Kind::Zero) return I::Zero(sign);
    // 128 bits of the quotient, and whether anything remains below them:
    // enough for any place a denormal result is rounded at.
    const bool atLeast = a.significand >= b.significand;
    const U128 n = static_cast<U128>(a.significand) << (atLeast ? 63 : 64);
    const std::uint64_t q1 = static_cast<std::uint64_t>(n / b.significand);
    const std::uint64_t r1 = static_cast<std::uint64_t>(n) - q1 * b.significand;
    const U128 n2 = static_cast<U128>(r1) << 64;
    const std::uint64_t q2 = static_cast<std::uint64_t>(n2 / b.significand);
    const std::uint64_t r2 = static_cast<std::uint64_t>(n2) - q2 * b.significand;
    return Round(sign, a.exponent - b.exponent + kBias - (atLeast ? 0 : 1), {q1, q2 | (r2 != 0)});
}

Binary80 Binary80::SqrtSpecial(Binary80 x) {
    const I::Operand a = I::Unpack(x.signExponent_, x.significand_);
    switch (a.kind) {
        case Kind::Unsupported: return I::DefaultNaN();
        case Kind::NaN: return I::Quiet(a);
        case Kind::Zero: return x;  // √−0 = −0
        case Kind::Infinite: return a.sign != 0 ? I::DefaultNaN() : x;
        case Kind::Finite: break;
    }
    if (a.sign != 0) return I::DefaultNaN();
    return SqrtUnpacked(a.exponent, a.significand);
}

bool Binary80::Less(Binary80 x, Binary80 y) {
    if (IsNaN(x) || IsNaN(y)) return false;
    if (IsZero(x) && IsZero(y)) return false;
    const bool nx = SignBit(x), ny = SignBit(y);
    if (nx != ny) return nx;
    const int ex = x.signExponent_ & 0x7fff, ey = y.signExponent_ & 0x7fff;
    const bool smaller = ex < ey || (ex == ey && x.significand_ < y.significand_);
    const bool larger = ex > ey || (ex == ey && x.significand_ > y.significand_);
    return nx ? larger : smaller;
}

std::int64_t Binary80::ToInt64(Binary80 x, bool truncate) {
    constexpr std::int64_t kIndefinite = INT64_MIN;
    const I::Operand a = I::Unpack(x.signExponent_, x.significand_);
    if (a.kind == Kind::Zero) return 0;
    if (a.kind != Kind::Finite) return kIndefinite;
    const int e = a.exponent - kBias;  // of the integer bit
    // From 2^63 on only −2^63 fits, and it is the indefinite value too.
    if (e >= 63) return kIndefinite;
    if (e < -1) return 0;
    const int shift = 63 - e;  // 1 … 64
    std::uint64_t integer = shift == 64 ? 0 : a.significand >> shift;
    const std::uint64_t fraction = a.significand << (64 - shift);
    if (!truncate) integer += (fraction > kIntegerBit) | ((fraction == kIntegerBit) & integer);
    if (integer > static_cast<std::uint64_t>(INT64_MAX)) return kIndefinite;  // 2^63 fits only negated: the same bits
    const std::int64_t magnitude = static_cast<std::int64_t>(integer);
    return a.sign != 0 ? -magnitude : magnitude;
}

Binary80::operator double() const {
    const I::Operand a = I::Unpack(signExponent_, significand_);
    const std::uint64_t sign = static_cast<std::uint64_t>(a.sign) << 48;
    switch (a.kind) {
        case Kind::Zero: return __builtin_bit_cast(double, sign);
        case Kind::Infinite: return __builtin_bit_cast(double, sign | 0x7ff0000000000000ull);
        case Kind::NaN: return __builtin_bit_cast(double, sign | 0x7ff8000000000000ull | ((significand_ & ~kIntegerBit) >> 11));
        case Kind::Unsupported: return __builtin_bit_cast(double, 0xfff8000000000000ull);
        case Kind::Finite: break;
    }
    const int e = a.exponent - kBias;
    if (e > 1023) return __builtin_bit_cast(double, sign | 0x7ff0000000000000ull);
    // Bits kept: 53 for a normal double, fewer below 2^-1022.
    const int drop = e >= -1022 ? 11 : 11 + (-1022 - e);
    if (drop > 64) return __builtin_bit_cast(double, sign);
    const std::uint64_t kept = drop == 64 ? 0 : a.significand >> drop;
    const std::uint64_t rest = drop == 64 ? a.significand : a.significand << (64 - drop);
    const std::uint64_t rounded = kept + ((rest > kIntegerBit) | ((rest == kIntegerBit) & kept));
    if (e < -1022) return __builtin_bit_cast(double, sign | rounded);  // a carry makes the smallest normal: same bits
    // A carry out of 53 bits moves to the next binade; 2^1024 is infinity.
    const std::uint64_t biased = static_cast<std::uint64_t>(e + 1023) + (rounded >> 53);
    if (biased >= 0x7ff) return __builtin_bit_cast(double, sign | 0x7ff0000000000000ull);
    return __builtin_bit_cast(double, sign | (biased << 52) | (rounded & 0xfffffffffffffull));
}

}  // namespace raumsonde
