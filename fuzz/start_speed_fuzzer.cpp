// Fuzz target: the start-speed reader against an independent reading of the
// same grammar.
//
// Input: byte 0 chooses the separator (low bit set: ",", else "."), the rest
// is the typed text, handed over without a terminator so that any read past
// its end is an out-of-bounds read for AddressSanitizer.
//
// Every text must either read as a finite value that equals, bit for bit,
// what glibc's correctly rounded strtold makes of the same number, and that
// reads back unchanged from its own 21-digit text; or be rejected with the
// one German message carrying the text exactly as given.
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "start_speed.h"

namespace {

[[noreturn]] void Fault(const char* what, std::string_view text) {
    std::fprintf(stderr, "start-speed fuzzer: %s for a text of %zu bytes\n", what, text.size());
    std::abort();
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The grammar, matched here without the reader's code: spaces; an optional
// sign; at least one more character; digits with at most one separator
// (possibly no digit at all, which reads as 0); an optional exponent of
// E/e, optional sign and at least one digit; trailing spaces. Returns the
// value as strtold reads the normalised number, or nothing for a text
// outside the grammar.
std::optional<long double> ReadIndependently(std::string_view text, char separator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == n) return std::nullopt;

    std::string number = negative ? "-" : "+";
    bool anyDigit = false, separatorSeen = false;
    for (; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            number += text[i];
            anyDigit = true;
        } else if (text[i] == separator && !separatorSeen) {
            number += '.';
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
        const std::size_t first = i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) number += text[i];
        if (i == first) return std::nullopt;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) return std::nullopt;
    if (!anyDigit) return negative ? -0.0L : 0.0L;

    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const long double value = strtold_l(number.c_str(), &end, c);
    if (*end != '\0') Fault("the normalised number is not one strtold reads whole", text);
    return value;
}

// Reads `text` and checks the outcome against `expected` (nothing: rejected).
void CheckReading(std::string_view text, char separator, const std::optional<long double>& expected) {
    try {
        const long double value = raumsonde::ReadStartSpeed(text, separator).Native();
        if (!expected) Fault("accepted a text outside the grammar", text);
        if (!std::isfinite(value)) Fault("returned a value that is not finite", text);
        if (!SameBits(value, *expected)) Fault("value differs from the correctly rounded reading", text);
    } catch (const raumsonde::SimError& e) {
        if (expected && std::isfinite(*expected)) Fault("rejected a readable text", text);
        if (e.kind() != raumsonde::FailureKind::NotANumber) Fault("rejected with the wrong kind", text);
        std::string message = "'";
        message.append(text.data(), text.size());
        message += "' ist kein gültiger Gleitkommawert";
        if (e.message() != message) Fault("message does not carry the text as given", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::optional<long double> expected = ReadIndependently(text, separator);
    CheckReading(text, separator, expected);

    if (expected && std::isfinite(*expected)) {
        // 21 significant digits identify every extended value; the reader
        // must take its own canonical text back to the same bits.
        char canonical[64];
        std::snprintf(canonical, sizeof canonical, "%.20Le", *expected);
        if (char* point = std::strchr(canonical, '.')) *point = separator;
        CheckReading(canonical, separator, *expected);
    }
    return 0;
}
