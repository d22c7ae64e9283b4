#pragma once

#include <string>

#include "sim_state.h"

namespace raumsonde {

// The three date fields of a Julian day: day, month, year as plain digits.
struct DateTexts {
    std::string Day, Month, Year;
};
DateTexts CalendarDateTexts(double julianDay);

// The six readout texts of a sample, in the order the window writes them is
// speed, distance, day, month, year, years.
struct ReadoutTexts {
    std::string Speed;     // m/s relative to the Sun, nearest whole number
    std::string Distance;  // AU from the Sun, precision 5, 2 decimals
    DateTexts Date;
    std::string Years;     // years since launch, precision 6, 2 decimals
};

// MakeReadouts — the texts of one sample from the state as the sample sees
// it (probe values after the step, Time as the step began).
// Throws: SimError InvalidOperation when the speed does not round into a
// 64-bit integer; nothing is produced then.
ReadoutTexts MakeReadouts(const SimState& s, char decimalSeparator);

}  // namespace raumsonde
