#pragma once

#include <cstdint>

#include "constants.h"
#include "extended.h"

namespace raumsonde {

struct Pixel {
    std::int32_t x, y;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// OrbitPixel — orbit chart pixel of a heliocentric position.
//
// Given: x, y in metres (extended for the probe; doubles widen exactly).
// Returns: (950 + round(x·s), 250 − round(y·s)) with s = 1.726496218e-10 px/m,
// the products in extended, rounded half to even, low 32 bits kept.
// The Sun maps to (950, 250); y grows downwards on the chart.
// Throws: SimError InvalidOperation when a product lies outside 64 bits.
inline Pixel OrbitPixel(Extended x, Extended y) {
    return {Low32Plus(OrbitSunColumn, Round64(x * OrbitScale)), Low32Minus(OrbitSunRow, Round64(y * OrbitScale))};
}

// VelocityPixel — velocity chart pixel of a solar distance and a speed.
//
// Given: distance in metres, speed in m/s, extended.
// Returns: (67 + round(distance·1.7469e-10), 467 − round(speed·0.01)), same
// rounding as OrbitPixel. Column 67 is 0 m, row 467 is 0 m/s.
inline Pixel VelocityPixel(Extended distance, Extended speed) {
    return {Low32Plus(VelocityZeroColumn, Round64(distance * VelocityDistanceScale)),
            Low32Minus(VelocityZeroSpeedRow, Round64(speed * VelocitySpeedScale))};
}

}  // namespace raumsonde
