// Where Earth and Jupiter stand at a given time.
#pragma once

#include "constants.h"
#include "extended.h"
#include "sincos.h"

namespace raumsonde {

struct PlanetPositions {
    double EarthX, EarthY, JupiterX, JupiterY;
};

namespace planets_detail {
inline Extended EarthAngle(Extended time, double earthPhase) { return EarthRate * time + Extended(earthPhase); }
inline Extended JupiterAngle(Extended time, double jupiterPhase) { return JupiterRate * time + Extended(jupiterPhase); }
// |sin|, |cos| ≤ 1, so the products cannot overflow a double.
inline void Place(Extended sine, Extended cosine, Extended radius, double& x, double& y) {
    x = static_cast<double>(cosine * radius);
    y = static_cast<double>(sine * radius);
}
}  // namespace planets_detail

// PlanetsAt — where Earth and Jupiter stand at a given time.
//
// Given: time in s since launch; the planets' phases at launch in rad.
// Returns: both positions in m, heliocentric, each coordinate rounded to
// double: x = cos(a)·r, y = sin(a)·r with a = rate·time + phase.
// Notes: the angle is taken afresh from the time in extended, never
// accumulated; the product with the radius is one extended operation, then
// rounded to double. Sine and cosine are correctly rounded, so these are the
// same bits on every processor, whether from here or from a stream
// (SinCosPairStream), which the tests check.
inline PlanetPositions PlanetsAt(Extended time, double earthPhase, double jupiterPhase) {
    using namespace planets_detail;
    Extended sine, cosine;
    PlanetPositions p;
    SinCos(EarthAngle(time, earthPhase), sine, cosine);
    Place(sine, cosine, EarthOrbitRadius, p.EarthX, p.EarthY);
    SinCos(JupiterAngle(time, jupiterPhase), sine, cosine);
    Place(sine, cosine, JupiterOrbitRadius, p.JupiterX, p.JupiterY);
    return p;
}

// Planet orbits in the form the streams take them.
inline void PlanetOrbits(double earthPhase, double jupiterPhase, SinCosPairStream::Orbit (&orbit)[2]) {
    // The radii are whole numbers of metres, exact as doubles.
    orbit[0] = {EarthRate, earthPhase, static_cast<double>(EarthOrbitRadius)};
    orbit[1] = {JupiterRate, jupiterPhase, static_cast<double>(JupiterOrbitRadius)};
}

}  // namespace raumsonde
