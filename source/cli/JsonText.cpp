/*
 * Builds pieces of JSON text: strings in quotes with escapes, doubles in the shortest form that
 * reads back as the same value, and loudness figures that become null when they were not measured.
 */
#include "cli/JsonText.h"

#include "track/TrackSlot.h"

#include <charconv>
#include <cmath>

namespace JsonText
{
juce::String string (const juce::String& text)
{
    juce::String result ("\"");

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '"')
            result << "\\\"";
        else if (c == '\\')
            result << "\\\\";
        else if (c == '\n')
            result << "\\n";
        else if (c == '\r')
            result << "\\r";
        else if (c == '\t')
            result << "\\t";
        else if (c < 0x20)
            result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            result << juce::String::charToString (c);
    }

    return result + "\"";
}

juce::String number (double value)
{
    if (! std::isfinite (value))
        return "null";

    // Negative zero would read "-0": a sign no figure of ours means.
    const auto unsignedZero = juce::exactlyEqual (value, 0.0) ? 0.0 : value;
    char buffer[64];
    // With no format given, to_chars writes the shortest text that round-trips. It adds no
    // terminator, so ptr marks where the text ends, and 64 chars hold any double.
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), unsignedZero);
    return juce::String (buffer, (size_t) (written.ptr - buffer));
}

juce::String measurement (double value)
{
    return value > TrackSlot::unmeasured ? number (value) : juce::String ("null");
}
} // namespace JsonText
