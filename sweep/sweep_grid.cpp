/*
 * Turns "FROM:TO:STEP" into speed texts by exact decimal arithmetic and expands them into
 * launches. ReadSweepGrid lets ReadStartSpeed vet each field and reads each into an integer
 * mantissa and power-of-ten exponent. It scales all three to the finest exponent among them,
 * builds each speed as from + i × step in that integer scale, and prints it with PlainText.
 * AllLaunches and ShardLaunches then pair speeds with Jupiter and pick a shard's share by stride.
 */
#include "sweep_grid.h"

#include <algorithm>
#include <climits>

#include "errors.h"
#include "start_speed.h"

namespace raumsonde {

namespace {

// value = Mantissa × 10^Exponent, exactly.
__extension__ using Int128 = __int128;

struct Decimal {
    Int128 Mantissa = 0;
    long Exponent = 0;
};

// Eighteen digits fit a 64-bit mantissa, and a hundred scaled steps stay far
// inside 128 bits.
constexpr int kMaxSignificantDigits = 18;
// Caps the exponent while it is read so that a long exponent cannot overflow long; Scale refuses
// such a value anyway.
constexpr long kExponentClamp = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text has passed the start-speed reader, so its grammar is known good.
Decimal ReadDecimal(std::string_view text, char separator) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    long fractionDigits = 0;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            // Leading zeros are dropped, but every digit after the separator still counts as a
            // fraction place: "0,050" gives digits "50" and fractionDigits 3.
            if (!(digits.empty() && c == '0')) digits += c;
            if (inFraction) ++fractionDigits;
        } else if (c == separator) {
            inFraction = true;
        } else {
            break;
        }
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (text[i] == '+' || text[i] == '-') expNegative = text[i++] == '-';
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            exponent = std::min(kExponentClamp, exponent * 10 + (text[i] - '0'));
        }
        if (expNegative) exponent = -exponent;
    }
    Decimal d;
    // When all digits are zero the result is mantissa 0 with exponent 0, whatever the exponent
    // part said.
    if (digits.empty()) return d;
    long trailing = 0;
    // Trailing zeros move into the exponent: "0,050" ends as mantissa 5 with exponent 0 - 3 + 1 =
    // -2, and "1,5e4" as 15 with 4 - 1 = 3. The 18-digit limit is checked after this, so only
    // significant digits count.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++trailing;
    }
    if (digits.size() > static_cast<std::size_t>(kMaxSignificantDigits)) {
        throw SweepError("'" + std::string(text) + "' hat mehr als 18 gültige Ziffern.");
    }
    for (const char c : digits) d.Mantissa = d.Mantissa * 10 + (c - '0');
    if (negative) d.Mantissa = -d.Mantissa;
    d.Exponent = exponent - fractionDigits + trailing;
    return d;
}

// m × 10^k, or false when the result leaves ±10^36.
bool Scale(Int128 m, long k, Int128& out) {
    constexpr Int128 kLimit = static_cast<Int128>(1000000000000000000LL) * 1000000000000000000LL;
    for (; k > 0; --k) {
        if (m > kLimit / 10 || m < -kLimit / 10) return false;
        m *= 10;
    }
    out = m;
    return true;
}

