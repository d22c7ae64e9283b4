// The yardstick for the speed of a run: a plain one-thread loop of the same
// step arithmetic, with the processor's FSINCOS for the planets, sampling as
// the program does but drawing and writing nothing. This is the only place
// an x87 sine may remain; it is not part of any program.
//
// With --mpfr the same loop takes every sine and cosine from MPFR instead
// (about 30 times slower): an independent check of a run's raw values.
//
//   fsincos_baseline [SPEED] [--no-jupiter] [--mpfr]
//
// prints the run's summary line, and the probe's state at the last sample.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mpfr.h>

#include "constants.h"
#include "extended.h"
#include "run.h"

namespace {

using namespace raumsonde;

bool useMpfr = false;

inline void FsinCos(long double angle, long double& sine, long double& cosine) {
    if (useMpfr) {
        mpfr_t x, s, c;
        mpfr_inits2(64, x, s, c, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ld(x, angle, MPFR_RNDN);
        mpfr_sin(s, x, MPFR_RNDN);
        mpfr_cos(c, x, MPFR_RNDN);
        sine = mpfr_get_ld(s, MPFR_RNDN);
        cosine = mpfr_get_ld(c, MPFR_RNDN);
        mpfr_clears(x, s, c, static_cast<mpfr_ptr>(nullptr));
        return;
    }
    __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(angle));
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* speedText = "16260";
    bool jupiterOn = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-jupiter") == 0) jupiterOn = false;
        else if (std::strcmp(argv[i], "--mpfr") == 0) useMpfr = true;
        else speedText = argv[i];
    }
    const LaunchConfiguration launch = LaunchConfigurationFor(jupiterOn);
    const StartValues start = PrepareStart(speedText, '.');

    long double sine, cosine;
    FsinCos(static_cast<long double>(launch.EarthPhase), sine, cosine);
    long double x = cosine * EarthOrbitRadius - sine * DepartureDistance;
    long double y = sine * EarthOrbitRadius + cosine * DepartureDistance;
    long double vx = sine * -static_cast<long double>(start.StartSpeed);
    long double vy = cosine * static_cast<long double>(start.StartSpeed);
    long double sunDistance = EarthOrbitRadius, time = 0;
    std::int32_t steps = 0, autoPauseStep = -1;
    long double autoPauseTime = -1, checksum = 0;
    long double sampleX = 0, sampleY = 0, sampleSpeed = 0, sampleDistance = 0;
    const long double jupiterFactor = GravConst * static_cast<long double>(launch.JupiterMass);

    while (time <= TimeHorizon) {
        ++steps;
        FsinCos(EarthRate * time + static_cast<long double>(launch.EarthPhase), sine, cosine);
        const double earthX = static_cast<double>(cosine * EarthOrbitRadius);
        const double earthY = static_cast<double>(sine * EarthOrbitRadius);
        FsinCos(JupiterRate * time + static_cast<long double>(launch.JupiterPhase), sine, cosine);
        const double jupiterX = static_cast<double>(cosine * JupiterOrbitRadius);
        const double jupiterY = static_cast<double>(sine * JupiterOrbitRadius);

        const long double earthDX = x - earthX, earthDY = y - earthY;
        const long double jupiterDX = x - jupiterX, jupiterDY = y - jupiterY;
        const long double earthDistance = Sqrt(earthDX * earthDX + earthDY * earthDY);
        const long double jupiterDistance = Sqrt(jupiterDX * jupiterDX + jupiterDY * jupiterDY);
        const long double earthCube = Cube(earthDistance), jupiterCube = Cube(jupiterDistance);
        const long double sunCube = Cube(sunDistance);
        const long double step = earthDistance <= NearEarthLimit ? ShortStep : LongStep;
        const long double ax = ((SunGM * x) / sunCube + (earthDX * EarthGM) / earthCube) + (jupiterFactor * jupiterDX) / jupiterCube;
        const long double ay = ((SunGM * y) / sunCube + (earthDY * EarthGM) / earthCube) + (jupiterFactor * jupiterDY) / jupiterCube;
        vx = ax * step + vx;
        vy = ay * step + vy;
        x = vx * step + x;
        y = vy * step + y;
        sunDistance = Sqrt(x * x + y * y);
        // A sample reads the state; keep that read in the loop.
        if (steps % SampleInterval == 0) {
            sampleSpeed = Sqrt(vx * vx + vy * vy);
            checksum += sampleSpeed;
            sampleX = x;
            sampleY = y;
            sampleDistance = sunDistance;
        }
        if (sunDistance > AutoPauseDistance && autoPauseStep < 0) {
            autoPauseStep = steps;
            autoPauseTime = time;
        }
        time = step + time;
    }
    std::printf("steps=%d time_s=%.0Lf autopause_step=%d autopause_time_s=%.0Lf\n", steps, time, autoPauseStep,
                autoPauseTime);
    std::printf("last sample: x=%.9Lf y=%.9Lf speed=%.19Lg distance=%.9Lf\n", sampleX, sampleY, sampleSpeed,
                sampleDistance);
    std::fprintf(stderr, "checksum %.6Lf\n", checksum);
    return 0;
}
