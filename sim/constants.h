// The model's constants. Each is the exact extended (or double) value the
// model uses, written as a hex literal so that no compiler or library decimal
// conversion can move a bit; the test suite checks each against its decimal.
// Extended::Literal refuses, at compile time, a literal the format does not
// hold exactly.
#pragma once

#include "extended.h"

namespace raumsonde {

// Gravitational parameters enter the formulas negated, as factors.
inline constexpr Extended SunGM = Extended::Literal(-0xe.6382f50737294p+63L);        // −1.3271249e20 m³/s², G × 1.9885e30 kg
inline constexpr Extended EarthGM = Extended::Literal(-0xb.542e96243p+45L);          // −3.98597976e14 m³/s², G × 5.9724e24 kg
inline constexpr Extended GravConst = Extended::Literal(-0x9.2c347a6f570b3c6p-37L);  // −6.674e-11 m³/(kg·s²)
inline constexpr double JupiterMassOn = 1.889e27;                                    // kg, Jupiter's mass when its pull is on

inline constexpr Extended EarthOrbitRadius = Extended::Literal(0x8.b536b6p+34L);      // 1.496e11 m, also metres per AU
inline constexpr Extended JupiterOrbitRadius = Extended::Literal(0xb.a592c6ap+36L);   // 8.0036e11 m
inline constexpr Extended EarthRate = Extended::Literal(0xd.5c7d2f5b1e5d352p-26L);    // 2π / 31558149 s, nearest extended
inline constexpr Extended JupiterRate = Extended::Literal(0x8.e082f91867e9b2bp-29L);  // 2π / 3.8e8 s, nearest extended
inline constexpr Extended DepartureDistance = Extended::Literal(7378000.0L);          // m from Earth's centre
// EarthRate × EarthOrbitRadius rounded once: one unit in the last place above
// the extended value nearest to the exact orbital speed.
inline constexpr Extended EarthOrbitalSpeed = Extended::Literal(0xe.8b251fefab8897ep+11L);  // 29785.160148463274478 m/s
inline constexpr Extended LaunchBoost = Extended::Literal(1.0L);                            // m/s, added after the orbital speed
inline constexpr Extended LaunchLoss = Extended::Literal(0xc.49ba5e353f7ced9p-6L);          // 0.192 m/s, subtracted last

// Launch configurations: phases are the doubles nearest the exact angles
// (degrees × π / 180 evaluated in double misses by a bit for 96.195° and 240°).
inline constexpr double EarthPhaseJupiterOn = 0x1.1df46a2529d39p-5;     // 2° in rad
inline constexpr double JupiterPhaseJupiterOn = 0x1.adcdaaa942209p+0;   // 96.195° in rad
inline constexpr double EarthPhaseJupiterOff = 0x1.657184ae74487p-3;    // 10° in rad
inline constexpr double JupiterPhaseJupiterOff = 0x1.0c152382d7366p+2;  // 240° in rad

// Run loop.
inline constexpr Extended NearEarthLimit = Extended::Literal(5e8L);          // m: at or below, 1-s steps
inline constexpr Extended ShortStep = Extended::Literal(1.0L);               // s
inline constexpr Extended LongStep = Extended::Literal(32.0L);               // s
inline constexpr int SampleInterval = 6000;                                  // steps between samples
inline constexpr Extended AutoPauseDistance = Extended::Literal(4.923e12L);  // m from the Sun, exact in extended
inline constexpr Extended TimeHorizon = Extended::Literal(3.15576e9L);       // s: 100 Julian years
inline constexpr Extended StopMarkerTime = Extended::Literal(1e10L);         // s: written into Time to stop a run
inline constexpr int MaxSampleDelayMs = 300;                                 // the scroll bar's range, 0..300

// Readouts and calendar.
inline constexpr Extended MetresPerAU = EarthOrbitRadius;
inline constexpr Extended SecondsPerJulianYear = Extended::Literal(31557600.0L);
inline constexpr Extended SecondsPerDay = Extended::Literal(86400.0L);
inline constexpr Extended LaunchJulianDay = Extended::Literal(0x9.5c3ed2b020c49bap+18L);  // 2453755.292, nearest extended

// Chart scales, pixels per metre and per m/s, nearest extended.
inline constexpr Extended OrbitScale = Extended::Literal(0xb.dd48c5bc470bfafp-36L);             // 1.726496218e-10
inline constexpr Extended VelocityDistanceScale = Extended::Literal(0xc.012dd1a3c7f920ep-36L);  // 1.7469e-10
inline constexpr Extended VelocitySpeedScale = Extended::Literal(0xa.3d70a3d70a3d70ap-10L);     // 0.01
// Chart origins in pixels: the Sun on the orbit chart, 0 m and 0 m/s on the
// velocity chart. The run needs the last one for the pen's starting row.
inline constexpr int OrbitSunColumn = 950;
inline constexpr int OrbitSunRow = 250;
inline constexpr int VelocityZeroColumn = 67;
inline constexpr int VelocityZeroSpeedRow = 467;
// Both chart pictures, in pixels: what the mappings above address.
inline constexpr int ChartWidth = 1000;
inline constexpr int ChartHeight = 500;

}  // namespace raumsonde
