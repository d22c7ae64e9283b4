// The model's extended type on x86: the x87's own 80-bit long double, each
// operation one x87 instruction, exactly as plain long double arithmetic
// compiles. Only this file knows that the x87 computes the bits.
#pragma once

#include <cfloat>
#include <concepts>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "the model needs long double to be the x87 80-bit extended format");
static_assert(sizeof(long double) >= 10, "the model needs long double to be the x87 80-bit extended format");

namespace raumsonde {

class Extended {
public:
    Extended() = default;
    constexpr Extended(double d) : v_(d) {}
    template <std::integral I>
    constexpr Extended(I i) : v_(static_cast<long double>(i)) {}
    // A long double would reach here through double, rounded: never wanted.
    Extended(long double) = delete;

    static consteval Extended Literal(long double v) { return FromNative(v); }
    static constexpr Extended FromNative(long double v) {
        Extended r;
        r.v_ = v;
        return r;
    }
    constexpr long double Native() const { return v_; }

    static Extended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &signExponent, 2);
        Extended r;
        std::memcpy(&r.v_, bytes, sizeof r.v_);
        return r;
    }
    std::uint16_t SignExponent() const {
        std::uint16_t se;
        std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v_) + 8, 2);
        return se;
    }
    std::uint64_t Significand() const {
        std::uint64_t m;
        std::memcpy(&m, &v_, 8);
        return m;
    }

    explicit operator double() const { return static_cast<double>(v_); }
    static Extended SumOf(double hi, double lo) { return FromNative(static_cast<long double>(hi) + lo); }

    friend Extended operator+(Extended a, Extended b) { return FromNative(a.v_ + b.v_); }
    friend Extended operator-(Extended a, Extended b) { return FromNative(a.v_ - b.v_); }
    friend Extended operator*(Extended a, Extended b) { return FromNative(a.v_ * b.v_); }
    friend Extended operator/(Extended a, Extended b) { return FromNative(a.v_ / b.v_); }
    friend constexpr Extended operator-(Extended a) { return FromNative(-a.v_); }
    Extended& operator+=(Extended b) { return *this = *this + b; }
    Extended& operator-=(Extended b) { return *this = *this - b; }
    Extended& operator*=(Extended b) { return *this = *this * b; }
    Extended& operator/=(Extended b) { return *this = *this / b; }

    friend bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
    friend bool operator!=(Extended a, Extended b) { return a.v_ != b.v_; }
    friend bool operator<(Extended a, Extended b) { return a.v_ < b.v_; }
    friend bool operator>(Extended a, Extended b) { return a.v_ > b.v_; }
    friend bool operator<=(Extended a, Extended b) { return a.v_ <= b.v_; }
    friend bool operator>=(Extended a, Extended b) { return a.v_ >= b.v_; }

    // FSQRT under 64-bit precision control: correctly rounded, without the
    // library's errno handling.
    friend Extended Sqrt(Extended x) {
        __asm__("fsqrt" : "+t"(x.v_));
        return x;
    }
    friend constexpr Extended Abs(Extended x) { return FromNative(__builtin_fabsl(x.v_)); }
    friend bool SignBit(Extended x) { return __builtin_signbit(x.v_); }
    friend constexpr bool IsNaN(Extended x) { return __builtin_isnan(x.v_); }
    friend constexpr bool IsInf(Extended x) { return __builtin_isinf(x.v_); }
    friend constexpr bool IsFinite(Extended x) { return __builtin_isfinite(x.v_); }

    // To nearest, ties to even (FISTP), and toward zero: out of range and
    // NaN give INT64_MIN, the integer indefinite.
    friend std::int64_t RoundToInt64(Extended x) {
        std::int64_t i;
        __asm__("fistpll %0" : "=m"(i) : "t"(x.v_) : "st");
        return i;
    }
    // The compiler's conversion switches the control word to truncation
    // around a FISTP (FISTTP needs SSE3, which not every x86-64 has).
    friend std::int64_t TruncToInt64(Extended x) { return static_cast<std::int64_t>(x.v_); }

private:
    long double v_;
};

static_assert(sizeof(Extended) == sizeof(long double) && std::is_trivially_copyable_v<Extended>);

// The x87 control word: precision and rounding control decide the bits of
// every extended operation, so threads that must agree on bits share it.
inline std::uint16_t X87ControlWord() {
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
// The memory clobber keeps the computations that follow from being moved
// above the change.
inline void SetX87ControlWord(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }

}  // namespace raumsonde
