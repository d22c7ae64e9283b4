// Decimal ↔ extended on big integers. An extended value is m × 2^b with a
// 64-bit m and −16445 ≤ b ≤ 16320; its first n decimal digits are the
// integer part of m·2^b·10^s for the right s, and the remainder of that
// division says exactly whether the rest is below, at or above a half. A
// decimal number D × 10^k is D·5^k·2^k: its binary digits follow from one
// long division, 67 quotient bits and a remainder.
#include "decimal.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "binary80.h"

namespace raumsonde {

namespace {

// Unsigned integers of any size, 32-bit limbs, least significant first,
// without leading zero limbs.
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t v = 0) {
        for (; v != 0; v >>= 32) limbs_.push_back(static_cast<std::uint32_t>(v));
    }
    static BigUnsigned PowerOfFive(unsigned k) {
        BigUnsigned p(1);
        constexpr std::uint32_t kFiveTo13 = 1220703125;
        for (; k >= 13; k -= 13) p.MultiplyAdd(kFiveTo13, 0);
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        p.MultiplyAdd(rest, 0);
        return p;
    }

    bool IsZero() const { return limbs_.empty(); }
    std::size_t BitLength() const {
        if (limbs_.empty()) return 0;
        return 32 * limbs_.size() - static_cast<std::size_t>(__builtin_clz(limbs_.back()));
    }

    // this = this × f + a
    void MultiplyAdd(std::uint32_t f, std::uint32_t a) {
        std::uint64_t carry = a;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t v = static_cast<std::uint64_t>(limb) * f + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
        Trim();
    }
    void Multiply(const BigUnsigned& o) {
        std::vector<std::uint32_t> product(limbs_.size() + o.limbs_.size(), 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < o.limbs_.size(); ++j) {
                const std::uint64_t v = static_cast<std::uint64_t>(limbs_[i]) * o.limbs_[j] + product[i + j] + carry;
                product[i + j] = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            product[i + o.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        limbs_ = std::move(product);
        Trim();
    }
    void ShiftLeft(std::size_t bits) {
        if (limbs_.empty()) return;
        const std::size_t words = bits / 32, shift = bits % 32;
        limbs_.insert(limbs_.begin(), words, 0);
        if (shift != 0) {
            std::uint32_t carry = 0;
            for (std::size_t i = words; i < limbs_.size(); ++i) {
                const std::uint32_t v = limbs_[i];
                limbs_[i] = (v << shift) | carry;
                carry = v >> (32 - shift);
            }
            if (carry != 0) limbs_.push_back(carry);
        }
    }
    void ShiftRightOne() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
            limbs_[i] = (limbs_[i] >> 1) | (next << 31);
        }
        Trim();
    }
    bool LessThan(const BigUnsigned& o) const {
        if (limbs_.size() != o.limbs_.size()) return limbs_.size() < o.limbs_.size();
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            if (limbs_[i] != o.limbs_[i]) return limbs_[i] < o.limbs_[i];
        }
        return false;
    }
    // this −= o, for o ≤ this.
    void Subtract(const BigUnsigned& o) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t v = static_cast<std::int64_t>(limbs_[i]) - borrow - (i < o.limbs_.size() ? o.limbs_[i] : 0);
            borrow = v < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(v + (borrow << 32));
        }
        Trim();
    }

private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

using Uint128 = Binary80::Uint128;

// ⌊numerator / denominator⌋ for a quotient below 2^bits (bits ≤ 127), one
// bit at a time; the remainder is left in numerator.
Uint128 SmallQuotient(BigUnsigned& numerator, BigUnsigned denominator, int bits) {
    denominator.ShiftLeft(static_cast<std::size_t>(bits - 1));
    Uint128 q = 0;
    for (int bit = bits - 1; bit >= 0; --bit) {
        if (!numerator.LessThan(denominator)) {
            numerator.Subtract(denominator);
            q |= static_cast<Uint128>(1) << bit;
        }
        if (bit > 0) denominator.ShiftRightOne();
    }
    return q;
}

constexpr int kBias = 16383;
constexpr long kMaxDecimalExponent = 4933;   // 10^4932 < the largest extended < 10^4933
constexpr long kMinDecimalExponent = -4951;  // 10^-4952 < half the smallest denormal

// |x| = m × 2^b exactly; false for zero.
bool Decompose(Extended x, std::uint64_t& m, int& b) {
    m = x.Significand();
    if (m == 0) return false;
    const int field = x.SignExponent() & 0x7fff;
    b = (field == 0 ? 1 : field) - kBias - 63;
    return true;
}

}  // namespace

