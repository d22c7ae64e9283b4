// One integration step of the probe, on values alone: the run loop's two
// builds of it (full and fast) and tests that step a probe past planets of
// their own (the WebAssembly test among them) share this code.
#pragma once

#include "constants.h"
#include "extended.h"
#include "planets.h"
#include "sim_state.h"

namespace raumsonde::stepping {

// The state a step carries to the next one, and the inputs fixed for a run.
struct Carried {
    Extended ProbeX, ProbeY, ProbeVX, ProbeVY, SunDistance, Time;
};

inline Carried CarriedOf(const SimState& s) {
    return {s.ProbeX, s.ProbeY, s.ProbeVX, s.ProbeVY, s.SunDistance, s.Time};
}

// Finite check without loading an 80-bit constant: x·0 is 0 unless x is
// infinite or NaN.
inline bool Finite(Extended x) { return x * 0.0 == 0.0; }

// StepFrom — one integration step of the probe.
//
// Given: `in`, the probe's position (m) and velocity (m/s) and its distance
// from the Sun as the previous step left it (m); `planets`, Earth's and
// Jupiter's positions (m, doubles) at the time the step begins; the mass
// standing for Jupiter (kg, 0 when its pull is off).
// Returns: the probe's distance from Jupiter at the step's start (m), for
// the closest approach; in `out`, the new velocity, position and solar
// distance (Time is passed through; the caller advances it); in `timeStep`,
// the step taken: 1 s while the probe is at most 5e8 m from Earth's centre,
// else 32 s.
// Notes: semi-implicit Euler. Each pull is (offset · GM) / distance³ with
// the cube d·(d·d); the Sun's uses the distance of the previous step. The
// sum is (Sun + Earth) + Jupiter, then v' = a·h + v and x' = v'·h + x, each
// operation one rounded x87 extended operation in exactly this order: that
// order fixes the bits. With kFull the quotients are checked
// (division by zero, invalid, overflow: SimError) and every field of the
// step lands in *full; the fast path keeps the scratch values in registers,
// since storing ten 80-bit values costs more than half a step, and runs the
// same operations in the same order, so both give the same bits.
template <bool kFull>
inline Extended StepFrom(const Carried& in, const PlanetPositions& planets, Carried& out, Extended& timeStep,
                         double jupiterMass, SimState* full) {
    const double earthX = planets.EarthX, earthY = planets.EarthY;
    const double jupiterX = planets.JupiterX, jupiterY = planets.JupiterY;
    const Extended earthDX = in.ProbeX - earthX;
    const Extended earthDY = in.ProbeY - earthY;
    const Extended jupiterDX = in.ProbeX - jupiterX;
    const Extended jupiterDY = in.ProbeY - jupiterY;
    const Extended earthDistance = Sqrt(earthDX * earthDX + earthDY * earthDY);
    const Extended jupiterDistance = Sqrt(jupiterDX * jupiterDX + jupiterDY * jupiterDY);

    // The same cube and the same mass factor serve both axes: evaluating them
    // once gives the identical bits at half the cost.
    const Extended earthCube = Cube(earthDistance);
    const Extended jupiterFactor = GravConst * Extended(jupiterMass);
    const Extended jupiterCube = Cube(jupiterDistance);
    // The Sun's pull uses the distance left by the previous step.
    const Extended sunCube = Cube(in.SunDistance);
    Extended earthAX, earthAY, jupiterAX, jupiterAY, sunAX, sunAY;
    if constexpr (kFull) {
        earthAX = CheckedQuotient(earthDX * EarthGM, earthCube);
        earthAY = CheckedQuotient(earthDY * EarthGM, earthCube);
        jupiterAX = CheckedQuotient(jupiterFactor * jupiterDX, jupiterCube);
        jupiterAY = CheckedQuotient(jupiterFactor * jupiterDY, jupiterCube);
        sunAX = CheckedQuotient(SunGM * in.ProbeX, sunCube);
        sunAY = CheckedQuotient(SunGM * in.ProbeY, sunCube);
    } else {
        earthAX = (earthDX * EarthGM) / earthCube;
        earthAY = (earthDY * EarthGM) / earthCube;
        jupiterAX = (jupiterFactor * jupiterDX) / jupiterCube;
        jupiterAY = (jupiterFactor * jupiterDY) / jupiterCube;
        sunAX = (SunGM * in.ProbeX) / sunCube;
        sunAY = (SunGM * in.ProbeY) / sunCube;
    }
    const Extended step = earthDistance <= NearEarthLimit ? ShortStep : LongStep;
    const Extended accelX = (sunAX + earthAX) + jupiterAX;
    const Extended accelY = (sunAY + earthAY) + jupiterAY;
    if constexpr (kFull) {
        // Each quotient was checked; what is left is an overflowing sum.
        if (!Finite(accelX) || !Finite(accelY)) throw SimError(FailureKind::Overflow);
    }

    // Semi-implicit Euler: velocity first, then position with the new velocity.
    out.ProbeVX = accelX * step + in.ProbeVX;
    out.ProbeVY = accelY * step + in.ProbeVY;
    out.ProbeX = out.ProbeVX * step + in.ProbeX;
    out.ProbeY = out.ProbeVY * step + in.ProbeY;
    out.SunDistance = Sqrt(out.ProbeX * out.ProbeX + out.ProbeY * out.ProbeY);
    out.Time = in.Time;
    timeStep = step;

    if constexpr (kFull) {
        if (!Finite(out.SunDistance)) throw SimError(FailureKind::Overflow);
        SimState& s = *full;
        s.EarthX = earthX;
        s.EarthY = earthY;
        s.JupiterX = jupiterX;
        s.JupiterY = jupiterY;
        s.EarthDistance = earthDistance;
        s.JupiterDistance = jupiterDistance;
        s.EarthAccelX = earthAX;
        s.EarthAccelY = earthAY;
        s.JupiterAccelX = jupiterAX;
        s.JupiterAccelY = jupiterAY;
        s.SunAccelX = sunAX;
        s.SunAccelY = sunAY;
        s.TimeStep = step;
        s.AccelX = accelX;
        s.AccelY = accelY;
        s.ProbeVX = out.ProbeVX;
        s.ProbeVY = out.ProbeVY;
        s.ProbeSpeed = Sqrt(out.ProbeVX * out.ProbeVX + out.ProbeVY * out.ProbeVY);
        s.ProbeX = out.ProbeX;
        s.ProbeY = out.ProbeY;
        s.SunDistance = out.SunDistance;
    }
    return jupiterDistance;
}


}  // namespace raumsonde::stepping
