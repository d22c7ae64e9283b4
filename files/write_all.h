// Writing a whole buffer to a descriptor, for every writer of this program's
// files (the outputs, the sweep's journal).
#pragma once

#include <string_view>

namespace raumsonde {

// Writes all of `bytes` to `fd`, through short writes and interruptions.
// Returns false, with the errno value in `error`, when a write fails (EIO
// for one that writes nothing).
bool WriteAll(int fd, std::string_view bytes, int& error);

}  // namespace raumsonde
