// Unevaluated sums of two doubles and the error-free transformations they
// rest on (Knuth's TwoSum, Dekker's FastTwoSum, Veltkamp's split and
// Dekker's product). Each transformation is exact only if every operation is
// rounded once, in IEEE double (SSE2), in the written order, to nearest: no
// fused multiply-add, no reassociation. The build forbids both, and
// FloatingPointSelfCheck() proves it on the library as built.
#pragma once

namespace raumsonde {

// hi + lo, normally with |lo| ≤ ulp(hi)/2.
struct DoubleDouble {
    double hi, lo;
};

// a + b = s + e exactly, for any a, b (no overflow).
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b = s + e exactly, when |a| ≥ |b| or a = 0.
inline DoubleDouble FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = head + tail exactly, each with at most 26 significant bits, so that
// products of halves are exact (|a| < 2^995).
struct Halves {
    double head, tail;
};
inline Halves Split(double a) {
    const double c = 0x1.0000002p27 * a;  // 2^27 + 1
    const double head = c - (c - a);
    return {head, a - head};
}

// a·b = p + e exactly (no overflow or underflow), with the halves of a and b
// given, so that a factor used twice is split once.
inline DoubleDouble TwoProd(double a, Halves as, double b, Halves bs) {
    const double p = a * b;
    const double e = ((as.head * bs.head - p) + as.head * bs.tail + as.tail * bs.head) + as.tail * bs.tail;
    return {p, e};
}
inline DoubleDouble TwoProd(double a, double b) { return TwoProd(a, Split(a), b, Split(b)); }

inline DoubleDouble Negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

// a + b with a relative error below 3·2^-106 where the sum does not cancel.
inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    DoubleDouble u = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(u.hi, u.lo + t.lo);
}

// a·b with a relative error below 4·2^-106 (the product of the two low
// parts is dropped).
inline DoubleDouble Mul(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

}  // namespace raumsonde
