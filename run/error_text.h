// The text of an error box: every front end shows a failure the same way.
#pragma once

#include <string>

namespace raumsonde {

// ErrorBoxText — `message` (UTF-8) with "." appended when its last
// character sorts above "." (a letter, a quote, any character beyond
// ASCII); a text that ends in ".", "!" or "-" stays as it is.
inline std::string ErrorBoxText(std::string message) {
    // In UTF-8 a character beyond ASCII ends in a byte of 0x80 or more,
    // which sorts above "." as the character does.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace raumsonde
