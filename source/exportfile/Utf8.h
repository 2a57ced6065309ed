#pragma once

#include <cstddef>
#include <cstdint>

/** Whether bytes are well-formed UTF-8 without a zero byte: every sequence complete, its
    continuation bytes marked as such, no overlong form, no surrogate, nothing past U+10FFFF.
    The framework's own check is more lenient than its strings can bear, so text from outside
    is held to this before it becomes a string. */
inline bool isWellFormedUtf8 (const char* text, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (text);
    size_t i = 0;

    while (i < size)
    {
        const auto first = bytes[i];

        if (first == 0)
            return false;

        if (first < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        uint32_t lowest = 0;
        uint32_t codePoint = 0;

        if (first >= 0xc2 && first <= 0xdf)
        {
            extra = 1;
            lowest = 0x80;
            codePoint = first & 0x1fu;
        }
        else if (first >= 0xe0 && first <= 0xef)
        {
            extra = 2;
            lowest = 0x800;
            codePoint = first & 0x0fu;
        }
        else if (first >= 0xf0 && first <= 0xf4)
        {
            extra = 3;
            lowest = 0x10000;
            codePoint = first & 0x07u;
        }
        else
        {
            return false;
        }

        if (size - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + (size_t) k];

            if ((next & 0xc0u) != 0x80u)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}
