/*
 * Formats an extended value for the readouts in two roundings: ToDecimalForm takes it to at most
 * 18 significant digits as 0.d1d2…, then FormatFixed cuts that at the last shown place and lays it
 * out in fixed or exponent notation. Zero, denormals and values that round away all end as the
 * empty, unsigned form.
 */
#include "format_fixed.h"

#include <algorithm>
#include <cstdlib>

#include "decimal.h"

namespace raumsonde {

namespace {

constexpr int kMaxDigits = 18;

// The value as 0.d1d2… × 10^exponent with d1 ≠ 0 and no trailing zeros.
struct DecimalForm {
    int Exponent = 0;
    bool Negative = false;
    std::string Digits;
};

DecimalForm ToDecimalForm(Extended value) {
    DecimalForm form;
    // Zero exponent bits mean zero or a denormal; the default form has no digits and no sign.
    if ((value.SignExponent() & 0x7fff) == 0) return form;  // zero and denormals
    form.Negative = value < 0;
    // The exact value rounded to nearest-even at 18 significant digits,
    // 9.99…95 carried up to 1.00…0e(x+1).
    DecimalDigits digits = RoundedDigits(value, kMaxDigits);
    form.Digits = std::move(digits.Digits);
    form.Exponent = digits.Exponent + 1;
    while (!form.Digits.empty() && form.Digits.back() == '0') form.Digits.pop_back();
    return form;
}

}  // namespace

std::string FormatFixed(Extended value, int precision, int decimals, char decimalSeparator) {
    if (IsNaN(value)) return "NAN";
    if (IsInf(value)) return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 2, kMaxDigits);
    decimals = std::min(decimals, kMaxDigits);

    DecimalForm form = ToDecimalForm(value);
    // Digits shown; the 64-bit sum cannot overflow for any int decimals.
    long long shown = static_cast<long long>(form.Exponent) + decimals;
    // Too small for the last place: 0.0004 with 2 decimals gives shown -1. Resetting clears
    // Negative, so no "-0" appears.
    if (shown < 0 || form.Digits.empty()) {
        form = DecimalForm{};
    } else {
        shown = std::min<long long>({shown, precision, kMaxDigits});
        const std::size_t n = static_cast<std::size_t>(shown);
        // 0.006 with 2 decimals keeps no digit but rounds up; the carry makes "1" with Exponent
        // -1, printed 0.01.
        const bool roundUp = n < form.Digits.size() && form.Digits[n] >= '5';
        if (n < form.Digits.size()) form.Digits.resize(n);
        if (roundUp) {
            std::size_t k = n;
            while (k > 0 && form.Digits[k - 1] == '9') form.Digits[--k] = '0';
            // All nines: 99.96 at 3 digits becomes "1" with Exponent 3.
            if (k == 0) {
                form.Digits.assign(1, '1');  // not = "1": GCC 12 warns falsely (-Wrestrict) on that form
                ++form.Exponent;
            } else {
                ++form.Digits[k - 1];
            }
        }
        while (!form.Digits.empty() && form.Digits.back() == '0') form.Digits.pop_back();
        if (form.Digits.empty()) form = DecimalForm{};
    }

    std::string text;
    if (form.Negative) text += '-';
    const int exponent = form.Exponent;
    const std::string& digits = form.Digits;
    // 123456 at precision 5, 2 decimals prints 1.2346E05; the empty zero form never exceeds
    // precision, so digits[0] exists here.
    if (exponent > precision) {
        text += digits[0];
        if (digits.size() > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        const int shownExponent = exponent - 1;
        if (shownExponent < 0) text += '-';
        std::string expDigits = std::to_string(std::abs(shownExponent));
        if (decimals <= 4 && static_cast<int>(expDigits.size()) < decimals) {
            expDigits.insert(0, static_cast<std::size_t>(decimals) - expDigits.size(), '0');
        }
        text += expDigits;
        return text;
    }

    std::size_t used = 0;
    if (exponent <= 0) {
        text += '0';
    } else {
        // Zeros fill in once the digits run out: "123" with Exponent 4 prints 1230.
        for (int k = 0; k < exponent; ++k) text += used < digits.size() ? digits[used++] : '0';
    }
    if (decimals > 0) {
        text += decimalSeparator;
        int places = 0;
        // Leading zeros after the separator for values below 0.1.
        for (int k = 0; k < -exponent && places < decimals; ++k, ++places) text += '0';
        for (; used < digits.size() && places < decimals; ++used, ++places) text += digits[used];
        for (; places < decimals; ++places) text += '0';
    }
    return text;
}

}  // namespace raumsonde