// Expects v ≥ 0; the do-while gives "0" for zero.
std::string DigitsOf(Int128 v) {
    std::string s;
    do {
        s += static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

// The shortest plain text of v × 10^exponent.
std::string PlainText(Int128 v, long exponent, char separator) {
    if (v == 0) return "0";
    const bool negative = v < 0;
    std::string digits = DigitsOf(negative ? -v : v);
    std::string text;
    if (exponent >= 0) {
        text = digits + std::string(static_cast<std::size_t>(exponent), '0');
    } else {
        const std::size_t places = static_cast<std::size_t>(-exponent);
        // Pads with zeros so that one whole digit stays: v = -25 with exponent -2 gives "025",
        // whole "0" and fraction "25", so "-0,25" under ','. With exponent -1, 130005 gives
        // "13000,5"; with exponent 3, 13 gives "13000".
        if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
        std::string whole = digits.substr(0, digits.size() - places);
        std::string fraction = digits.substr(digits.size() - places);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        text = fraction.empty() ? whole : whole + separator + fraction;
    }
    return negative ? "-" + text : text;
}

}  // namespace

SweepGrid ReadSweepGrid(std::string_view range, char decimalSeparator) {
    const std::string rangeText(range);
    const auto malformed = [&] {
        return SweepError("Ungültiger Bereich '" + rangeText + "': erwartet wird VON:BIS:SCHRITT in m/s.");
    };
    const std::size_t first = range.find(':');
    if (first == std::string_view::npos) throw malformed();
    const std::size_t second = range.find(':', first + 1);
    // Exactly two colons; a third one is malformed.
    if (second == std::string_view::npos || range.find(':', second + 1) != std::string_view::npos) throw malformed();
    const std::string_view parts[3] = {range.substr(0, first), range.substr(first + 1, second - first - 1),
                                       range.substr(second + 1)};
    Decimal values[3];
    for (int k = 0; k < 3; ++k) {
        try {
            // The result is discarded: the call only vets the field and supplies its own message,
            // and ReadDecimal then reads the same text exactly.
            ReadStartSpeed(parts[k], decimalSeparator);
        } catch (const SimError& e) {
            throw SweepError(e.message());
        }
        values[k] = ReadDecimal(parts[k], decimalSeparator);
    }
    // One scale for all three: the finest of their last places.
    long exponent = LONG_MAX;
    for (const Decimal& d : values) {
        if (d.Mantissa != 0) exponent = std::min(exponent, d.Exponent);
    }
    if (exponent == LONG_MAX) exponent = 0;
    Int128 scaled[3];
    for (int k = 0; k < 3; ++k) {
        if (values[k].Mantissa != 0 && !Scale(values[k].Mantissa, values[k].Exponent - exponent, scaled[k])) {
            throw SweepError("Bereich '" + rangeText + "': Anfang, Ende und Schritt liegen zu viele Stellen auseinander.");
        }
        if (values[k].Mantissa == 0) scaled[k] = 0;
    }
    const Int128 from = scaled[0], to = scaled[1], step = scaled[2];
    if (step <= 0) throw SweepError("Bereich '" + rangeText + "': der Schritt muss größer als 0 sein.");
    if (to < from) throw SweepError("Bereich '" + rangeText + "': das Ende liegt unter dem Anfang.");
    // Integer division drops a TO that is off the grid: 1300 to 1310 by 5 gives 3 speeds, and
    // "0:10:3" gives 0, 3, 6 and 9.
    const Int128 count = (to - from) / step + 1;
    if (count > static_cast<Int128>(kMaxSweepSpeeds)) {
        throw SweepError("Bereich '" + rangeText + "': mehr als " + std::to_string(kMaxSweepSpeeds) +
                         " Geschwindigkeiten.");
    }
    SweepGrid grid;
    grid.Speeds.reserve(static_cast<std::size_t>(count));
    for (Int128 i = 0; i < count; ++i) grid.Speeds.push_back(PlainText(from + i * step, exponent, decimalSeparator));
    grid.Step = PlainText(step, exponent, decimalSeparator);
    return grid;
}

std::vector<std::string> SweepSpeeds(std::string_view range, char decimalSeparator) {
    return ReadSweepGrid(range, decimalSeparator).Speeds;
}

std::string GridText(const SweepSettings& settings) {
    // An empty grid gives an empty text.
    if (settings.Speeds.empty()) return {};
    return settings.Speeds.front() + ':' + settings.Speeds.back() + ':' + settings.Step;
}

std::vector<Launch> AllLaunches(const SweepSettings& settings) {
    std::vector<Launch> launches;
    for (const std::string& speed : settings.Speeds) {
        // At each speed, the launch with Jupiter comes before the one without.
        if (settings.Jupiter != JupiterChoice::Off) launches.push_back({speed, true});
        if (settings.Jupiter != JupiterChoice::On) launches.push_back({speed, false});
    }
    return launches;
}

// Shard is 1-based: of six launches, shard 2/4 takes indices 1 and 5.
std::vector<Launch> ShardLaunches(const SweepSettings& settings) {
    std::vector<Launch> all = AllLaunches(settings);
    std::vector<Launch> mine;
    for (std::size_t i = static_cast<std::size_t>(settings.Shard - 1); i < all.size();
         i += static_cast<std::size_t>(settings.ShardCount)) {
        mine.push_back(std::move(all[i]));
    }
    return mine;
}

}  // namespace raumsonde
