// Failures of the model, carrying the texts the user sees.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace raumsonde {

enum class FailureKind {
    NotANumber,        // a typed text that does not read as a number
    InvalidOperation,  // 0/0, a rounding outside the 64-bit range
    Overflow,          // a value beyond the range of its format
    ZeroDivide,        // a non-zero value divided by zero
    Environment,       // the floating-point units are not set as the model needs
};

// The message is UTF-8 German text, shown as it stands in an error box or on
// stderr; the host decides where.
// message() is the whole text, also when a typed text holds a NUL byte.
class SimError : public std::exception {
public:
    explicit SimError(FailureKind kind);
    static SimError NotANumber(std::string_view text);
    static SimError Environment(std::string message) { return SimError(FailureKind::Environment, std::move(message)); }

    FailureKind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    SimError(FailureKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    FailureKind kind_;
    std::string message_;
};

}  // namespace raumsonde
