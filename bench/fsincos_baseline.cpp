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

inline void FsinCos(Extended angle, Extended& sine, Extended& cosine) {
    if (useMpfr) {
        mpfr_t x, s, c;
        mpfr_inits2(64, x, s, c, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ld(x, angle.Native(), MPFR_RNDN);
        mpfr_sin(s, x, MPFR_RNDN);
        mpfr_cos(c, x, MPFR_RNDN);
        sine = Extended::FromNative(mpfr_get_ld(s, MPFR_RNDN));
        cosine = Extended::FromNative(mpfr_get_ld(c, MPFR_RNDN));
        mpfr_clears(x, s, c, static_cast<mpfr_ptr>(nullptr));
        return;
    }
    long double s, c;
    __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(angle.Native()));
    sine = Extended::FromNative(s);
    cosine = Extended::FromNative(c);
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

    Extended sine, cosine;
    FsinCos(Extended(launch.EarthPhase), sine, cosine);
    Extended x = cosine * EarthOrbitRadius - sine * DepartureDistance;
    Extended y = sine * EarthOrbitRadius + cosine * DepartureDistance;
    Extended vx = sine * -Extended(start.StartSpeed);
    Extended vy = cosine * Extended(start.StartSpeed);
    Extended sunDistance = EarthOrbitRadius, time = 0;
    std::int32_t steps = 0, autoPauseStep = -1;
    Extended autoPauseTime = -1, checksum = 0;
    Extended sampleX = 0, sampleY = 0, sampleSpeed = 0, sampleDistance = 0;
    const Extended jupiterFactor = GravConst * Extended(launch.JupiterMass);

    while (time <= TimeHorizon) {
        ++steps;
        FsinCos(EarthRate * time + Extended(launch.EarthPhase), sine, cosine);
        const double earthX = static_cast<double>(cosine * EarthOrbitRadius);
        const double earthY = static_cast<double>(sine * EarthOrbitRadius);
        FsinCos(JupiterRate * time + Extended(launch.JupiterPhase), sine, cosine);
        const double jupiterX = static_cast<double>(cosine * JupiterOrbitRadius);
        const double jupiterY = static_cast<double>(sine * JupiterOrbitRadius);

        const Extended earthDX = x - earthX, earthDY = y - earthY;
        const Extended jupiterDX = x - jupiterX, jupiterDY = y - jupiterY;
        const Extended earthDistance = Sqrt(earthDX * earthDX + earthDY * earthDY);
        const Extended jupiterDistance = Sqrt(jupiterDX * jupiterDX + jupiterDY * jupiterDY);
        const Extended earthCube = Cube(earthDistance), jupiterCube = Cube(jupiterDistance);
        const Extended sunCube = Cube(sunDistance);
        const Extended step = earthDistance <= NearEarthLimit ? ShortStep : LongStep;
        const Extended ax = ((SunGM * x) / sunCube + (earthDX * EarthGM) / earthCube) + (jupiterFactor * jupiterDX) / jupiterCube;
        const Extended ay = ((SunGM * y) / sunCube + (earthDY * EarthGM) / earthCube) + (jupiterFactor * jupiterDY) / jupiterCube;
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
    std::printf("steps=%d time_s=%.0Lf autopause_step=%d autopause_time_s=%.0Lf\n", steps, time.Native(),
                autoPauseStep, autoPauseTime.Native());
    std::printf("last sample: x=%.9Lf y=%.9Lf speed=%.19Lg distance=%.9Lf\n", sampleX.Native(), sampleY.Native(),
                sampleSpeed.Native(), sampleDistance.Native());
    std::fprintf(stderr, "checksum %.6Lf\n", checksum.Native());
    return 0;
}
