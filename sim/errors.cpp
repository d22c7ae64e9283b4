/*
 * Turns each failure kind into its German message and decides which kind a failed quotient reports
 * before throwing it.
 */
#include "errors.h"

#include "extended.h"

namespace raumsonde {

namespace {
// The return after the switch covers a value outside the enumerators.
const char* MessageOf(FailureKind kind) {
    switch (kind) {
        case FailureKind::NotANumber: return "'' ist kein gültiger Gleitkommawert";
        case FailureKind::InvalidOperation: return "Ungültige Gleitkommaoperation";
        case FailureKind::Overflow: return "Gleitkommaüberlauf";
        case FailureKind::ZeroDivide: return "Gleitkommadivision durch Null";
        case FailureKind::Environment: return "Die Gleitkommarechnung ist nicht wie benötigt eingestellt";
    }
    return "Ungültige Gleitkommaoperation";
}
}  // namespace

SimError::SimError(FailureKind kind) : kind_(kind), message_(MessageOf(kind)) {}

// The typed text is appended by its size, so a NUL byte inside it stays in the message.
SimError SimError::NotANumber(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' ist kein gültiger Gleitkommawert";
    return SimError(FailureKind::NotANumber, message);
}

// Called only once a quotient came out NaN or infinite; the checks run in this order, so a NaN
// operand wins over a zero denominator and 0/0 is invalid while 1/0 is a zero divide.
void RaiseQuotientFault(Extended numerator, Extended denominator) {
    if (IsNaN(numerator) || IsNaN(denominator)) throw SimError(FailureKind::InvalidOperation);
    if (denominator == 0) throw SimError(numerator == 0 ? FailureKind::InvalidOperation : FailureKind::ZeroDivide);
    if (IsInf(numerator) && IsInf(denominator)) throw SimError(FailureKind::InvalidOperation);
    // Whatever remains, such as a finite quotient too large for the format, is an overflow.
    throw SimError(FailureKind::Overflow);
}

}  // namespace raumsonde
