#include "run.h"

#include "constants.h"
#include "extended.h"
#include "start_speed.h"

namespace raumsonde {

LaunchConfiguration LaunchConfigurationFor(bool jupiterOn) {
    if (jupiterOn) return {JupiterMassOn, EarthPhaseJupiterOn, JupiterPhaseJupiterOn};
    return {0.0, EarthPhaseJupiterOff, JupiterPhaseJupiterOff};
}

StartValues PrepareStart(long double typedSpeed) {
    const double startSpeed = StoreDouble(((typedSpeed + EarthOrbitalSpeed) + LaunchBoost) - LaunchLoss);
    const long double penOffset = VelocitySpeedScale * static_cast<long double>(startSpeed);
    const std::int32_t penRow = Low32Minus(467, Round64(penOffset));
    return {startSpeed, penRow};
}

StartValues PrepareStart(std::string_view speedText, char decimalSeparator) {
    return PrepareStart(ReadStartSpeed(speedText, decimalSeparator));
}

void Step(SimState& s, double jupiterPhase) {
    s.StepCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.StepCount) + 1u);

    // Planet positions at the time the step begins, angles taken afresh.
    long double sine, cosine;
    SinCos(EarthRate * s.Time + static_cast<long double>(s.EarthPhase), sine, cosine);
    s.EarthX = StoreDouble(cosine * EarthOrbitRadius);
    s.EarthY = StoreDouble(sine * EarthOrbitRadius);
    SinCos(JupiterRate * s.Time + static_cast<long double>(jupiterPhase), sine, cosine);
    s.JupiterX = StoreDouble(cosine * JupiterOrbitRadius);
    s.JupiterY = StoreDouble(sine * JupiterOrbitRadius);

    const long double earthDX = s.ProbeX - s.EarthX;
    const long double earthDY = s.ProbeY - s.EarthY;
    const long double jupiterDX = s.ProbeX - s.JupiterX;
    const long double jupiterDY = s.ProbeY - s.JupiterY;
    s.EarthDistance = Sqrt(earthDX * earthDX + earthDY * earthDY);
    s.JupiterDistance = Sqrt(jupiterDX * jupiterDX + jupiterDY * jupiterDY);

    // The same cube and the same mass factor serve both axes: evaluating them
    // once gives the identical bits at half the cost.
    const long double earthCube = Cube(s.EarthDistance);
    s.EarthAccelX = CheckedQuotient(earthDX * EarthGM, earthCube);
    s.EarthAccelY = CheckedQuotient(earthDY * EarthGM, earthCube);
    const long double jupiterFactor = GravConst * static_cast<long double>(s.JupiterMass);
    const long double jupiterCube = Cube(s.JupiterDistance);
    s.JupiterAccelX = CheckedQuotient(jupiterFactor * jupiterDX, jupiterCube);
    s.JupiterAccelY = CheckedQuotient(jupiterFactor * jupiterDY, jupiterCube);

    s.TimeStep = s.EarthDistance <= NearEarthLimit ? ShortStep : LongStep;

    // The Sun's pull uses the distance left by the previous step.
    const long double sunCube = Cube(s.SunDistance);
    s.SunAccelX = CheckedQuotient(SunGM * s.ProbeX, sunCube);
    s.SunAccelY = CheckedQuotient(SunGM * s.ProbeY, sunCube);

    s.AccelX = (s.SunAccelX + s.EarthAccelX) + s.JupiterAccelX;
    s.AccelY = (s.SunAccelY + s.EarthAccelY) + s.JupiterAccelY;

    // Semi-implicit Euler: velocity first, then position with the new velocity.
    s.ProbeVX = s.AccelX * s.TimeStep + s.ProbeVX;
    s.ProbeVY = s.AccelY * s.TimeStep + s.ProbeVY;
    s.ProbeSpeed = Sqrt(s.ProbeVX * s.ProbeVX + s.ProbeVY * s.ProbeVY);
    s.ProbeX = s.ProbeVX * s.TimeStep + s.ProbeX;
    s.ProbeY = s.ProbeVY * s.TimeStep + s.ProbeY;
    s.SunDistance = Sqrt(s.ProbeX * s.ProbeX + s.ProbeY * s.ProbeY);
}

namespace {

void StartSequence(SimState& s, RunHost& host, const StartValues& start, const LaunchConfiguration& launch) {
    s.Paused = false;
    host.HideContinueButton();
    host.ShowPauseButton();
    s.JupiterMass = launch.JupiterMass;
    s.EarthPhase = launch.EarthPhase;
    s.Time = 0;
    s.TimeStep = ShortStep;
    long double sine, cosine;
    SinCos(static_cast<long double>(s.EarthPhase), sine, cosine);
    s.ProbeX = cosine * EarthOrbitRadius - sine * DepartureDistance;
    s.ProbeY = sine * EarthOrbitRadius + cosine * DepartureDistance;
    s.StartSpeed = start.StartSpeed;
    s.ProbeVX = sine * -static_cast<long double>(s.StartSpeed);
    s.ProbeVY = cosine * static_cast<long double>(s.StartSpeed);
    s.SunDistance = EarthOrbitRadius;
    s.StepCount = 0;
    host.BeginVelocityCurve(start.PenRow);
}

void TakeSample(SimState& s, RunHost& host) {
    host.Sleep(MaxSampleDelayMs - host.ScrollBarPosition());
    host.PlotOrbitSample(s);
    host.ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
    host.UpdateReadouts(s);
}

}  // namespace

void RunSimulation(SimState& s, RunHost& host, const StartValues& start, bool jupiterOn) {
    const LaunchConfiguration launch = LaunchConfigurationFor(jupiterOn);
    const double jupiterPhase = launch.JupiterPhase;  // this run's own, not shared with nested runs
    bool autoPaused = false;
    StartSequence(s, host, start, launch);

    for (;;) {
        host.ProcessMessages();
        if (s.Time > TimeHorizon) return;
        if (s.Paused) continue;

        Step(s, jupiterPhase);
        if (s.StepCount % SampleInterval == 0) TakeSample(s, host);
        if (s.SunDistance > AutoPauseDistance && !autoPaused) {
            host.ClickPause();
            autoPaused = true;
            host.ProcessMessages();
            host.FocusContinueButton();
        }
        s.Time = s.TimeStep + s.Time;
        if (!(s.Time <= TimeHorizon)) return;
    }
}

void RunSimulation(SimState& s, RunHost& host, std::string_view speedText, bool jupiterOn, char decimalSeparator) {
    RunSimulation(s, host, PrepareStart(speedText, decimalSeparator), jupiterOn);
}

}  // namespace raumsonde
