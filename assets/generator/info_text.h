#pragma once

#include <QString>

#include "formula.h"

namespace raumsonde::generator {

// Between the digits of thousands: a narrow space that never breaks a line.
inline constexpr char16_t ThousandsSeparator = u'\u202F';

// The wording of the info page, one function per block, in page order. The
// blocks are HTML for QTextDocument; symbols in the running text are set in
// the serif face of the formulas so that they read as the same symbols.

QString InfoTitleHtml();
QString InfoMissionHtml();
QString InfoProgramHtml();
QString InfoEarthEscapeHtml();
QString InfoHohmannHtml();
QString InfoSunEscapeHtml();
QString InfoEarthOrbitHtml();
QString InfoHohmannStartHtml();
QString InfoEscapeStartHtml();
QString InfoRealStartHtml();
QString InfoRealStartOutcomeHtml();
QString InfoRemarkHtml();  // opens with its underlined heading

// The displayed formulas, with the values the page prints.
struct InfoFormulas {
    Formula earthEscape;   // v∞Erde, escape from Earth at height h
    Formula hohmann;       // v_HT, Hohmann transfer Earth's orbit → Pluto's orbit
    Formula sunEscape;     // v∞Sonne, escape from the Sun at Earth's orbit
    Formula earthOrbit;    // v_EB, Earth's orbital speed
    Formula hohmannStart;  // launch speed for the Hohmann transfer
    Formula escapeStart;   // launch speed that leaves the solar system
    Formula realStart;     // the launch speed actually reached
};

InfoFormulas MakeInfoFormulas(const MathStyle& style);

}  // namespace raumsonde::generator