Extended DecimalToExtended(bool negative, std::string_view digits, long exponent) {
    const Extended zero = negative ? -0.0 : 0.0;
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0') ++first, --exponent;
    std::size_t last = digits.size();
    while (last > first && digits[last - 1] == '0') --last;
    digits = digits.substr(first, last - first);
    if (digits.empty()) return zero;
    // The value lies in [10^(exponent − 1), 10^exponent).
    if (exponent - 1 >= kMaxDecimalExponent) return negative ? -Extended(HUGE_VAL) : Extended(HUGE_VAL);
    if (exponent < kMinDecimalExponent) return zero;

    BigUnsigned numerator;
    std::size_t i = 0;
    for (; i + 9 <= digits.size(); i += 9) {
        std::uint32_t group = 0;
        for (std::size_t k = i; k < i + 9; ++k) group = group * 10 + static_cast<std::uint32_t>(digits[k] - '0');
        numerator.MultiplyAdd(1000000000, group);
    }
    for (; i < digits.size(); ++i) numerator.MultiplyAdd(10, static_cast<std::uint32_t>(digits[i] - '0'));
    // value = numerator × 10^k = numerator × 5^k / 1 or numerator / 5^−k, times 2^k.
    const long k = exponent - static_cast<long>(digits.size());
    BigUnsigned denominator(1);
    if (k >= 0) numerator.Multiply(BigUnsigned::PowerOfFive(static_cast<unsigned>(k)));
    else denominator = BigUnsigned::PowerOfFive(static_cast<unsigned>(-k));

    // Scale by 2^s so that the quotient lies in [2^65, 2^67): 64 bits, a
    // rounding bit and more, and the remainder says whether anything follows.
    const long s = 66 - (static_cast<long>(numerator.BitLength()) - static_cast<long>(denominator.BitLength()));
    if (s >= 0) numerator.ShiftLeft(static_cast<std::size_t>(s));
    else denominator.ShiftLeft(static_cast<std::size_t>(-s));
    const Uint128 q = SmallQuotient(numerator, denominator, 67);
    // value = (q + sticky) × 2^(k − s); q's leading bit moves to bit 127.
    const int length = q >> 66 != 0 ? 67 : 66;
    const Uint128 z = (q << (128 - length)) | (numerator.IsZero() ? 0 : 1);
    const long leading = k - s + length - 1;  // the exponent of q's leading bit
    const int biased = leading + kBias > 0x8000 ? 0x8000 : leading + kBias < -0x8000 ? -0x8000 : static_cast<int>(leading + kBias);
    const Binary80 rounded = Binary80::FromRounded(negative, biased, z);
    return Extended::FromBits(rounded.SignExponent(), rounded.Significand());
}

DecimalDigits RoundedDigits(Extended x, int count) {
    DecimalDigits result;
    std::uint64_t m;
    int b;
    if (!Decompose(x, m, b)) {
        result.Digits.assign(static_cast<std::size_t>(count), '0');
        return result;
    }
    Uint128 lowest = 1;  // 10^(count − 1)
    for (int i = 1; i < count; ++i) lowest *= 10;
    const Uint128 limit = lowest * 10;
    // The decimal exponent X of |x| from its binary one: |x| ≥ 2^(b + 63 −
    // leading zeros), so the estimate is X or one below; a quotient out of
    // [10^(count−1), 10^count) corrects it.
    const int top = b + 63 - __builtin_clzll(m);
    int exponent = static_cast<int>(std::floor(top * 0.30102999566398119521));
    Uint128 q;
    bool above, tie;
    for (;;) {
        // |x| × 10^s = m × 2^(b+s) × 5^s, s = count − 1 − X: the first digits
        // before the point, and the remainder says what follows.
        const int s = count - 1 - exponent;
        BigUnsigned numerator(m), denominator(1);
        if (s >= 0) numerator.Multiply(BigUnsigned::PowerOfFive(static_cast<unsigned>(s)));
        else denominator = BigUnsigned::PowerOfFive(static_cast<unsigned>(-s));
        if (b + s >= 0) numerator.ShiftLeft(static_cast<std::size_t>(b + s));
        else denominator.ShiftLeft(static_cast<std::size_t>(-(b + s)));
        q = SmallQuotient(numerator, denominator, 127);
        if (q >= limit) {
            ++exponent;
            continue;
        }
        if (q < lowest) {
            --exponent;
            continue;
        }
        numerator.ShiftLeft(1);  // twice the remainder against the divisor
        above = denominator.LessThan(numerator);
        tie = !above && !numerator.LessThan(denominator);
        break;
    }
    if (above || (tie && (q & 1) != 0)) {
        ++q;
        if (q == limit) {
            q = lowest;
            ++exponent;
        }
    }
    result.Exponent = exponent;
    result.Digits.assign(static_cast<std::size_t>(count), '0');
    for (int i = count - 1; i >= 0; --i, q /= 10) result.Digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + q % 10);
    return result;
}

std::string FormatGeneral(Extended x, int precision) {
    const bool negative = SignBit(x);
    if (IsNaN(x)) return negative ? "-nan" : "nan";
    if (IsInf(x)) return negative ? "-inf" : "inf";
    if (precision < 1) precision = 1;
    const DecimalDigits r = RoundedDigits(x, precision);
    const int e = x == 0 ? 0 : r.Exponent;
    std::string text = negative ? "-" : "";
    std::string_view digits = r.Digits;
    const auto withoutTrailingZeros = [](std::string_view d) {
        const std::size_t end = d.find_last_not_of('0');
        return end == std::string_view::npos ? std::string_view() : d.substr(0, end + 1);
    };
    if (e >= -4 && e < precision) {
        std::string fraction;
        if (e >= 0) {
            text.append(digits.substr(0, static_cast<std::size_t>(e) + 1));
            fraction = withoutTrailingZeros(digits.substr(static_cast<std::size_t>(e) + 1));
        } else {
            text += '0';
            const std::string_view significant = withoutTrailingZeros(digits);
            if (!significant.empty()) fraction = std::string(static_cast<std::size_t>(-e - 1), '0') + std::string(significant);
        }
        if (!fraction.empty()) text += '.' + fraction;
        return text;
    }
    text += digits[0];
    const std::string_view fraction = withoutTrailingZeros(digits.substr(1));
    if (!fraction.empty()) {
        text += '.';
        text.append(fraction);
    }
    text += e < 0 ? "e-" : "e+";
    const std::string exponent = std::to_string(e < 0 ? -e : e);
    if (exponent.size() < 2) text += '0';
    return text + exponent;
}

}  // namespace raumsonde
