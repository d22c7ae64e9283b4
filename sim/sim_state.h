// The one shared record of the simulation.
#pragma once

#include <cstdint>

#include "extended.h"

namespace raumsonde {

// Field order and widths follow the model: extended where the step carries
// or recomputes a value, double where a value is rounded when stored.
struct SimState {
    Extended    AccelX = 0, AccelY = 0;            // m/s², total of the current step
    Extended    EarthAccelX = 0, SunAccelX = 0;    // m/s²
    Extended    EarthAccelY = 0, SunAccelY = 0;    // m/s²
    Extended    ProbeVX = 0, ProbeVY = 0;          // m/s, relative to the Sun
    Extended    ProbeSpeed = 0;                    // m/s, after the step's velocity update
    Extended    ProbeX = 0, ProbeY = 0;            // m
    Extended    SunDistance = 0;                   // m, recomputed at the end of each step
    Extended    TimeStep = 0;                      // s, 1 or 32
    Extended    Time = 0;                          // s since launch
    Extended    EarthDistance = 0;                 // m
    Extended    JupiterAccelX = 0, JupiterAccelY = 0;  // m/s²
    Extended    JupiterDistance = 0;               // m
    double EarthX = 0, EarthY = 0;                 // m, at the time the current step began
    double StartSpeed = 0;                         // m/s, launch speed relative to the Sun
    double EarthPhase = 0;                         // rad at t = 0
    double JupiterX = 0, JupiterY = 0;             // m, at the time the current step began
    double JupiterMass = 0;                        // kg, 0 when switched off
    std::int32_t StepCount = 0;                    // wraps without a check
    bool Paused = false;
};

}  // namespace raumsonde
