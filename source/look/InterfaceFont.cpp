#include "look/InterfaceFont.h"

#include <QuenlarFontData.h>

juce::Typeface::Ptr interfaceTypeface()
{
    // A function-local static: created once even when two threads ask at the same time.
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        QuenlarFontData::Jost_400Regular_ttf, (size_t) QuenlarFontData::Jost_400Regular_ttfSize);
    return typeface;
}

juce::Font interfaceFont (float height)
{
    // Layouts at very small window sizes can ask for no height at all; the font type needs a
    // positive one and draws nothing visible at this size either way.
    constexpr float smallestHeight = 0.001f;
    return juce::Font (juce::FontOptions (interfaceTypeface())
                           .withHeight (std::max (height, smallestHeight))
                           .withKerningFactor (0.019f));
}
