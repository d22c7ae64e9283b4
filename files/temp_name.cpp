/*
 * Builds temporary names beside a target from the target's name and six random letters or digits.
 */
#include "temp_name.h"

#include <array>
#include <unistd.h>

namespace raumsonde {

std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random{};
    if (getentropy(random.data(), random.size()) != 0) {
        static unsigned counter = 0;
        // If getentropy fails, each byte comes from the process id and a static counter that keeps
        // advancing across calls.
        for (unsigned char& c : random) c = static_cast<unsigned char>(getpid() + counter++ * 7919u);
    }
    std::string suffix;
    for (const unsigned char c : random) suffix += kLetters[c % (sizeof kLetters - 1)];
    return suffix;
}

std::string TempNameFor(const std::string& name, std::size_t nameMax) {
    const std::string suffix = ".raumsonde-" + RandomSuffix();
    // The suffix is 17 bytes, so with a nameMax of 255 at most 238 bytes of the name remain.
    return name.substr(0, nameMax > suffix.size() ? nameMax - suffix.size() : 0) + suffix;
}

}  // namespace raumsonde
