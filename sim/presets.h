#pragma once

#include <array>

namespace raumsonde {

// The five launch scenarios, in the order the window lists them: the start
// speed as the field shows it (read like typed text, so the same bits
// follow) and whether Jupiter pulls on the probe.
struct LaunchPreset {
    const char* Caption;
    const char* SpeedText;
    bool JupiterOn;
};

inline constexpr std::array<LaunchPreset, 5> kLaunchPresets = {{
    {"Erde --> Pluto (mit J- swing-by)", "16260", true},
    {"Erde --> Pluto (ohne swing-by)", "16260", false},
    {"Fluchtgeschwindigkeit Sonne", "16132", false},
    {"Hohmann-Transfer --> Pluto", "15661", false},
    {"Hohmann-Transfer --> Jupiter", "13670", false},
}};

// What a run starts with when nothing else is chosen: the first preset, the
// one the window shows selected at start.
inline constexpr const LaunchPreset& kDefaultLaunch = kLaunchPresets[0];

}  // namespace raumsonde
