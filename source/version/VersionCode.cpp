#include "version/VersionCode.h"

namespace
{
constexpr int64_t largestPart = 999'999'999'999;

/** The leading decimal integer of a token, read as the C library's atoi reads it, but
    saturating instead of overflowing. */
int64_t leadingInteger (const juce::String& token)
{
    auto p = token.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    int64_t value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (largestPart, value * 10 + (int64_t) (*p - '0'));

    return negative ? -value : value;
}
} // namespace

VersionCode parseVersion (const juce::String& text)
{
    const auto trimmed = text.trim();
    juce::StringArray tokens;

    if (trimmed.isNotEmpty())
        tokens.addTokens (trimmed, ".", {});

    int64_t parts[3] = {};

    for (int i = 0; i < 3 && i < tokens.size(); ++i)
        parts[i] = leadingInteger (tokens[i]);

    return (parts[0] * 1000 + parts[1]) * 1000 + parts[2];
}
