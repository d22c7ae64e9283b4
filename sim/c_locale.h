#pragma once

#include <clocale>
#include <locale.h>

namespace raumsonde {

// The "C" locale. A Qt application sets LC_NUMERIC from the user's settings,
// which would change how strtold reads and printf writes a decimal point;
// numbers we read or write in a fixed form go through this locale instead.
inline locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// While alive, the calling thread reads and writes numbers in the C locale.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace raumsonde
