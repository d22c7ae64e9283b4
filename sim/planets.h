// Where Earth and Jupiter stand at a given time.
#pragma once

#include "constants.h"
#include "extended.h"

namespace raumsonde {

struct PlanetPositions {
    double EarthX, EarthY, JupiterX, JupiterY;
};

// Planet positions at `time`, each rounded to double; the angle is taken
// afresh from the time, never accumulated. |sin|, |cos| ≤ 1, so the
// products cannot overflow a double. A pure function of its arguments and
// the x87 control word: every thread that computes it under the same
// control word gets the same bits.
inline PlanetPositions PlanetsAt(long double time, double earthPhase, double jupiterPhase) {
    long double sine, cosine;
    SinCos(EarthRate * time + static_cast<long double>(earthPhase), sine, cosine);
    PlanetPositions p;
    p.EarthX = static_cast<double>(cosine * EarthOrbitRadius);
    p.EarthY = static_cast<double>(sine * EarthOrbitRadius);
    SinCos(JupiterRate * time + static_cast<long double>(jupiterPhase), sine, cosine);
    p.JupiterX = static_cast<double>(cosine * JupiterOrbitRadius);
    p.JupiterY = static_cast<double>(sine * JupiterOrbitRadius);
    return p;
}

}  // namespace raumsonde
