// Test values written as long double literals: on x86 a long double literal
// is an x87 extended value, the same bits as Extended (native or software).
#pragma once

#include <ostream>

#include "extended.h"

namespace raumsonde {

inline Extended X(long double v) { return Extended::FromNative(v); }

}  // namespace raumsonde
