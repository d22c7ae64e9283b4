#!/usr/bin/env python3
"""The state after the first step of the first preset (16260 m/s, Jupiter on),
derived without the program: exact rational arithmetic (fractions), each
operation of the step rounded once to the 64-bit significand, to nearest with
ties to even, as the x87 does under 64-bit precision control; a store into a
double field rounded once more to 53 bits. Sine and cosine are their Taylor
series, summed far beyond the rounding and rounded once; square roots are
integer square roots, rounded once. The constants are read from
sim/constants.h. Prints each field's exact value as printf's %La would, the
form the test StepOne.EveryFieldIsExact compares with.

Usage: tools/step_one_values.py [sim/constants.h]
"""
import re
import sys
from fractions import Fraction
from math import isqrt

SIGNIFICAND_BITS = 64


def exponent_of(x):
    """e with 2^e <= |x| < 2^(e+1), for x != 0."""
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    return e


def round_to(x, bits):
    """x rounded to `bits` significant bits, to nearest, ties to even."""
    if x == 0:
        return Fraction(0)
    scale = Fraction(2) ** (bits - 1 - exponent_of(x))
    scaled = x * scale
    n, remainder = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * remainder
    if twice > scaled.denominator or (twice == scaled.denominator and n % 2 == 1):
        n += 1
    return Fraction(n) / scale


def r(x):
    return round_to(x, SIGNIFICAND_BITS)


def to_double(x):
    return round_to(x, 53)


def rounded_sqrt(x):
    """The square root of x >= 0, rounded once to 64 bits."""
    if x == 0:
        return Fraction(0)
    # sqrt(x) = sqrt(x * 4^k) / 2^k with enough bits for the rounding; an
    # inexact root is marked by a sticky 1/4 so that it never ties.
    k = SIGNIFICAND_BITS + 8 - exponent_of(x) // 2
    scaled = x * Fraction(4) ** k
    n = scaled.numerator // scaled.denominator
    root = isqrt(n)
    exact = root * root == n and scaled.denominator == 1 and scaled.numerator == n
    value = Fraction(root) if exact else Fraction(root) + Fraction(1, 4)
    return r(value / Fraction(2) ** k)


def series(x, first_power):
    """sin (first_power 1) or cos (0) of x, correctly rounded to 64 bits."""
    total = Fraction(0)
    term = Fraction(1)
    for k in range(1, first_power + 1):
        term = term * x / k
    n = first_power
    bound = Fraction(1, 2 ** 400)
    sign = 1
    while abs(term) > bound:
        total += sign * term
        term = term * x * x / ((n + 1) * (n + 2))
        n += 2
        sign = -sign
    # The alternating series' error is below the next term: both ends of the
    # interval must round alike, or the rounding is not decided.
    low, high = r(total - abs(term)), r(total + abs(term))
    assert low == high, "the rounding of sin/cos is not decided"
    return low


def parse_hex(literal):
    """A C hex floating literal such as -0xe.6382f50737294p+63L."""
    m = re.fullmatch(r"(-?)0x([0-9a-fA-F]*)\.?([0-9a-fA-F]*)p([+-]?\d+)[Ll]?", literal)
    sign, whole, fraction, exponent = m.groups()
    digits = int((whole or "0") + fraction, 16)
    value = Fraction(digits) * Fraction(2) ** (int(exponent) - 4 * len(fraction))
    return -value if sign else value


def parse_constant(text, name):
    m = re.search(r"\b" + name + r"\s*=\s*([^;]+);", text)
    literal = m.group(1).strip()
    if literal.lower().startswith(("0x", "-0x")):
        return parse_hex(literal)
    return Fraction(literal.rstrip("Ll"))


