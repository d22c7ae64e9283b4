/*
 * Converts between raw argument bytes and QString so that any byte string comes back unchanged.
 * ArgumentText keeps each valid UTF-8 sequence as its code point and turns every other byte into a
 * lone surrogate at 0xDC00 plus the byte. ArgumentBytes writes code points back as UTF-8 and turns
 * those surrogates back into their bytes. ArgumentList applies ArgumentText to each argv entry.
 */
#include "argument_bytes.h"

#include <cstddef>

namespace raumsonde {

namespace {

// Bytes below 0x80 are always valid UTF-8, so only 0x80 to 0xFF get escaped, to U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `i`, or 0. Overlong forms,
// encoded surrogates and values beyond U+10FFFF are not valid.
std::size_t ValidSequence(const std::string& s, std::size_t i, char32_t& value) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // A lead byte of the form 110xxxxx carries five value bits; a result below 0x80 would be
        // overlong.
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the string is invalid: its lead byte is escaped and the
    // following bytes are tried one by one.
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // C0 AF decodes to 0x2F, below 0x80, so it is overlong; ED A0 80 decodes to 0xD800, a
    // surrogate. Both are refused, and their bytes are escaped singly.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString ArgumentText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t value = 0;
        const std::size_t length = ValidSequence(bytes, i, value);
        if (length == 0) {
            // Byte 0xFF becomes U+DCFF, which ArgumentBytes maps back to 0xFF.
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        const char32_t one[] = {value};
        // This gives one UTF-16 unit, or a surrogate pair above U+FFFF.
        text += QString::fromUcs4(one, 1);
        i += length;
    }
    return text;
}

std::string ArgumentBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const auto append = [&bytes](char32_t value) {
        if (value < 0x80) {
            bytes += static_cast<char>(value);
        } else if (value < 0x800) {
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            bytes += static_cast<char>(0xE0 | (value >> 12));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (value >> 18));
            bytes += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A proper high-low pair is one code point above U+FFFF and is written as four UTF-8
        // bytes.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            append(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else {
            // Any other lone surrogate comes from no argument; it stands
            // for itself as U+FFFD would.
            append(QChar::isSurrogate(unit) ? char32_t{0xFFFD} : char32_t{unit});
        }
    }
    return bytes;
}

QStringList ArgumentList(int argc, char* argv[]) {
    QStringList list;
    for (int i = 0; i < argc; ++i) list << ArgumentText(argv[i]);
    return list;
}

}  // namespace raumsonde
