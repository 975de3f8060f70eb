/*
 * Reads a whole text as a decimal int, giving nothing unless it is ASCII digits after an optional
 * sign.
 */
#include "device_config/decimal.h"

#include <cstdint>
#include <limits>

std::optional<int> Read_Decimal(QStringView text)
{
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        position = 1;
    }
    // True for an empty text and for a sign alone.
    if (position == text.size())
        return std::nullopt;

    // The magnitude is bounded while reading, so huge digit strings stop early instead of wrapping.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<int>::min())
                                        : std::int64_t(std::numeric_limits<int>::max());
    std::int64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text[position].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Tested after each digit, so the magnitude stays far below the 64-bit range. "2147483648"
        // is refused, but "-2147483648" passes, its limit being one higher.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}
