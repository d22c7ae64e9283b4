// Names for temporary files beside a target, which no other process picks.
#pragma once

#include <cstddef>
#include <string>

namespace raumsonde {

// "NAME.raumsonde-XXXXXX", NAME cut so that the whole is at most `nameMax`
// bytes (the folder's own limit, which may be below NAME_MAX).
std::string TempNameFor(const std::string& name, std::size_t nameMax);
// Six random letters and digits, for names no other process picks.
std::string RandomSuffix();

}  // namespace raumsonde
