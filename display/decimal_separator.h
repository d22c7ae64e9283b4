#pragma once

namespace raumsonde {

// The separator the user's settings give for decimals: ',' where the
// system locale writes one (German), '.' otherwise. Both programs read and
// write numbers with it unless told otherwise.
char SystemDecimalSeparator();

}  // namespace raumsonde
