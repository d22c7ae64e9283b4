#include "start_speed.h"

#include <string>

#include "decimal.h"
#include "errors.h"

namespace raumsonde {

namespace {

// Digits kept for the decimal-to-binary conversion. The exact decimal form of
// a point halfway between two extended values has at most 11,515 significant
// digits (the longest: an odd multiple of 2^-16446 below 2^-16381, that is
// (2k+1)·5^16446 with 2k+1 < 2^65), so 20,000 digits decide every rounding.
// Any digit after these only matters as "something non-zero follows", which
// one sticky digit keeps.
constexpr std::size_t kKeptDigits = 20000;
constexpr long kExponentClamp = 1000000000L;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Extended ReadStartSpeed(std::string_view text, char decimalSeparator) {
    const auto fail = [&] { return SimError::NotANumber(text); };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == n) throw fail();

    std::string digits;  // significant digits, no leading zeros
    long exponent10 = 0; // value = 0.digits × 10^exponent10 (before the exponent part)
    bool sticky = false;
    bool seenSeparator = false;
    long intDigits = 0;  // digits before the separator, counted from the first significant one
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (digits.empty() && c == '0') {
                if (seenSeparator) --exponent10;  // 0.00d shifts the point
                continue;
            }
            if (digits.size() < kKeptDigits) digits += c;
            else if (c != '0') sticky = true;
            if (!seenSeparator) ++intDigits;
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    exponent10 += intDigits;

    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        if (i == n || !IsDigit(text[i])) throw fail();
        long e = 0;
        for (; i < n && IsDigit(text[i]); ++i) {
            if (e < kExponentClamp) e = e * 10 + (text[i] - '0');
        }
        exponent10 += expNegative ? -e : e;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) throw fail();

    if (digits.empty()) return Extended(negative ? -0.0 : 0.0);
    if (sticky) digits += '1';
    const Extended value = DecimalToExtended(negative, digits, exponent10);
    if (IsInf(value)) throw fail();
    return value;
}

}  // namespace raumsonde
