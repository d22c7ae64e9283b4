// Fuzz target: FormatFixed over every 80-bit pattern and every int precision
// and decimals.
//
// Input (missing bytes count as zero): bytes 0-9 the extended value as it
// lies in memory (so NaN payloads, infinities, denormals, pseudo-denormals,
// unnormals and the largest finite value are all reachable); 10-13 precision
// and 14-17 decimals, little-endian int32; byte 18 the separator (low bit
// set: ",", else ".").
//
// Checked: the shape of the text for its notation, its length, its sign, and
// that the number it shows lies within half a unit of its last rounded place
// of the value.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format_fixed.h"

namespace {

// The longest text either notation can make, with precision clamped to 2..18
// and decimals to at most 18:
// - fixed notation is used while the rounded decimal exponent is at most the
//   precision, so the integer part has at most 18 digits; with it come a
//   sign, the separator and at most 18 places: 1 + 18 + 1 + 18 = 38;
// - exponent notation shows at most 18 significant digits (sign, one digit,
//   separator, 17 digits) and "E" with the exponent: an extended value's
//   decimal exponent lies between -4951 and 4932, and it is never negative
//   here, since this notation is only used above the precision; leading
//   zeros pad it to at most 4 digits: 1 + 1 + 1 + 17 + 1 + 4 = 25.
constexpr std::size_t kMaxLength = 38;

struct Input {
    long double value = 0;
    int precision = 0;
    int decimals = 0;
    char separator = '.';
};

Input Decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[19] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    Input in;
    std::memcpy(&in.value, bytes, 10);
    std::uint32_t p = 0, d = 0;
    for (int k = 3; k >= 0; --k) {
        p = (p << 8) | bytes[10 + k];
        d = (d << 8) | bytes[14 + k];
    }
    in.precision = static_cast<int>(p);
    in.decimals = static_cast<int>(d);
    in.separator = (bytes[18] & 1) != 0 ? ',' : '.';
    return in;
}

[[noreturn]] void Fault(const char* what, const Input& in, const std::string& text) {
    std::fprintf(stderr, "format-fixed fuzzer: %s: value %.21Lg precision %d decimals %d -> \"%s\"\n", what, in.value,
                 in.precision, in.decimals, text.c_str());
    std::abort();
}

bool AllDigits(const std::string& s, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
    }
    return true;
}

