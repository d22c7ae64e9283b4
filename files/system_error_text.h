// The German texts of errno values, for every place that reads or writes a
// file: the user reads them after a colon.
#pragma once

#include <string>

namespace raumsonde {

// The German text of an errno value. Never English, never "Unknown error":
// an unlisted value is given by number.
std::string SystemErrorText(int error);

}  // namespace raumsonde
