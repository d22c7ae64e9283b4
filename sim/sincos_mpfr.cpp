// The last resort of the correctly rounded sine and cosine: MPFR rounds
// each result once, to nearest, at the extended format's 64 bits.
#include <mpfr.h>

#include "sincos.h"

namespace raumsonde {

void SinCosMpfr(Extended x, Extended& sine, Extended& cosine) {
    ++ThisThreadSinCosCounts().MpfrCalls;
    mpfr_t mx, ms, mc;
    mpfr_init2(mx, 64);
    mpfr_init2(ms, 64);
    mpfr_init2(mc, 64);
    mpfr_set_ld(mx, x.Native(), MPFR_RNDN);  // exact: 64 bits hold every extended value
    mpfr_sin_cos(ms, mc, mx, MPFR_RNDN);
    // Exact again: the results are normal extended numbers of 64 bits.
    sine = Extended::FromNative(mpfr_get_ld(ms, MPFR_RNDN));
    cosine = Extended::FromNative(mpfr_get_ld(mc, MPFR_RNDN));
    mpfr_clear(mx);
    mpfr_clear(ms);
    mpfr_clear(mc);
}

}  // namespace raumsonde
