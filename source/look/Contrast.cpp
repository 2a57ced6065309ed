/*
 * Computes the WCAG 2 contrast ratio from each colour's relative luminance, which is a weighted
 * sum of linearised channels, and picks black or white text for a fill by that ratio.
 */
#include "look/Contrast.h"

#include <cmath>

namespace
{
/** WCAG 2 relative luminance of an sRGB colour. */
double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}
} // namespace

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour labelColourOn (juce::Colour fill)
{
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;
    // On a tie, black wins.
    return contrastRatio (black, fill) >= contrastRatio (white, fill) ? black : white;
}
