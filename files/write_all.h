// Every byte written, or the error that stopped it.
#pragma once

#include <string_view>

namespace raumsonde {

// Writes all of `bytes` to `fd`, going on after interruptions and short
// writes. False with the errno value in `error` (EIO where the file took
// nothing without saying why).
bool WriteAll(int fd, std::string_view bytes, int& error);

}  // namespace raumsonde