def la(x):
    """x as glibc's printf %La writes an 80-bit value: 0x8.xxxp+E."""
    if x == 0:
        return "0x0p+0"
    sign = "-" if x < 0 else ""
    x = abs(x)
    e = exponent_of(x)
    significand = x / Fraction(2) ** (e - 63)
    assert significand.denominator == 1, "not a 64-bit value"
    m = significand.numerator
    lead, rest = m >> 60, m & ((1 << 60) - 1)
    fraction = format(rest, "015x").rstrip("0")
    return f"{sign}0x{lead:x}{'.' + fraction if fraction else ''}p{e - 3:+d}"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "sim/constants.h"
    text = open(path, encoding="utf-8").read()
    c = {name: parse_constant(text, name) for name in (
        "SunGM", "EarthGM", "GravConst", "JupiterMassOn", "EarthOrbitRadius", "JupiterOrbitRadius",
        "DepartureDistance", "EarthOrbitalSpeed", "LaunchBoost", "LaunchLoss", "EarthPhaseJupiterOn",
        "JupiterPhaseJupiterOn", "NearEarthLimit")}
    # The literal 1.889e27 is a double: its value is the nearest double.
    c["JupiterMassOn"] = to_double(c["JupiterMassOn"])
    R, RJ, D = c["EarthOrbitRadius"], c["JupiterOrbitRadius"], c["DepartureDistance"]

    # The start: the typed 16260, the speed relative to the Sun as a double.
    start_speed = to_double(r(r(r(Fraction(16260) + c["EarthOrbitalSpeed"]) + c["LaunchBoost"]) - c["LaunchLoss"]))
    phase = c["EarthPhaseJupiterOn"]
    s, co = series(phase, 1), series(phase, 0)
    x = r(r(co * R) - r(s * D))
    y = r(r(s * R) + r(co * D))
    vx = r(s * -start_speed)
    vy = r(co * start_speed)
    sun_distance = R

    # The planets at t = 0: the angle is the phase itself (rate × 0 + phase).
    earth_x, earth_y = to_double(r(co * R)), to_double(r(s * R))
    js, jc = series(c["JupiterPhaseJupiterOn"], 1), series(c["JupiterPhaseJupiterOn"], 0)
    jupiter_x, jupiter_y = to_double(r(jc * RJ)), to_double(r(js * RJ))

    # The step.
    edx, edy = r(x - earth_x), r(y - earth_y)
    jdx, jdy = r(x - jupiter_x), r(y - jupiter_y)
    earth_distance = rounded_sqrt(r(r(edx * edx) + r(edy * edy)))
    jupiter_distance = rounded_sqrt(r(r(jdx * jdx) + r(jdy * jdy)))
    earth_cube = r(earth_distance * r(earth_distance * earth_distance))
    jupiter_factor = r(c["GravConst"] * c["JupiterMassOn"])
    jupiter_cube = r(jupiter_distance * r(jupiter_distance * jupiter_distance))
    sun_cube = r(sun_distance * r(sun_distance * sun_distance))
    earth_ax, earth_ay = r(r(edx * c["EarthGM"]) / earth_cube), r(r(edy * c["EarthGM"]) / earth_cube)
    jupiter_ax, jupiter_ay = r(r(jupiter_factor * jdx) / jupiter_cube), r(r(jupiter_factor * jdy) / jupiter_cube)
    sun_ax, sun_ay = r(r(c["SunGM"] * x) / sun_cube), r(r(c["SunGM"] * y) / sun_cube)
    step = Fraction(1) if earth_distance <= c["NearEarthLimit"] else Fraction(32)
    ax = r(r(sun_ax + earth_ax) + jupiter_ax)
    ay = r(r(sun_ay + earth_ay) + jupiter_ay)
    vx2, vy2 = r(r(ax * step) + vx), r(r(ay * step) + vy)
    x2, y2 = r(r(vx2 * step) + x), r(r(vy2 * step) + y)
    fields = [
        ("AccelX", ax), ("AccelY", ay),
        ("EarthAccelX", earth_ax), ("SunAccelX", sun_ax),
        ("EarthAccelY", earth_ay), ("SunAccelY", sun_ay),
        ("ProbeVX", vx2), ("ProbeVY", vy2),
        ("ProbeSpeed", rounded_sqrt(r(r(vx2 * vx2) + r(vy2 * vy2)))),
        ("ProbeX", x2), ("ProbeY", y2),
        ("SunDistance", rounded_sqrt(r(r(x2 * x2) + r(y2 * y2)))),
        ("TimeStep", step),
        ("EarthDistance", earth_distance),
        ("JupiterAccelX", jupiter_ax), ("JupiterAccelY", jupiter_ay),
        ("JupiterDistance", jupiter_distance),
        ("EarthX", earth_x), ("EarthY", earth_y), ("JupiterX", jupiter_x), ("JupiterY", jupiter_y),
    ]
    for name, value in fields:
        print(f"{name} {la(value)}")


if __name__ == "__main__":
    main()