// 10 to the power k, correctly rounded.
long double PowerOfTen(long k) {
    const std::string text = "1e" + std::to_string(k);
    return std::strtold(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = Decode(data, size);
    const std::string text =
        raumsonde::FormatFixed(raumsonde::Extended::FromNative(in.value), in.precision, in.decimals, in.separator);
    if (text.size() > kMaxLength) Fault("text too long", in, text);
    if (std::isnan(in.value)) {
        if (text != "NAN") Fault("NaN not shown as NAN", in, text);
        return 0;
    }
    if (std::isinf(in.value)) {
        if (text != (in.value < 0 ? "-INF" : "INF")) Fault("infinity not shown as INF", in, text);
        return 0;
    }

    const int precision = std::clamp(in.precision, 2, 18);
    const int decimals = std::min(in.decimals, 18);
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t body = negative ? 1 : 0;
    const std::size_t e = text.find('E');
    // The shown number as 0.<digits> × 10^exponent, read off the text.
    std::string digits;
    long exponent = 0;
    if (e == std::string::npos) {
        // Fixed: an integer part of at most `precision` digits without
        // leading zeros, then exactly `decimals` places after the separator.
        const std::size_t sep = text.find(in.separator);
        const std::size_t intEnd = sep == std::string::npos ? text.size() : sep;
        const std::size_t intLength = intEnd - body;
        if (intLength == 0 || intLength > static_cast<std::size_t>(precision) || !AllDigits(text, body, intEnd) ||
            (intLength > 1 && text[body] == '0')) {
            Fault("malformed integer part", in, text);
        }
        if (decimals > 0) {
            if (sep == std::string::npos || text.size() - sep - 1 != static_cast<std::size_t>(decimals) ||
                !AllDigits(text, sep + 1, text.size())) {
                Fault("decimals do not match", in, text);
            }
        } else if (sep != std::string::npos) {
            Fault("separator without decimals", in, text);
        }
        digits = text.substr(body, intLength);
        if (sep != std::string::npos) digits += text.substr(sep + 1);
        exponent = static_cast<long>(intLength);
    } else {
        // Exponent: one non-zero digit, more digits after the separator
        // only when they end in a non-zero one, "E" and an exponent of at
        // least `precision`, padded to `decimals` digits when that is 1..4.
        const std::size_t sep = text.find(in.separator);
        if (e == body || text[body] < '1' || text[body] > '9') Fault("malformed mantissa", in, text);
        if (sep != std::string::npos &&
            (sep != body + 1 || sep + 1 >= e || !AllDigits(text, sep + 1, e) || text[e - 1] == '0')) {
            Fault("malformed mantissa digits", in, text);
        }
        if (sep == std::string::npos && e != body + 1) Fault("malformed mantissa", in, text);
        const std::size_t expLength = text.size() - e - 1;
        if (expLength == 0 || expLength > 4 || !AllDigits(text, e + 1, text.size())) {
            Fault("malformed exponent", in, text);
        }
        const std::size_t natural = std::to_string(std::strtol(text.c_str() + e + 1, nullptr, 10)).size();
        const std::size_t padded = decimals >= 1 && decimals <= 4 ? std::max<std::size_t>(natural, decimals) : natural;
        if (expLength != padded) Fault("exponent padded wrongly", in, text);
        const long shownExponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
        if (shownExponent < precision) Fault("exponent notation below the precision", in, text);
        digits = text.substr(body, 1);
        if (sep != std::string::npos) digits += text.substr(sep + 1, e - sep - 1);
        exponent = shownExponent + 1;
    }
    const bool shownZero = digits.find_first_not_of('0') == std::string::npos;
    if (shownZero && negative) Fault("negative zero", in, text);
    if (!shownZero && negative != (in.value < 0)) Fault("wrong sign", in, text);

    // Values below the smallest normal extended show as zero.
    const long double magnitude = std::fabs(in.value);
    if (!(magnitude >= LDBL_MIN)) {
        if (!shownZero) Fault("a value below the normal range shown as non-zero", in, text);
        return 0;
    }
    // E with 10^(E-1) <= |value| < 10^E, from glibc's exact conversion.
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.24Le", magnitude);
    const long valueExponent = std::strtol(std::strchr(exact, 'e') + 1, nullptr, 10) + 1;
    // The places shown: down to 10^-decimals, at most `precision` digits.
    const long shownPlaces = std::min<long>(valueExponent + decimals, precision);
    if (shownPlaces < 0) {
        if (!shownZero) Fault("a value below the last place shown as non-zero", in, text);
        return 0;
    }
    // Compare in units of 10^(E-1), where both numbers are near 1..10 and no
    // scaling overflows. Allowed: half a unit of the last rounded place, plus
    // half a unit of the 18th digit, since the value is first rounded to 18
    // digits (so a value just below a half can round up), plus the error of
    // this comparison in extended arithmetic.
    const long double scale = PowerOfTen(valueExponent - 1);
    const long double value = magnitude / scale;
    const std::string shownText = "0." + (digits.empty() ? std::string("0") : digits) + "e" +
                                  std::to_string(exponent - (valueExponent - 1));
    const long double shown = std::strtold(shownText.c_str(), nullptr);
    const long double allowed = 0.5L * PowerOfTen(1 - shownPlaces) + 0.5e-17L + 0x1p-58L;
    if (!(std::fabs(shown - value) <= allowed)) Fault("shown number too far from the value", in, text);
    return 0;
}
